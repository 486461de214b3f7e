#pragma once
// A recorder's HTTP endpoint played inside the test on 127.0.0.1: it answers
// every request with the document it was given, or, hanging, accepts the
// connection and never answers.
#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

#include <cmath>
#include <functional>

class CannedRecorder {
public:
    explicit CannedRecorder(bool hanging = false) : hanging_(hanging)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        address_ = QString("127.0.0.1:%1").arg(server_.serverPort());
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections_;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
            }
        });
    }

    // Where it listens, or listened before Stop().
    QString Address() const { return address_; }
    int Connections() const { return connections_; }
    // What /path answers from now on, made afresh for each request; paths
    // not served answer 404.
    void Serve(const QByteArray& path, std::function<QByteArray()> body, const QByteArray& type = "application/json")
    {
        routes_[path] = {std::move(body), type};
    }
    void Serve(const QByteArray& path, const QByteArray& body, const QByteArray& type = "application/json")
    {
        Serve(path, [body] { return body; }, type);
    }
    // Nothing listens at the address from now on.
    void Stop() { server_.close(); }

private:
    void Answer(QTcpSocket* socket)
    {
        QByteArray& head = heads_[socket];
        head += socket->readAll();
        if (hanging_ || !head.contains("\r\n\r\n"))
            return;
        const QByteArray target = head.split(' ').value(1);
        heads_.remove(socket);
        const auto route = routes_.constFind(target.split('?').value(0));
        const bool found = route != routes_.constEnd();
        const QByteArray body = found ? route->body() : QByteArray("not found\n");
        const QByteArray type = found ? route->type : QByteArray("text/plain");
        socket->write(QByteArray(found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") + "Content-Type: " + type +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                      body);
        socket->disconnectFromHost();
    }

    bool hanging_;
    QTcpServer server_;
    QString address_;
    struct Route {
        std::function<QByteArray()> body;
        QByteArray type;
    };
    QHash<QByteArray, Route> routes_;
    QHash<QTcpSocket*, QByteArray> heads_;
    int connections_ = 0;
};

// A /status.json as a recorder serves it.
inline QByteArray StatusDocument(const QString& name, const char* state, double temperature, double setpoint,
                                 int minutes = 120)
{
    QByteArray list;
    for (int i = 0; i < minutes; ++i) {
        // A failed minute now and then, and a slow swing around the setpoint.
        const QByteArray t = i % 37 == 36 ? QByteArray("null")
                                          : QByteArray::number(temperature + 0.3 * std::sin(i / 9.0) - 0.002 * (minutes - i), 'f', 2);
        list += (i ? "," : "") + QByteArray("{\"time\":\"2026-12-16T08:00:00+01:00\",\"temperature\":") + t +
                ",\"setpoint\":" + QByteArray::number(setpoint, 'f', 2) + "}";
    }
    return "{\"format\":1,\"version\":\"2.0.0\",\"name\":\"" + name.toUtf8() +
           "\",\"time\":\"2026-12-16T09:00:00+01:00\",\"state\":\"" + state +
           "\",\"port\":{\"name\":\"ttyUSB0\",\"open\":true},\"logging\":{\"on\":true,\"log\":\"\"},"
           "\"reading\":{\"time\":\"2026-12-16T09:00:00+01:00\",\"temperature\":" +
           QByteArray::number(temperature, 'f', 2) + ",\"setpoint\":" + QByteArray::number(setpoint, 'f', 2) +
           "},\"alarms\":[],\"minutes\":[" + list + "]}";
}

// A port nothing listens on.
inline QString StoppedAddress()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QString("127.0.0.1:%1").arg(probe.serverPort());
}
