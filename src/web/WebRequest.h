#pragma once
// One request to the web front, as the server read it: whole, within the
// connection's bounds. Everything in it came from outside.
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUrlQuery>

struct WebRequest {
    QByteArray method;  // "GET", "HEAD", "POST", ...
    QString path;
    QUrlQuery query;
    QByteArray authorization;  // the Authorization header's value
    QByteArray contentType;
    QByteArray body;
    QHostAddress peer;  // from the connection, not from a header
    bool secure = false;  // came over TLS
};
