#include "AlarmMail.h"

#include "IsoTime.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace {

QString Degrees(double v) { return QString::number(v, 'f', 2) + " \u00b0C"; }

// The detail of an alarm's words: "deviation: 34.10 °C, ..." without "deviation: ".
QString Detail(const AlarmNotice& notice)
{
    const QString prefix = AlarmKindName(notice.alarm) + ": ";
    return notice.text.startsWith(prefix) ? notice.text.mid(prefix.size()) : notice.text;
}

QString Clean(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = ' ';
    return text;
}

// RFC 5322's date: "Thu, 17 Dec 2026 02:13:05 +0100", in English whatever the region.
QByteArray MailDate(const Instant& when)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(when.utcMs, QTimeZone(when.offsetSeconds));
    const int offset = when.offsetSeconds / 60;
    const QString zone = QString("%1%2%3")
                             .arg(offset < 0 ? '-' : '+')
                             .arg(std::abs(offset) / 60, 2, 10, QChar('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QChar('0'));
    return (QLocale::c().toString(t, "ddd, d MMM yyyy HH:mm:ss ") + zone).toLatin1();
}

}  // namespace

QString NoticeSummary(const AlarmNotice& notice)
{
    QString what = QString("%1: %2 alarm %3").arg(notice.incubator, AlarmKindName(notice.alarm), NoticeWord(notice.kind));
    if (notice.alarm == AlarmKind::Deviation && notice.temperature) {
        what += " (" + Degrees(*notice.temperature);
        if (notice.setpoint)
            what += ", setpoint " + Degrees(*notice.setpoint);
        what += ')';
    } else if (!Detail(notice).isEmpty()) {
        what += " (" + Detail(notice) + ')';
    }
    return Clean(what);
}

QByteArray HeaderValue(const QString& value)
{
    const QString clean = Clean(value).simplified();
    bool ascii = true;
    for (const QChar c : clean)
        ascii = ascii && c.unicode() < 0x7f;
    if (ascii)
        return clean.toLatin1();
    // Encoded words of at most 75 characters, on folded lines; a word never
    // splits a character's UTF-8 bytes.
    QByteArray out;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const qsizetype n = clean.at(i).isHighSurrogate() && i + 1 < clean.size() ? 2 : 1;
        const QByteArray bytes = clean.mid(i, n).toUtf8();
        i += n - 1;
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray ComposeAlarmMail(const AlarmNotice& notice, const MailEnvelope& envelope)
{
    QByteArray mail;
    const auto header = [&](const char* name, const QByteArray& value) { mail += QByteArray(name) + ": " + value + '\n'; };
    header("From", HeaderValue(envelope.from));
    header("To", HeaderValue(envelope.to.join(", ")));
    header("Date", MailDate(envelope.date));
    header("Message-ID", '<' + HeaderValue(envelope.messageId) + '>');
    header("Subject", HeaderValue("[Harvix] " + NoticeSummary(notice)));
    header("Auto-Submitted", "auto-generated");
    header("MIME-Version", "1.0");
    header("Content-Type", "text/plain; charset=UTF-8");
    header("Content-Transfer-Encoding", "8bit");
    mail += '\n';

    QString body;
    body += "Incubator:    " + Clean(notice.incubator) + '\n';
    body += "Alarm:        " + AlarmKindName(notice.alarm) + " alarm " + NoticeWord(notice.kind) + '\n';
    if (notice.temperature)
        body += "Temperature:  " + Degrees(*notice.temperature) + '\n';
    if (notice.setpoint)
        body += "Setpoint:     " + Degrees(*notice.setpoint) + '\n';
    if (notice.since > 0)
        body += "Since:        " + IsoLocalTime(InstantOfLocalTime(notice.since)) + '\n';
    body += "What:         " + Clean(notice.text) + '\n';
    body += "Host:         " + Clean(notice.host) + '\n';
    if (notice.kind != NoticeKind::Cleared && notice.kind != NoticeKind::Acknowledged &&
        !notice.acknowledgeHint.isEmpty())
        body += "\nTo acknowledge it:\n    " + Clean(notice.acknowledgeHint) + '\n';
    body += "\n-- \nHarvix on " + Clean(notice.host) + '\n';
    mail += body.toUtf8();
    return mail;
}
