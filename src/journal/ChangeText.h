#pragma once
// The texts of the change trail's journal lines, written here once:
//   setting-changed   alarms/high: off -> 38.5 by alice
//   settings          recorder/port: ttyUSB0; recorder/log: /var/lib/harvix/i3.hvx; ... by harvix
//   program-started   harvix-recorder 1.4.0 by harvix
//   program-stopped   harvix-recorder 1.4.0 by harvix: signal SIGTERM
// The user is always the login the kernel knows the process by
// (ThisUserName), never a name someone typed. Values come from outside
// (addresses, paths, names): the journal's line makes every control
// character a blank (JournalLine.h), so none of them can start a line.
#include <QString>

#include <vector>

// One setting as its settings file names it ("alarms/high") and its value
// as the file holds it ("38.5", "off").
struct SettingValue {
    QString key;
    QString value;
    bool operator==(const SettingValue&) const = default;
};
using SettingValues = std::vector<SettingValue>;

struct SettingChange {
    QString key;
    QString before;
    QString after;
    bool operator==(const SettingChange&) const = default;
};

// The settings whose values differ, in the order of `after` and then the
// keys that only `before` has; a key only one side has counts as empty on
// the other.
std::vector<SettingChange> SettingDifferences(const SettingValues& before, const SettingValues& after);

QString SettingChangedText(const SettingChange& change, const QString& login);
QString SettingsText(const SettingValues& values, const QString& login);
QString ProgramStartedText(const QString& program, const QString& version, const QString& login);
// `reason`: "signal SIGTERM", "exit", "exit status 1", "error: ..."
QString ProgramStoppedText(const QString& program, const QString& version, const QString& login,
                           const QString& reason);
// Whether the word is one of the change trail's.
bool IsChangeWord(const QString& word);
