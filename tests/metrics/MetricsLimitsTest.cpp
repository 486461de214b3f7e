// The endpoint under clients that do not behave: too many, too slow, too
// large, or asking for a WebSocket. Real sockets on the loopback, the server
// on this thread's event loop.
#include "Exposition.h"
#include "HttpFetch.h"
#include "MetricsServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Polls `condition`, handling this thread's events for up to 10 ms between checks and then
// sleeping 5 ms. Returns false only once more than timeoutMs has passed with the condition still
// false. Handling events is what lets a server on this same thread make progress.
bool RunUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

std::unique_ptr<MetricsServer> StartServer(const ConnectionLimits& limits)
{
    QString error;
    // Static, so the clock lives to the end of the program, past any server returned from here.
    static const SystemClock clock;
    // Port 0 lets the system choose a port. The engine getter returns nullptr, so the server
    // answers as if there were no engine, and the port-name getter is left empty.
    auto server = MetricsServer::Start("127.0.0.1:0", {[] { return nullptr; }, clock, "inc-1", {}}, error, limits);
    EXPECT_TRUE(server) << error.toStdString();
    return server;
}

// The port is the text after the last colon of Address(), which also works for a bracketed IPv6
// address.
quint16 PortOf(const MetricsServer& server) { return server.Address().section(':', -1).toUShort(); }

std::unique_ptr<QTcpSocket> Connect(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket->waitForConnected(5000));
    return socket;
}

// What the server sent on a connection until it closed it; `closed` false
// when it had not within the time.
struct Exchange {
    QByteArray received;
    bool closed = false;
};

// Writes the request, then keeps draining the socket until the server drops the connection or the
// time runs out. The last readAll collects bytes still buffered after the disconnect.
Exchange Send(quint16 port, const QByteArray& request, int timeoutMs = 5000)
{
    const auto socket = Connect(port);
    socket->write(request);
    Exchange e;
    e.closed = RunUntil(
        [&] {
            e.received += socket->readAll();
            return socket->state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    e.received += socket->readAll();
    return e;
}

const QByteArray kScrape = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

}  // namespace

// Whatever a request is, it gets one answer and the connection ends.
TEST(MetricsLimits, EachRequestGetsOneAnswerAndRequestsPastTheLimitAreRefused)
{
    ConnectionLimits limits;
    // 8192 bytes: the megabyte request line and the 1000 filler headers (15000 bytes) both pass
    // it.
    limits.MaxRequestBytes = 8192;
    const auto server = StartServer(limits);
    ASSERT_TRUE(server);
    const struct {
        const char* name;
        QByteArray request;
        QByteArray status;
    } cases[] = {
        {"a scrape", kScrape, "HTTP/1.1 200 OK\r\n"},
        {"another path", "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 404 "},
        {"a WebSocket handshake",
         "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
         "HTTP/1.1 404 "},
        {"an upgrade to HTTP/2, which is not taken", "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: h2c\r\n"
                                                     "Connection: Upgrade, HTTP2-Settings\r\nHTTP2-Settings: AAMAAABkAAQAoAAAAAIAAAAA\r\n\r\n",
         "HTTP/1.1 200 OK\r\n"},
        {"a body of a gigabyte", "POST /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000000\r\n\r\n" +
                                     QByteArray(1 << 20, 'x'),
         "HTTP/1.1 413 "},
        {"a body of unknown length",
         "POST /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n" +
             QByteArray(1 << 16, 'x'),
         "HTTP/1.1 413 "},
        {"a request line of a megabyte", "GET /" + QByteArray(1 << 20, 'a'), "HTTP/1.1 431 "},
        {"headers past the limit", "GET /metrics HTTP/1.1\r\n" + QByteArray("X-Filler: yes\r\n").repeated(1000),
         "HTTP/1.1 431 "},
        {"a length that is no number", "GET /metrics HTTP/1.1\r\nContent-Length: ten\r\n\r\n", "HTTP/1.1 400 "},
    };
    // Six cases expect an error status (404, 413, 431 or 400) and three expect 200. The WebSocket
    // handshake gets 404, while the h2c upgrade is ignored and served as a plain scrape.
    QStringList warnings;
    // A QtMessageHandler is a plain function pointer, so the lambda cannot capture; it reaches the
    // list through this static pointer instead.
    static QStringList* seen = nullptr;
    seen = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        *seen << m;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Exchange e = Send(PortOf(*server), c.request);
        EXPECT_TRUE(e.closed) << "the server kept the connection";
        EXPECT_TRUE(e.received.startsWith(c.status)) << e.received.left(200).toStdString();
        // Exactly one status line: no second answer, such as a 100 Continue or an error after a
        // 200.
        EXPECT_EQ(e.received.count("HTTP/1.1 "), 1) << e.received.toStdString();
        EXPECT_TRUE(e.received.contains("\r\nConnection: close\r\n")) << e.received.left(300).toStdString();
    }
    // The previous handler is put back before the checks, so any later failure output goes to it.
    qInstallMessageHandler(previous);
    // Any Qt message of any type logged while the cases ran counts as a failure.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    // Still serving.
    EXPECT_EQ(HttpFetch("http://" + server->Address() + "/metrics").status, 200);
}

