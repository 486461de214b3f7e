#pragma once
// An alarm notice as a plain-text mail (RFC 5322, UTF-8) and as the one line
// that names it, for the subject, a pager or a chat message. What came from
// outside (an incubator's name, a reason, a reading) never reaches a header
// with a line break: header values are cleaned and encoded here, once.
#include "AlarmNotifier.h"
#include "Instant.h"

#include <QByteArray>
#include <QString>

// "incubator-3: deviation alarm raised (34.10 °C, setpoint 37.00 °C)".
QString NoticeSummary(const AlarmNotice& notice);

struct MailEnvelope {
    QString from;
    QStringList to;
    Instant date;
    QString messageId;  // without the angle brackets
};

// The whole message, LF line ends, as sendmail reads it. The body is 8-bit
// text, or quoted-printable when a line of it would pass 998 octets.
QByteArray ComposeAlarmMail(const AlarmNotice& notice, const MailEnvelope& envelope);

enum class HeaderKind {
    Structured,  // addresses, an id: folded at its blanks only
    Text,        // the subject: may be carried in RFC 2047 encoded words
};

// One header field made safe, its line end included: control characters (CR
// and LF among them) become blanks, and the line is folded before a blank
// wherever it would pass 78 characters, so that a name of a thousand
// characters never makes a line a mail server refuses. Text with anything
// outside ASCII, or with a word too long for a line, goes in encoded words.
QByteArray HeaderField(const char* name, const QString& value, HeaderKind kind);
