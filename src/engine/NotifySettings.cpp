/*
 * Reads, checks and writes the alarm notification settings in the settings store's notify group.
 * One table of specs drives all three. Each entry pairs a key with an apply function that parses
 * and checks a text into NotifySettings, returning a problem message or nothing, and with a text
 * function that gives the value back as text. ReadNotifySettings applies each key present and
 * collects the problems, WriteNotifySettings writes every key, and UnknownNotifySettingKeys lists
 * the group's keys that the table lacks.
 */
#include "NotifySettings.h"

#include <QSysInfo>

namespace {

const QString kGroup = "notify";

QString ApplyAddresses(const QString& name, const QString& text, QStringList& out)
{
    // The list is built apart and assigned only when every address passes, so a bad list leaves
    // the old setting untouched.
    QStringList addresses;
    // Empty parts are skipped, so an empty text or ",," gives an empty list.
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        const QString address = part.trimmed();
        if (!IsMailAddress(address))
            return QString("%1: '%2' is not a mail address").arg(name, address);
        addresses << address;
    }
    out = addresses;
    return {};
}

QString ApplyMinutes(const QString& name, const QString& text, int& out)
{
    const QString t = text.trimmed();
    // "off", in any case, stands for 0, which MinutesText turns back into "off".
    if (t.compare("off", Qt::CaseInsensitive) == 0) {
        out = 0;
        return {};
    }
    bool ok = false;
    const int v = t.toInt(&ok);
    // The upper bound 10080 is 7 × 24 × 60, the minutes of one week; a rejected text leaves the
    // setting unchanged.
    if (!ok || v < 1 || v > 10080)
        return QString("%1: '%2' is not a number of minutes from 1 to 10080, or off").arg(name, text);
    out = v;
    return {};
}

QString MinutesText(int minutes) { return minutes > 0 ? QString::number(minutes) : QString("off"); }

// A program to start: an absolute path, nothing a shell would read.
QString ApplyProgram(const QString& name, const QString& text, QString& out)
{
    const QString t = text.trimmed();
    // An empty text passes and clears the setting; any other text must start with '/'.
    if (!t.isEmpty() && !t.startsWith('/'))
        return QString("%1: '%2' is not an absolute path to a program").arg(name, text);
    out = t;
    return {};
}

// Each apply lambda writes one member of NotifySettings, and each text lambda renders that member
// in a form the same apply accepts, so written settings read back the same: a list is joined with
// ',' and split on it again, and 0 minutes is written as "off".
const NotifySettingSpec kSpecs[] = {
    {"mail-to", "mail-to", "ADDR[,ADDR]", "mail every alarm change to these addresses",
     [](const QString& n, const QString& t, NotifySettings& s) { return ApplyAddresses(n, t, s.mailTo); },
     [](const NotifySettings& s) { return s.mailTo.join(','); }},
    {"escalate-to", "escalate-to", "ADDR[,ADDR]", "also mail these when an alarm stays unacknowledged",
     [](const QString& n, const QString& t, NotifySettings& s) { return ApplyAddresses(n, t, s.escalateTo); },
     [](const NotifySettings& s) { return s.escalateTo.join(','); }},
    {"escalate-after", "escalate-after", "MIN|off", "minutes unacknowledged before escalating (default 15)",
     [](const QString& n, const QString& t, NotifySettings& s) { return ApplyMinutes(n, t, s.escalateAfterMinutes); },
     [](const NotifySettings& s) { return MinutesText(s.escalateAfterMinutes); }},
    {"remind-every", "remind-every", "MIN|off", "remind everyone told this often until acknowledged (default 60)",
     [](const QString& n, const QString& t, NotifySettings& s) { return ApplyMinutes(n, t, s.remindEveryMinutes); },
     [](const NotifySettings& s) { return MinutesText(s.remindEveryMinutes); }},
    {"command", "alarm-command", "PROGRAM", "run this program at every alarm change (the alarm in HARVIX_* variables)",
     [](const QString& n, const QString& t, NotifySettings& s) { return ApplyProgram(n, t, s.command); },
     [](const NotifySettings& s) { return s.command; }},
    {"sendmail", "sendmail", "PATH", "the mail submission program (default /usr/sbin/sendmail)",
     [](const QString& n, const QString& t, NotifySettings& s) {
         const QString problem = ApplyProgram(n, t, s.sendmail);
         // An emptied sendmail setting falls back to the default of a fresh NotifySettings rather
         // than staying empty.
         if (problem.isEmpty() && s.sendmail.isEmpty())
             s.sendmail = NotifySettings{}.sendmail;
         return problem;
     },
     [](const NotifySettings& s) { return s.sendmail; }},
    {"mail-from", "mail-from", "ADDR", "the sender of the mails (default harvix@ and the host's name)",
     [](const QString& n, const QString& t, NotifySettings& s) {
         const QString address = t.trimmed();
         // An empty sender is accepted; Sender() then builds one from the host name.
         if (!address.isEmpty() && !IsMailAddress(address))
             return QString("%1: '%2' is not a mail address").arg(n, t);
         s.mailFrom = address;
         return QString();
     },
     [](const NotifySettings& s) { return s.mailFrom; }},
    {"reason-required", "", "", "",
     [](const QString& n, const QString& t, NotifySettings& s) {
         const QString v = t.trimmed().toLower();
         // Only true or false are accepted, in any case and with blanks trimmed.
         if (v != "true" && v != "false")
             return QString("%1: '%2' is not true or false").arg(n, t);
         s.reasonRequired = v == "true";
         return QString();
     },
     [](const NotifySettings& s) { return QString(s.reasonRequired ? "true" : "false"); }},
};

}  // namespace

