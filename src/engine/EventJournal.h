#pragma once
// The event journal: what happened to the link, the logging and the alarms,
// one line per event, appended to a file and flushed at once, so that it
// outlives the program:
//   <ISO 8601 local time with UTC offset> TAB <event word> TAB <text> LF
// for example
//   2026-12-17T02:13:05+01:00	alarm-raised	deviation: 34.10 °C, setpoint 37.00 °C, for 10 min
#include "DateTime.h"

#include <QString>

namespace JournalWord {
inline const QString PortOpened = "port-opened";
inline const QString PortFailed = "port-failed";
inline const QString LinkLost = "link-lost";
inline const QString LinkBack = "link-back";
inline const QString LoggingStarted = "logging-started";
inline const QString LoggingStopped = "logging-stopped";
inline const QString AlarmRaised = "alarm-raised";
inline const QString AlarmAcknowledged = "alarm-acknowledged";
inline const QString AlarmCleared = "alarm-cleared";
// A log mended when a session started on it: a partial record cut off
// and kept aside, or a record whose write a crash cut short completed.
inline const QString LogRepaired = "log-repaired";
// An error the program reported to the user (a log that could not be
// written, ...), every one, repeats included.
inline const QString Error = "error";
// Every word the journal writes.
inline const QString All[] = {PortOpened,   PortFailed,  LinkLost,          LinkBack,     LoggingStarted,
                              LoggingStopped, AlarmRaised, AlarmAcknowledged, AlarmCleared, LogRepaired,
                              Error};
}  // namespace JournalWord

// One line, without its line feed. Tabs and line breaks in the text become
// blanks, so a line is always one event.
QString JournalLine(TDateTime localTime, const QString& word, const QString& text);

class EventJournal {
public:
    // $XDG_STATE_HOME/harvix/events.log, ~/.local/state/harvix/events.log
    // when XDG_STATE_HOME is unset or not absolute.
    static QString DefaultPath();

    explicit EventJournal(QString path) : path_(std::move(path)) {}
    const QString& Path() const { return path_; }

    // Appends one event (the folder is made when missing). False, with
    // LastError() set, when it could not be written; the program goes on.
    bool Write(TDateTime localTime, const QString& word, const QString& text);
    const QString& LastError() const { return lastError_; }

private:
    QString path_;
    QString lastError_;
};
