// What the endpoint makes of a request's bytes as they arrive, before Qt
// HTTP Server buffers any of it.
#include "RequestHead.h"

#include <QByteArray>
#include <gtest/gtest.h>

TEST(RequestHead, WaitsForAWholeRequestAndRefusesWhatWouldNotFit)
{
    using V = RequestHead::Verdict;
    const QByteArray get = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1:9464\r\nAccept: text/plain\r\n\r\n";
    // `requestBytes` is the length of the first whole request, head and body; it is 0 unless the
    // verdict is Complete. Bytes after it, such as the start of a next request, are not counted.
    // For "a body that has come": 24 + 19 + 2 bytes of head plus 5 bytes of body give 50. The
    // LF-only case gives 22 + 8 + 1 = 31.
    const struct {
        const char* name;
        QByteArray bytes;
        V verdict;
        qsizetype requestBytes;
    } cases[] = {
        {"nothing yet", "", V::Incomplete, 0},
        {"a request line", "GET /metrics HTTP/1.1\r\n", V::Incomplete, 0},
        {"a head without its empty line", get.chopped(2), V::Incomplete, 0},
        {"a scrape", get, V::Complete, get.size()},
        {"a scrape and the start of the next", get + "GET /", V::Complete, get.size()},
        {"lines ending in LF alone", "GET /metrics HTTP/1.0\nHost: x\n\n", V::Complete, 31},
        {"a body that has come", "POST /metrics HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", V::Complete, 50},
        {"a body still coming", "POST /metrics HTTP/1.1\r\nContent-Length: 5\r\n\r\nhel", V::Incomplete, 0},
        {"the header's name in any case", "POST / HTTP/1.1\r\ncontent-LENGTH:  2 \r\n\r\nab", V::Complete, 42},
        {"a body of a gigabyte", "POST /metrics HTTP/1.1\r\nContent-Length: 1000000000\r\n\r\n", V::BodyTooLarge, 0},
        {"a body that would just not fit", "POST / HTTP/1.1\r\nContent-Length: 985\r\n\r\n", V::BodyTooLarge, 0},
        {"a body that just fits", "POST / HTTP/1.1\r\nContent-Length: 984\r\n\r\n", V::Incomplete, 0},
        {"a length past any integer", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         V::Malformed, 0},
        {"a body of unknown length", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", V::BodyTooLarge, 0},
        {"a length that is no number", "GET / HTTP/1.1\r\nContent-Length: ten\r\n\r\n", V::Malformed, 0},
        {"a negative length", "GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", V::Malformed, 0},
        {"a request line as long as the limit", "GET /" + QByteArray(1019, 'a'), V::HeadTooLarge, 0},
        {"a head that ends past the limit", "GET /" + QByteArray(1019, 'a') + "\r\n\r\n", V::HeadTooLarge, 0},
        {"a WebSocket handshake",
         "GET /metrics HTTP/1.1\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n\r\n",
         V::Upgrade, 0},
        {"an upgrade to something else is served",
         "GET /metrics HTTP/1.1\r\nUpgrade: h2c\r\nConnection: Upgrade\r\n\r\n", V::Complete, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RequestHead head = ReadRequestHead(c.bytes, 1024);
        EXPECT_EQ(head.verdict, c.verdict);
        EXPECT_EQ(head.requestBytes, c.requestBytes);
    }
}
