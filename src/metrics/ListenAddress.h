#pragma once
// Where a metrics endpoint listens, as users write it: "127.0.0.1:9464",
// "0.0.0.0:9464", "[::1]:9464", "localhost:9464", or the port alone (":9464",
// "9464"), which listens on 127.0.0.1 only. Port 0 takes any free port.
#include <QHostAddress>
#include <QString>

#include <optional>

struct ListenAddress {
    QHostAddress Host;
    quint16 Port = 0;
};

// Empty, with `error` naming the text and what is wrong, when it does not read.
std::optional<ListenAddress> ParseListenAddress(const QString& text, QString& error);

// "127.0.0.1:9464", "[::1]:9464".
QString ListenAddressText(const QHostAddress& host, quint16 port);
