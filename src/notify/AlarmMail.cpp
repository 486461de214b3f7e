#include "AlarmMail.h"

#include "IsoTime.h"
#include "OneLine.h"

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

QString Clean(const QString& text) { return OneLine(text); }

// RFC 5322's lengths: a line should stay within 78 characters and must stay
// within 998; a mail server refuses a longer one.
constexpr qsizetype kFoldAt = 78;
constexpr qsizetype kMaxLine = 998;

bool Ascii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x7f)
            return false;
    return true;
}

// `start` (the field's name and colon) and the words of `value`, a line
// broken before a blank wherever the next word would pass 78 characters.
QByteArray FoldAtBlanks(const QByteArray& start, const QByteArray& value)
{
    QByteArray out = start;
    qsizetype lineLength = start.size();
    for (const QByteArray& word : value.split(' ')) {
        if (word.isEmpty())
            continue;
        if (lineLength + 1 + word.size() > kFoldAt && lineLength > start.size()) {
            out += "\n";
            lineLength = 0;
        }
        out += ' ' + word;
        lineLength += 1 + word.size();
    }
    return out + '\n';
}

// Encoded words of at most 75 characters, one a line; a word never splits a
// character's UTF-8 bytes.
QByteArray EncodedWords(const QByteArray& start, const QString& value)
{
    QByteArray out = start;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (out.size() > start.size())
            out += '\n';
        out += " =?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const qsizetype n = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const QByteArray bytes = value.mid(i, n).toUtf8();
        i += n - 1;
        if (chunk.size() + bytes.size() > 42)
            flush();
        chunk += bytes;
    }
    flush();
    return out + '\n';
}

// The body's lines stay 8-bit text where they can: quoted-printable only
// when a line (a very long name) would pass the 998 octets that 8-bit text
// may have.
bool NeedsQuotedPrintable(const QByteArray& body)
{
    qsizetype from = 0;
    while (from < body.size()) {
        qsizetype end = body.indexOf('\n', from);
        if (end < 0)
            end = body.size();
        if (end - from > kMaxLine)
            return true;
        from = end + 1;
    }
    return false;
}

QByteArray QuotedPrintable(const QByteArray& body)
{
    QByteArray out;
    qsizetype lineLength = 0;
    const auto put = [&](const QByteArray& piece) {
        // A soft line break ("=" at the end) keeps every line within 76.
        if (lineLength + piece.size() > 75) {
            out += "=\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (qsizetype i = 0; i < body.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(body.at(i));
        const bool lineEnd = i + 1 == body.size() || body.at(i + 1) == '\n';
        if (c == '\n') {
            out += '\n';
            lineLength = 0;
        } else if ((c >= 33 && c <= 126 && c != '=') || (c == ' ' && !lineEnd)) {
            put(QByteArray(1, static_cast<char>(c)));
        } else {
            put('=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0'));
        }
    }
    return out;
}

// The body behind its transfer encoding's name and the blank line.
QByteArray Body(const QByteArray& bytes)
{
    if (NeedsQuotedPrintable(bytes))
        return "quoted-printable\n\n" + QuotedPrintable(bytes);
    return "8bit\n\n" + bytes;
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
    if (notice.kind == NoticeKind::Test)
        return Clean(notice.incubator + ": TEST notice, not an alarm");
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

QByteArray HeaderField(const char* name, const QString& value, HeaderKind kind)
{
    const QString clean = Clean(value).simplified();
    const QByteArray start = QByteArray(name) + ':';
    bool fits = Ascii(clean);
    if (fits && kind == HeaderKind::Text) {
        // A word longer than a line can hold is carried in encoded words,
        // which may be broken anywhere.
        qsizetype first = start.size();
        for (const QString& word : clean.split(' ')) {
            fits = fits && first + 1 + word.size() <= kFoldAt;
            first = 0;
        }
    }
    if (fits || kind == HeaderKind::Structured)
        return FoldAtBlanks(start, clean.toUtf8());
    return EncodedWords(start, clean);
}

QByteArray ComposeAlarmMail(const AlarmNotice& notice, const MailEnvelope& envelope)
{
    QByteArray mail;
    mail += HeaderField("From", envelope.from, HeaderKind::Structured);
    mail += HeaderField("To", envelope.to.join(", "), HeaderKind::Structured);
    mail += "Date: " + MailDate(envelope.date) + '\n';
    mail += HeaderField("Message-ID", '<' + envelope.messageId + '>', HeaderKind::Structured);
    mail += HeaderField("Subject", "[Harvix] " + NoticeSummary(notice), HeaderKind::Text);
    mail += "Auto-Submitted: auto-generated\n";
    mail += "MIME-Version: 1.0\n";
    mail += "Content-Type: text/plain; charset=UTF-8\n";

    QString body;
    if (notice.kind == NoticeKind::Test)
        body += "This is a TEST of the alarm notices, not an alarm. It reached you the way\n"
                "an alarm of this incubator would.\n\n";
    body += "Incubator:    " + Clean(notice.incubator) + '\n';
    if (notice.kind == NoticeKind::Test) {
        body += "Asked for:    " + Clean(notice.text) + '\n';
        body += "Host:         " + Clean(notice.host) + '\n';
        body += "\n-- \nHarvix on " + Clean(notice.host) + '\n';
        return mail + "Content-Transfer-Encoding: " + Body(body.toUtf8());
    }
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
    if (!notice.acknowledgeLink.isEmpty() && notice.kind != NoticeKind::Cleared && notice.kind != NoticeKind::Acknowledged)
        body += "\nOr acknowledge it from this link (yours alone; once, within 24 hours):\n    " +
                Clean(notice.acknowledgeLink) + '\n';
    body += "\n-- \nHarvix on " + Clean(notice.host) + '\n';
    return mail + "Content-Transfer-Encoding: " + Body(body.toUtf8());
}
