/*
 * Decides, from the bytes received so far, whether a whole HTTP request is present and within the
 * byte limit. HeadEnd finds the empty line that ends the head. ReadRequestHead then scans the
 * header lines for Content-Length, Transfer-Encoding and Upgrade, checks head and body against
 * maxBytes, and returns how many bytes the complete request spans.
 */
#include "RequestHead.h"

#include <QByteArray>

#include <cctype>

namespace {

// Where the head ends (after its empty line), or -1. Lines may end in LF
// alone, as Qt's parser also takes them.
qsizetype HeadEnd(QByteArrayView bytes)
{
    // Each LF is tested for a following LF or CRLF; e.g. "GET / HTTP/1.1\r\n\r\n" has its first LF
    // at 15 and CR LF at 16 and 17, giving 18.
    for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1)) {
        const qsizetype next = i + 1;
        if (next < bytes.size() && bytes[next] == '\n')
            return next + 1;
        if (next + 1 < bytes.size() && bytes[next] == '\r' && bytes[next + 1] == '\n')
            return next + 2;
    }
    return -1;
}

}  // namespace

RequestHead ReadRequestHead(QByteArrayView received, qsizetype maxBytes)
{
    using Verdict = RequestHead::Verdict;
    const qsizetype headEnd = HeadEnd(received);
    // With no head end yet, the request is incomplete unless maxBytes have already arrived; a head
    // end past maxBytes is too large either way.
    if (headEnd < 0 || headEnd > maxBytes)
        return {received.size() >= maxBytes || headEnd > maxBytes ? Verdict::HeadTooLarge : Verdict::Incomplete};

    qint64 contentLength = 0;
    bool upgrade = false;
    const QByteArrayView head = received.first(headEnd);
    // Past the request line, one header a line.
    for (qsizetype start = head.indexOf('\n') + 1; start < headEnd;) {
        const qsizetype end = head.indexOf('\n', start);  // the head ends in one
        const QByteArrayView line = head.sliced(start, end - start).trimmed();
        start = end + 1;
        const qsizetype colon = line.indexOf(':');
        // A line with no colon, or one that starts with a colon, is skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            contentLength = value.toByteArray().toLongLong(&ok);
            // The first-digit check refuses a sign, such as +5, which toLongLong would read; when
            // Content-Length repeats, the last value wins.
            if (!ok || contentLength < 0 || value.isEmpty() || !std::isdigit(static_cast<unsigned char>(value[0])))
                return {Verdict::Malformed};
        } else if (name == "transfer-encoding") {
            // Any Transfer-Encoding leaves the body's length unknown, so the request is refused as
            // too large.
            return {Verdict::BodyTooLarge};
        } else if (name == "upgrade") {
            upgrade = upgrade || value.toByteArray().toLower().contains("websocket");
        }
    }
    // Comparing against maxBytes - headEnd, which is non-negative here, avoids overflowing a sum;
    // e.g. with maxBytes 1000 and headEnd 200, a length of 801 is too large.
    if (contentLength > maxBytes - headEnd)
        return {Verdict::BodyTooLarge};
    // Upgrade is reported only after the size checks have passed.
    if (upgrade)
        return {Verdict::Upgrade};
    if (received.size() < headEnd + contentLength)
        return {Verdict::Incomplete};
    // E.g. headEnd 18 with Content-Length 5 needs 23 bytes and reports 23.
    return {Verdict::Complete, headEnd + static_cast<qsizetype>(contentLength)};
}
