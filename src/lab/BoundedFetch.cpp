/*
 * Runs one HTTP GET over a raw socket as a self-deleting object parented to the client, feeding
 * the bytes to an HttpAnswer. The fetch ends through Finish on whichever comes first: the
 * deadline, a socket error, a settled answer or a close. Finish acts only once. It cuts the
 * socket's signals, aborts it, schedules deletion and then calls done, so done is told at most
 * once and not at all after Abandon has cleared it.
 */
#include "BoundedFetch.h"

#include "HttpAnswer.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// What the socket may hold before it is read: the answer is taken in pieces
// of this size, so a server that sends faster than the window reads waits
// in the kernel, not in the window's memory.
constexpr qint64 kReadPiece = 64 * 1024;

class Fetch final : public QObject {
public:
    Fetch(FetchClient& client, const QUrl& url, int timeoutMs, qsizetype maxBytes,
          std::function<void(const FetchResult&)> done)
        : QObject(&client), answer_(maxBytes), done_(std::move(done))
    {
        socket_ = new QTcpSocket(this);
        socket_->setReadBufferSize(kReadPiece);
        auto* deadline = new QTimer(this);
        deadline->setSingleShot(true);
        // One deadline for the whole answer: a server that drips a byte a
        // second would otherwise keep its last figures on the tile for ever.
        connect(deadline, &QTimer::timeout, this, [this, timeoutMs] {
            // For 5000 ms this reads "5", and for 2500 ms "2.5".
            const QString seconds = QString::number(timeoutMs / 1000.0);
            Finish({{}, answer_.Started() ? QString("the answer was still coming after %1 s").arg(seconds)
                                          : QString("no answer within %1 s").arg(seconds)});
        });
        // An empty path asks for "/". The path and query stay percent-encoded, and the Host header
        // takes the URL's authority.
        const QByteArray target = url.path(QUrl::FullyEncoded).isEmpty() ? QByteArray("/")
                                                                          : url.path(QUrl::FullyEncoded).toUtf8();
        const QByteArray query = url.hasQuery() ? '?' + url.query(QUrl::FullyEncoded).toUtf8() : QByteArray();
        const QByteArray request = "GET " + target + query + " HTTP/1.1\r\nHost: " +
                                   url.authority(QUrl::FullyEncoded).toUtf8() +
                                   "\r\nAccept: application/json\r\nConnection: close\r\n\r\n";
        // The request goes out only once connected. Connection: close lets the server's close end
        // a body that comes without a length.
        connect(socket_, &QTcpSocket::connected, this, [this, request] { socket_->write(request); });
        connect(socket_, &QTcpSocket::readyRead, this, [this] { Read(); });
        connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            // A remote close is not an error here. The disconnected slot follows and decides,
            // since a body read until close ends exactly so.
            if (e != QAbstractSocket::RemoteHostClosedError)
                Finish({{}, socket_->errorString()});
        });
        connect(socket_, &QTcpSocket::disconnected, this, [this] {
            // Bytes still buffered are read before the close is told, or a body's last piece would
            // be lost.
            Read();
            answer_.Closed();
            Settle();
        });
        deadline->start(timeoutMs);
        // A URL without a port uses 80. The deadline already runs, so a slow connect counts
        // against it.
        socket_->connectToHost(url.host(), static_cast<quint16>(url.port(80)));
    }

    // Deletion with the client can come without Finish, so the socket's signals are cut before it
    // goes.
    ~Fetch() override { socket_->disconnect(this); }

    void Abandon()
    {
        // With done_ cleared, Finish tears down as usual but tells nobody, and the empty result is
        // never seen.
        done_ = nullptr;
        Finish({});
    }

private:
    void Read()
    {
        // Taking stops once the answer is settled, so nothing past a failure or a complete body is
        // read. Each read is at most one piece.
        while (answer_.Now() == HttpAnswer::State::More && socket_->bytesAvailable() > 0)
            answer_.Take(socket_->read(kReadPiece));
        Settle();
    }

    void Settle()
    {
        switch (answer_.Now()) {
        case HttpAnswer::State::More:
            return;
        case HttpAnswer::State::Failed:
            Finish({{}, answer_.Error()});
            return;
        case HttpAnswer::State::Done:
            // Any status but 200 is a failure, a redirect included, so a Location is never
            // followed.
            if (answer_.Status() != 200)
                Finish({{}, QString("HTTP status %1").arg(answer_.Status())});
            else
                Finish({answer_.Body(), {}});
            return;
        }
    }

    void Finish(const FetchResult& result)
    {
        if (finished_)
            return;
        finished_ = true;
        // Disconnecting before the abort keeps the abort's own signals from reaching Read or
        // Finish again.
        socket_->disconnect(this);
        socket_->abort();
        // Deletion waits for the event loop, since Finish runs from this object's own slots.
        deleteLater();
        // done_ is moved out before the call, so a done that abandons this client finds this fetch
        // already finished.
        if (const auto done = std::move(done_))
            done(result);
    }

    QTcpSocket* socket_;
    HttpAnswer answer_;
    std::function<void(const FetchResult&)> done_;
    bool finished_ = false;
};

}  // namespace

void BoundedFetch(FetchClient& client, const QUrl& url, int timeoutMs, qsizetype maxBytes,
                  std::function<void(const FetchResult&)> done)
{
    // The fetch is held only by the client: it deletes itself when finished, or goes with the
    // client.
    new Fetch(client, url, timeoutMs, maxBytes, std::move(done));
}

void AbandonFetches(FetchClient& client)
{
    // A client's children are its fetches and nothing else.
    for (QObject* fetch : client.children())
        static_cast<Fetch*>(fetch)->Abandon();
}