// Clients that connect and send nothing, or a byte now and then, are closed
// at the deadline; past the bound, a new client closes the oldest, and a
// scraper is served however many came before it.
TEST(MetricsLimits, IdleAndSlowClientsAreClosedAndTheirNumberIsBounded)
{
    ConnectionLimits limits;
    // With 4 connections allowed, the 10 clients below must lose 6. The 1500 ms deadline is kept
    // short so the slow client's part finishes in seconds.
    limits.MaxConnections = 4;
    limits.DeadlineMs = 1500;
    const auto server = StartServer(limits);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->MaxConnections(), 4);
    const quint16 port = PortOf(*server);

    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 10; ++i)
        idle.push_back(Connect(port));
    const auto connected = [&] {
        return std::count_if(idle.begin(), idle.end(),
                             [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
    };
    // 1000 ms is less than the 1500 ms deadline, so these closes come from the connection bound,
    // not from the deadline.
    ASSERT_TRUE(RunUntil([&] { return connected() == 4; }, 1000)) << connected() << " still connected";
    // The first six connected are the ones closed.
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(idle[i]->state(), QAbstractSocket::ConnectedState) << "the oldest go first: " << i;

    // Served although four idle clients still hold every slot, so a new client pushes out the
    // oldest.
    const Exchange scrape = Send(port, kScrape);
    EXPECT_TRUE(scrape.received.startsWith("HTTP/1.1 200 OK\r\n")) << scrape.received.left(200).toStdString();

    // A byte every 100 ms never makes a request.
    const auto slow = Connect(port);
    // The header line is never ended, so the request never becomes whole.
    slow->write("GET /metrics HTTP/1.1\r\nX-Slow: ");
    QElapsedTimer t;
    t.start();
    qint64 sent = 0;
    const bool closed = RunUntil(
        [&] {
            if (slow->state() != QAbstractSocket::ConnectedState)
                return true;
            // One byte each time another 100 ms have passed, so the connection is never silent.
            // This shows the deadline counts from the connect, not from the last byte.
            if (t.elapsed() / 100 > sent) {
                slow->write("a");
                ++sent;
            }
            return false;
        },
        limits.DeadlineMs + 3000);
    EXPECT_TRUE(closed) << "a slow client held its connection for " << t.elapsed() << " ms";
    // Not closed early: at least 1400 ms, the deadline less 100 ms for timer granularity.
    EXPECT_GE(t.elapsed(), limits.DeadlineMs - 100);
    // The four idle clients left after the bound are closed by the deadline as well.
    EXPECT_TRUE(RunUntil([&] { return connected() == 0; }, 1000)) << "idle clients outlived the deadline";
}

// Nothing served changes anything: every path takes GET and HEAD alone, and
// a HEAD is told what its GET would be, without the body.
TEST(MetricsLimits, ReadOnlyOnEveryPathAndAHeadHasNoBody)
{
    const auto server = StartServer({});
    ASSERT_TRUE(server);
    const quint16 port = PortOf(*server);
    // Five methods on four paths, including one that does not exist, give twenty requests. Each
    // gets 405 with an Allow header, even on the unknown path.
    for (const QByteArray path : {"/metrics", "/status.json", "/", "/nothing-here"}) {
        for (const QByteArray method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
            SCOPED_TRACE((method + " " + path).toStdString());
            // Content-Length 0 makes each request whole with no body.
            const Exchange e = Send(port, method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
            EXPECT_TRUE(e.received.startsWith("HTTP/1.1 405 ")) << e.received.left(200).toStdString();
            EXPECT_TRUE(e.received.contains("\r\nAllow: GET, HEAD\r\n")) << e.received.toStdString();
        }
    }
    for (const QByteArray path : {"/metrics", "/status.json", "/"}) {
        SCOPED_TRACE(path.toStdString());
        const Exchange get = Send(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        const Exchange head = Send(port, "HEAD " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        ASSERT_TRUE(head.closed);
        EXPECT_TRUE(head.received.startsWith("HTTP/1.1 200 OK\r\n")) << head.received.toStdString();
        // Nothing may follow the blank line that ends the head.
        EXPECT_TRUE(head.received.endsWith("\r\n\r\n")) << "a body after the head: " << head.received.toStdString();
        // Body size is the total size minus the offset of the first blank line minus its 4 bytes.
        // For example, 300 bytes received with the blank line at offset 120 gives a body of 176.
        const qsizetype getBody = get.received.size() - get.received.indexOf("\r\n\r\n") - 4;
        EXPECT_GT(getBody, 0);
        EXPECT_TRUE(head.received.contains("\r\nContent-Length: " + QByteArray::number(getBody) + "\r\n"))
            << head.received.toStdString();
        EXPECT_EQ(head.received.count("HTTP/1.1 "), 1);
        EXPECT_TRUE(get.received.contains("\r\nCache-Control: no-store\r\n")) << get.received.left(300).toStdString();
    }
    // A HEAD on an unknown path gets 404, not 405.
    EXPECT_TRUE(Send(port, "HEAD /nothing-here HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").received.startsWith("HTTP/1.1 404 "));
}
