/*
 * Checks a HOST:PORT the user typed and returns it trimmed and lowered, or nullopt with `error`
 * naming the text and the fault. The port must be decimal in 1..65535. The host must be a
 * bracketed IPv6 address, or a DNS name or dotted IPv4 address.
 */
#include "RecorderAddress.h"

#include <QHostAddress>
#include <QRegularExpression>

std::optional<QString> ParseRecorderAddress(const QString& text, QString& error)
{
    const QString t = text.trimmed().toLower();
    // The last colon splits, so "[::1]:9466" gives host "[::1]" and port "9466".
    const qsizetype colon = t.lastIndexOf(':');
    const auto refuse = [&](const QString& why) -> std::optional<QString> {
        error = QString("'%1' is not HOST:PORT: %2").arg(text, why);
        return std::nullopt;
    };
    if (colon < 0)
        return refuse("the port is missing");
    const QString host = t.left(colon);
    bool ok = false;
    const uint port = t.mid(colon + 1).toUInt(&ok, 10);
    if (!ok || port == 0 || port > 65535)
        return refuse(QString("'%1' is not a port number").arg(t.mid(colon + 1)));
    if (host.startsWith('[') && host.endsWith(']')) {
        if (QHostAddress(host.mid(1, host.size() - 2)).protocol() != QAbstractSocket::IPv6Protocol)
            return refuse(QString("'%1' is not an IPv6 address").arg(host));
    } else if (host.contains(':')) {
        return refuse("write an IPv6 address in brackets, [::1]:9466");
    } else {
        // A dotted IPv4 address, or a host name of DNS labels.
        static const QRegularExpression kName(
            "^(?=.{1,253}$)[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)*$");
        if (!kName.match(host).hasMatch())
            return refuse(QString("'%1' is not a host").arg(host));
        static const QRegularExpression kDigitsAndDots("^[0-9.]+$");
        if (kDigitsAndDots.match(host).hasMatch() && QHostAddress(host).protocol() != QAbstractSocket::IPv4Protocol)
            return refuse(QString("'%1' is not an IPv4 address").arg(host));
    }
    return t;
}

QUrl RecorderUrl(const QString& address, const QString& path) { return QUrl("http://" + address + "/" + path); }
