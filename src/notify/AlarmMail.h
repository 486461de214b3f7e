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

// The whole message, LF line ends, as sendmail reads it.
QByteArray ComposeAlarmMail(const AlarmNotice& notice, const MailEnvelope& envelope);

// A header field's value made safe: control characters (CR and LF among
// them) become blanks; with anything outside ASCII, RFC 2047 encoded words.
QByteArray HeaderValue(const QString& value);