std::span<const NotifySettingSpec> NotifySettingSpecs() { return kSpecs; }

QString NotifySettings::Sender() const
{
    // A configured sender always wins over the one built from the host name.
    if (!mailFrom.isEmpty())
        return mailFrom;
    QString host = QSysInfo::machineHostName();
    // A host name that would not make a valid address, such as one with a space or a trailing dot,
    // is replaced by localhost.
    if (host.isEmpty() || !IsMailAddress("harvix@" + host))
        host = "localhost";
    return "harvix@" + host;
}

bool IsMailAddress(const QString& address)
{
    // The last '@' separates the local part from the domain; it may be neither the first nor the
    // last character, and an address longer than 254 characters is refused.
    const qsizetype at = address.lastIndexOf('@');
    if (at <= 0 || at == address.size() - 1 || address.size() > 254)
        return false;
    for (const QChar c : address) {
        // Control characters, the space, anything outside ASCII and the listed punctuation are all
        // refused.
        const char16_t u = c.unicode();
        if (u <= 0x20 || u >= 0x7f || u == '<' || u == '>' || u == ',' || u == '"' || u == '(' || u == ')' ||
            u == ';' || u == '\\' || u == '[' || u == ']')
            return false;
    }
    const QString domain = address.mid(at + 1);
    // Empty labels in the domain (a leading, trailing or doubled dot) are refused, as is a '-' at
    // the start of the whole address.
    return !domain.startsWith('.') && !domain.endsWith('.') && !domain.contains("..") && !domain.contains('@') &&
           !address.startsWith('-');
}

QStringList ReadNotifySettings(QSettings& store, NotifySettings& settings)
{
    QStringList problems;
    store.beginGroup(kGroup);
    for (const NotifySettingSpec& entry : kSpecs) {
        // A key missing from the store leaves its setting at its current value.
        if (!store.contains(entry.key))
            continue;
        const QVariant value = store.value(entry.key);
        // QSettings reads a value with commas as a list.
        const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
        // A rejected value is reported under its full key, for example "notify/mail-to", and
        // leaves its setting as it was; the other keys still apply.
        if (const QString problem = entry.apply(kGroup + '/' + entry.key, text, settings); !problem.isEmpty())
            problems << problem;
    }
    store.endGroup();
    return problems;
}

void WriteNotifySettings(QSettings& store, const NotifySettings& settings)
{
    store.beginGroup(kGroup);
    // Every key is written, defaults included, and sync() pushes them to storage at once.
    for (const NotifySettingSpec& entry : kSpecs)
        store.setValue(entry.key, entry.text(settings));
    store.endGroup();
    store.sync();
}

QStringList UnknownNotifySettingKeys(QSettings& store)
{
    QStringList unknown;
    store.beginGroup(kGroup);
    for (const QString& key : store.childKeys()) {
        bool known = false;
        for (const NotifySettingSpec& entry : kSpecs)
            known = known || entry.key == key;
        if (!known)
            unknown << kGroup + '/' + key;
    }
    store.endGroup();
    return unknown;
}
