/*
 * Parses a listen address as users write it into host and port, and formats one back. Bracketed
 * text is split at "]:", and other text at its last colon. A bare port or ":port" thus leaves the
 * host empty, which, like "localhost", means the IPv4 loopback.
 */
#include "ListenAddress.h"

std::optional<ListenAddress> ParseListenAddress(const QString& text, QString& error)
{
    const QString t = text.trimmed();
    QString host, port;
    if (t.startsWith('[')) {
        // "[::1]:9464" gives close 4, host "::1" and port "9464"; an opening bracket without "]:"
        // is refused.
        const qsizetype close = t.indexOf("]:");
        if (close < 0) {
            error = QString("'%1' is not an address: write [IPv6]:PORT").arg(text);
            return std::nullopt;
        }
        host = t.mid(1, close - 1);
        port = t.mid(close + 2);
    } else {
        // With no colon, lastIndexOf gives -1 and mid(0) takes the whole text as the port, e.g.
        // "9464".
        const qsizetype colon = t.lastIndexOf(':');
        host = colon < 0 ? QString() : t.left(colon);
        port = t.mid(colon + 1);
        // An IPv6 address without brackets leaves a colon in the host, e.g. "::1:9464" splits as
        // host "::1", so it is refused.
        if (host.contains(':')) {
            error = QString("'%1' is not an address: write an IPv6 address in brackets, [::1]:9464").arg(text);
            return std::nullopt;
        }
    }
    bool ok = false;
    // toUInt fails on an empty or non-numeric port, so "host:" is refused; 65536 reads but fails
    // the range check.
    const uint number = port.toUInt(&ok, 10);
    if (!ok || number > 65535) {
        error = QString("'%1' is not an address: '%2' is not a port number").arg(text, port);
        return std::nullopt;
    }
    ListenAddress a;
    a.Port = static_cast<quint16>(number);
    if (host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0)
        a.Host = QHostAddress(QHostAddress::LocalHost);
    else if (!a.Host.setAddress(host)) {
        error = QString("'%1' is not an address: '%2' is not an IP address").arg(text, host);
        return std::nullopt;
    }
    return a;
}

QString ListenAddressText(const QHostAddress& host, quint16 port)
{
    const QString h = host.toString();
    // IPv6 hosts are bracketed so that the port's colon stays unambiguous: ::1 with 9464 gives
    // [::1]:9464.
    return (host.protocol() == QAbstractSocket::IPv6Protocol ? '[' + h + ']' : h) + ':' + QString::number(port);
}
