#pragma once
// The recorder's settings: from a configuration file (INI, read with
// QSettings) and the command line, which overrides the file.
//
//   [recorder]
//   port=ttyUSB0                          the serial port, a name under /dev or a path
//   log=/var/lib/harvix/incubator-3.hvx   the log; an existing one is appended to
//   name=incubator-3                      the incubator's name in the metrics
//   metrics=127.0.0.1:9464                serve GET /metrics there (none when absent)
//   web-config=/etc/harvix/web.yml        TLS and users for it (WebConfig.h)
//   events=/var/lib/harvix/incubator-3.events.log   the event journal
//   control=/run/harvix/incubator-3.sock  the control socket for harvix-ctl
//   seal-key=/var/lib/harvix/seal.key     the key that seals the log (LogSeal.h)
//   [web]
//   url=https://lab-pc.example:9466       where people reach the metrics address: alarm
//                                         mails then carry a link that acknowledges
//   [alarms]                              as the window's settings (AlarmSettingsStore.h)
//   [notify]                              who is told, as the window's (NotifySettings.h)
#include "Alarms.h"
#include "ChangeText.h"
#include "NotifySettings.h"

#include <QString>
#include <QStringList>

struct RecorderSettings {
    QString Port;
    QString Log;
    QString Name;     // default: the log file's base name
    QString Metrics;  // empty: no metrics endpoint
    QString WebConfig;  // empty: plain HTTP, no users
    QString WebUrl;     // [web] url: where people reach it; empty: mails carry no link
    QString Events;   // default: EventJournal::DefaultPath()
    QString Control;  // default: RecorderSocketPath(Name) (ControlSocketPath.h)
    QString SealKey;  // default: DefaultSealKeyPath() (SealKey.h)
    AlarmSettings Alarms;
    NotifySettings Notify;
    // Every received line and the watchdog's countdown on standard error too.
    bool Verbose = false;
};

struct RecorderCommandLine {
    enum class Outcome { Run, Help, Version, BadUsage };
    Outcome outcome = Outcome::BadUsage;
    RecorderSettings settings;
    // The help text, the version line, or the problems found, one a line.
    QString text;
    // Settings that were ignored (unknown keys and groups), one a line: the
    // recorder runs, and says so on standard error and in the journal.
    QStringList warnings;
};

// `arguments` without the program's name.
RecorderCommandLine ParseRecorderCommandLine(const QStringList& arguments);

// The settings the recorder runs with, file and options together, as the
// change trail compares them from one start to the next: the [recorder]
// keys (the control socket's path as it is taken when none is given), then
// the alarms' and the notify keys.
SettingValues RecorderSettingValues(const RecorderSettings& settings);
