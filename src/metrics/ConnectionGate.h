#pragma once
// The metrics endpoint's listening socket, standing between its clients and
// Qt HTTP Server, which in Qt 6.4 takes every connection offered and buffers
// every request whole, however long it takes or large it is. Here:
//   - at most MaxConnections are open at once; a new one closes the oldest,
//     so that clients that only connect cannot lock a scraper out;
//   - each connection has DeadlineMs from its acceptance for its request to
//     arrive and its answer to leave, then it is closed: idle and slow
//     clients do not stay;
//   - a request is looked at as it arrives, within MaxRequestBytes of
//     buffer; it goes to the HTTP server only once it is all there and
//     fits, and anything else is answered here (413, 431, 400, 404 for a
//     WebSocket handshake) and closed;
//   - one request per connection: its answer says "Connection: close";
//   - with TLS, all of this holds for the decrypted request, and the
//     deadline counts from acceptance, so a client that stalls in the
//     handshake goes like any other.
#include "WebConfig.h"

#include <QTcpServer>

#include <optional>

#include <vector>

class QTcpSocket;

struct ConnectionLimits {
    int MaxConnections = 0;  // 0: kMaxMetricsConnections within the descriptor budget (ConnectionBudget.h)
    int DeadlineMs = 10000;
    qsizetype MaxRequestBytes = 8192;  // head and body
};

inline constexpr int kMaxMetricsConnections = 32;

class ConnectionGate final : public QTcpServer {
public:
    explicit ConnectionGate(const ConnectionLimits& limits, std::optional<WebTls> tls = std::nullopt);

    int MaxConnections() const { return limits_.MaxConnections; }
    int OpenConnections() const { return static_cast<int>(open_.size()); }

    // The HTTP server has written its answer on `socket`: no further request
    // is read from it (by `httpServer` either), and it closes once the
    // answer has gone.
    static void Finish(QTcpSocket* socket, QObject* httpServer);
    // An answer is still leaving `socket` (a download): the deadline counts
    // again from now. Called as each part is sent, it closes a connection
    // only when its client stops taking the answer.
    static void StillSending(QTcpSocket* socket);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection {
        QTcpSocket* socket;
        bool handedOver = false;
        bool refused = false;
    };

    void Arrived(QTcpSocket* socket);
    void Refuse(Connection& connection, int status, const char* reason);
    void Closed(QTcpSocket* socket);
    Connection* Find(QTcpSocket* socket);

    ConnectionLimits limits_;
    std::optional<WebTls> tls_;
    std::vector<Connection> open_;  // oldest first
};
