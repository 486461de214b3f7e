#pragma once
// Who is told of an alarm, and how: the [notify] group of a settings file
// and the recorder's options, each key written down once.
//   mail-to=a@lab.example,b@lab.example   told of every alarm change
//   escalate-to=head@lab.example          told too when an alarm stays unacknowledged
//   escalate-after=15                     minutes before escalating (off: never)
//   remind-every=60                       minutes between reminders until acknowledged (off: none)
//   command=/usr/local/bin/lab-pager      run at every change, the alarm in its environment
//   sendmail=/usr/sbin/sendmail           the system's mail submission program
//   mail-from=harvix@host                 the sender
//   reason-required=false                 the window's acknowledgement needs a reason
#include <QSettings>
#include <QString>
#include <QStringList>

#include <span>

struct NotifySettings {
    QStringList mailTo;
    QStringList escalateTo;
    int escalateAfterMinutes = 15;  // 0: never
    int remindEveryMinutes = 60;    // 0: no reminders
    QString command;
    QString sendmail = "/usr/sbin/sendmail";
    QString mailFrom;  // empty: harvix@ and the host's name
    bool reasonRequired = false;

    bool AnyOutput() const { return !mailTo.isEmpty() || !escalateTo.isEmpty() || !command.isEmpty(); }
    // The sender as it goes out.
    QString Sender() const;
};

struct NotifySettingSpec {
    QString key;          // in [notify]: "mail-to"
    QString option;       // on the recorder's command line (empty: none)
    QString valueName;    // for --help
    QString description;  // for --help
    // Reads `text` into the settings: the problem, named after `name`, or empty.
    QString (*apply)(const QString& name, const QString& text, NotifySettings& settings) = nullptr;
    // The value as a settings file holds it.
    QString (*text)(const NotifySettings& settings) = nullptr;
};

std::span<const NotifySettingSpec> NotifySettingSpecs();

// An address as mail takes it: local@domain, printable ASCII without blanks,
// quotes, angle brackets, commas or line breaks.
bool IsMailAddress(const QString& address);

// Reads the [notify] group; the problems, one each ("notify/mail-to:
// 'bob' is not a mail address"), empty when none.
QStringList ReadNotifySettings(QSettings& store, NotifySettings& settings);
void WriteNotifySettings(QSettings& store, const NotifySettings& settings);
// Keys of the group that no setting has.
QStringList UnknownNotifySettingKeys(QSettings& store);
