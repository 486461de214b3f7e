#pragma once
// One answer of the web front, as a page or a download makes it, before the
// server writes it to a connection. A small answer is a body; a long one (a
// CSV of ten years, a report) is a stream the server reads as the client
// takes it, so that memory stays bounded whatever the period.
#include <QByteArray>
#include <QIODevice>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct WebAnswer {
    int status = 200;
    QByteArray contentType;
    // Beside Content-Type, Content-Length, Cache-Control and Connection,
    // which the server writes itself.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;  // when there is no stream
    // Read to its end, then the connection closes: a sequential device is
    // read as it becomes ready, and has ended when its channel finished (a
    // QProcess: when the child has finished). `streamFailed`, asked then,
    // says whether what was read falls short of the whole answer; if so the
    // connection is cut instead of ended cleanly, so that a client never
    // takes a cut download for a whole one.
    std::unique_ptr<QIODevice> stream;
    std::function<bool()> streamFailed;
};

// A plain answer: a status, and a short text that says why.
inline WebAnswer PlainAnswer(int status, const QByteArray& text)
{
    WebAnswer answer;
    answer.status = status;
    answer.contentType = "text/plain; charset=utf-8";
    answer.body = text + '\n';
    return answer;
}

// 405, with the methods the path takes.
inline WebAnswer MethodNotAllowed(const QByteArray& allowed)
{
    WebAnswer answer = PlainAnswer(405, "Method Not Allowed");
    answer.headers.push_back({"Allow", allowed});
    return answer;
}
