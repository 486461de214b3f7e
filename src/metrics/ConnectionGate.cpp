#include "ConnectionGate.h"

#include "ConnectionBudget.h"
#include "RequestHead.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <sys/socket.h>

namespace {

// How long a refused client has to read its answer before the connection
// is dropped: its request may still be arriving, and closing a socket with
// unread bytes would reset the connection and lose the answer with it.
constexpr int kRefusalLingerMs = 1000;

constexpr const char* kDeadlineName = "harvix-deadline";

// Once nothing is left to write, no more is sent: the client reads what it
// was sent and then sees the end.
void EndSendingWhenWritten(QTcpSocket* socket)
{
    const auto shut = [socket] {
        if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    };
    socket->flush();
    if (socket->bytesToWrite() == 0)
        shut();
    else
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, shut);
}

}  // namespace

ConnectionGate::ConnectionGate(const ConnectionLimits& limits, std::optional<WebTls> tls)
    : limits_(limits), tls_(std::move(tls))
{
    if (limits_.MaxConnections <= 0)
        limits_.MaxConnections = ConnectionBudget(kMaxMetricsConnections);
    // Should the table fill all the same (descriptors taken elsewhere), Qt
    // stops accepting; accepting starts again a little later.
    connect(this, &QTcpServer::acceptError, this, [this] { QTimer::singleShot(1000, this, [this] { resumeAccepting(); }); });
}

void ConnectionGate::incomingConnection(qintptr descriptor)
{
    // The new connection's descriptor is taken already: the oldest one goes,
    // so the count never passes the bound by more than this one, for now.
    if (static_cast<int>(open_.size()) >= limits_.MaxConnections) {
        QTcpSocket* oldest = open_.front().socket;
        oldest->abort();
        Closed(oldest);
    }

    QTcpSocket* socket = nullptr;
    if (tls_) {
        auto* secure = new QSslSocket(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificateChain(tls_->chain);
        configuration.setPrivateKey(tls_->key);
        configuration.setProtocol(tls_->minimum);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        secure->setSslConfiguration(configuration);
        // Plain HTTP on this port, a wrong protocol, a client that gives
        // up: the connection goes, nothing else happens.
        connect(secure, &QSslSocket::sslErrors, secure, [secure] { secure->abort(); });
        connect(secure, &QSslSocket::errorOccurred, secure, [secure](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError)
                secure->abort();
        });
        socket = secure;
    } else {
        socket = new QTcpSocket(this);
    }
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setReadBufferSize(limits_.MaxRequestBytes);
    open_.push_back({socket});
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Closed(socket); });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Arrived(socket); });
    auto* deadline = new QTimer(socket);
    deadline->setObjectName(kDeadlineName);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
    deadline->start(limits_.DeadlineMs);
    if (tls_)
        static_cast<QSslSocket*>(socket)->startServerEncryption();
    else if (socket->bytesAvailable() > 0)
        Arrived(socket);
}

void ConnectionGate::StillSending(QTcpSocket* socket)
{
    if (auto* deadline = socket->findChild<QTimer*>(kDeadlineName, Qt::FindDirectChildrenOnly))
        deadline->start();
}

ConnectionGate::Connection* ConnectionGate::Find(QTcpSocket* socket)
{
    const auto it = std::find_if(open_.begin(), open_.end(), [socket](const Connection& c) { return c.socket == socket; });
    return it == open_.end() ? nullptr : &*it;
}

void ConnectionGate::Arrived(QTcpSocket* socket)
{
    Connection* connection = Find(socket);
    if (!connection || connection->handedOver || connection->refused)
        return;
    // Looked at, not taken: the HTTP server reads the same bytes.
    const QByteArray received = socket->peek(limits_.MaxRequestBytes);
    using Verdict = RequestHead::Verdict;
    switch (ReadRequestHead(received, limits_.MaxRequestBytes).verdict) {
    case Verdict::Incomplete:
        return;
    case Verdict::HeadTooLarge:
        return Refuse(*connection, 431, "Request Header Fields Too Large");
    case Verdict::BodyTooLarge:
        return Refuse(*connection, 413, "Content Too Large");
    case Verdict::Malformed:
        return Refuse(*connection, 400, "Bad Request");
    case Verdict::Upgrade:
        return Refuse(*connection, 404, "Not Found");
    case Verdict::Complete:
        break;
    }
    connection->handedOver = true;
    // The HTTP server connects to the socket now; the request is there
    // already, so it is told that bytes have arrived.
    addPendingConnection(socket);
    emit socket->readyRead();
}

void ConnectionGate::Refuse(Connection& connection, int status, const char* reason)
{
    connection.refused = true;
    QTcpSocket* socket = connection.socket;
    const QByteArray body = QByteArray(reason) + '\n';
    socket->write(QByteArray("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reason +
                  "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    EndSendingWhenWritten(socket);
    QTimer::singleShot(kRefusalLingerMs, socket, [socket] { socket->abort(); });
}

void ConnectionGate::Finish(QTcpSocket* socket, QObject* httpServer)
{
    QObject::disconnect(socket, &QTcpSocket::readyRead, httpServer, nullptr);
    socket->disconnectFromHost();
}

void ConnectionGate::Closed(QTcpSocket* socket)
{
    const auto it = std::find_if(open_.begin(), open_.end(), [socket](const Connection& c) { return c.socket == socket; });
    if (it != open_.end())
        open_.erase(it);
    // The HTTP server may delete it as well; later, either way, as the
    // socket may be in the middle of a call.
    socket->deleteLater();
}
