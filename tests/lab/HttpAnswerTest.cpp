// The HTTP answer as the lab window reads it: every way a body can come, and
// every way a server can try to make the window hold more than its limits,
// fed at once and a few bytes at a time.
#include "HttpAnswer.h"

#include <gtest/gtest.h>

namespace {

constexpr qsizetype kLimit = 256 * 1024;

struct Outcome {
    HttpAnswer::State state;
    QString error;
    QByteArray body;
    qsizetype mostHeld;  // the most body bytes held at any moment
};

// Feeds `bytes` in pieces of `piece` (then the close, when `close`), and
// stops feeding once the answer has ended, as the fetch does.
Outcome Feed(const QByteArray& bytes, qsizetype piece, bool close)
{
    HttpAnswer answer(kLimit);
    qsizetype most = 0;
    for (qsizetype at = 0; at < bytes.size() && answer.Now() == HttpAnswer::State::More; at += piece) {
        answer.Take(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        most = std::max(most, answer.Body().size());
    }
    if (close)
        answer.Closed();
    return {answer.Now(), answer.Error(), answer.Body(), most};
}

QByteArray Chunked(qsizetype chunks, qsizetype size)
{
    QByteArray out;
    const QByteArray data(size, 'x');
    for (qsizetype i = 0; i < chunks; ++i)
        out += QByteArray::number(size, 16) + "\r\n" + data + "\r\n";
    return out;
}

TEST(HttpAnswer, EveryWayABodyComesIsReadAndEveryFloodIsRefusedWithinItsLimit)
{
    using S = HttpAnswer::State;
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        bool close;
        S state;
        const char* errorOrBody;
    } cases[] = {
        {"with a length", ok + "Content-Length: 7\r\n\r\n{\"a\":1}trailing", false, S::Done, "{\"a\":1}"},
        {"in chunks", ok + "Transfer-Encoding: chunked\r\n\r\n3;x=y\r\n{\"a\r\n4\r\n\":1}\r\n0\r\nX-T: 1\r\n\r\n", false,
         S::Done, "{\"a\":1}"},
        {"until the close", "HTTP/1.0 200 OK\r\n\r\n{\"a\":1}", true, S::Done, "{\"a\":1}"},
        {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\n{}", false, S::Done, "{}"},
        {"after a 100 Continue", "HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\n{}", false, S::Done,
         "{}"},
        {"an empty body", ok + "Content-Length: 0\r\n\r\n", false, S::Done, ""},
        {"a 404", "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno\n", false, S::Done, "no\n"},
        // Floods: each refused once past its limit, whatever follows.
        {"a length past the limit", ok + "Content-Length: 262145\r\n\r\n", false, S::Failed,
         "the answer is larger than 256 KiB"},
        {"endless chunks", ok + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(100, 16 * 1024), false, S::Failed,
         "the answer is larger than 256 KiB"},
        {"one huge chunk", ok + "Transfer-Encoding: chunked\r\n\r\nFFFFFFFF\r\nxx", false, S::Failed,
         "the answer is larger than 256 KiB"},
        {"an endless chunk size line", ok + "Transfer-Encoding: chunked\r\n\r\n1;" + QByteArray(4096, 'e'), false,
         S::Failed, "a chunk's size line is too long"},
        {"endless trailers", ok + "Transfer-Encoding: chunked\r\n\r\n0\r\n" + QByteArray("X-T: 1\r\n").repeated(4096),
         false, S::Failed, "the answer's head is longer than 16 KiB"},
        {"a body without length past the limit", ok + "\r\n" + QByteArray(kLimit + 1, 'x'), false, S::Failed,
         "the answer is larger than 256 KiB"},
        {"endless header lines", ok + QByteArray("X-Flood: 1\r\n").repeated(4096), false, S::Failed,
         "the answer's head is longer than 16 KiB"},
        {"one endless header line", ok + "X-Flood: " + QByteArray(64 * 1024, 'h'), false, S::Failed,
         "the answer's head is longer than 16 KiB"},
        {"endless interim answers", QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(2048), false, S::Failed,
         "the answer's head is longer than 16 KiB"},
        // Answers that are not whole.
        {"not HTTP", "SSH-2.0-OpenSSH\r\n", false, S::Failed, "the answer is not HTTP"},
        {"cut short", ok + "Content-Length: 10\r\n\r\nabc", true, S::Failed, "the answer was cut short"},
        {"a chunk longer than its size", ok + "Transfer-Encoding: chunked\r\n\r\n1\r\nabc\r\n", false, S::Failed,
         "a chunk is longer than its size"},
        {"a bad length", ok + "Content-Length: -5\r\n\r\n", false, S::Failed, "the answer's length is not a number"},
    };
    for (const auto& c : cases) {
        for (const qsizetype piece : {qsizetype{1 << 20}, qsizetype{7}}) {
            SCOPED_TRACE(std::string(c.what) + " in pieces of " + std::to_string(piece));
            const Outcome o = Feed(c.bytes, piece, c.close);
            EXPECT_EQ(o.state, c.state) << o.error.toStdString();
            if (c.state == S::Done)
                EXPECT_EQ(o.body, QByteArray(c.errorOrBody));
            else
                EXPECT_EQ(o.error, c.errorOrBody);
            EXPECT_LE(o.mostHeld, kLimit);
        }
    }
}

// An answer that has not ended is told apart from one that never began: the
// fetch's deadline then says which.
TEST(HttpAnswer, ABegunAnswerIsToldFromNone)
{
    HttpAnswer answer(kLimit);
    EXPECT_FALSE(answer.Started());
    answer.Take("HTTP/1.1 200 OK\r\nContent-Le");
    EXPECT_TRUE(answer.Started());
    EXPECT_EQ(answer.Now(), HttpAnswer::State::More);
    HttpAnswer none(kLimit);
    EXPECT_EQ(none.Closed(), HttpAnswer::State::Failed);
    EXPECT_EQ(none.Error(), "the connection was closed without an answer");
}

}  // namespace
