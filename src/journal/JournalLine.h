#pragma once
// One line of the event journal:
//   <ISO 8601 local time with UTC offset> TAB <event word> TAB <text> LF
// for example
//   2026-12-17T02:13:05+01:00	alarm-raised	deviation: 34.10 °C, setpoint 37.00 °C, for 10 min
// For alarms the text begins with the alarm's kind and a colon. The writer's
// line and the reader's parse stand side by side here.
#include "AlarmKinds.h"
#include "Instant.h"
#include "JournalWords.h"

#include <QString>
#include <QStringView>

#include <optional>

struct JournalEvent {
    Instant time;
    QString word;  // one of JournalWord::All
    QString text;
};

// The line without its line feed. Tabs and line breaks in the text become
// blanks, so a line is always one event whatever a name or a message holds.
QString FormatJournalLine(const JournalEvent& event);
// The same for a local time of this system's zone.
QString JournalLine(TDateTime localTime, const QString& word, const QString& text);

// Nothing for a line of any other form, a time that does not exist, or a
// word the journal does not write. A CR before the line end is dropped.
std::optional<JournalEvent> ParseEventJournalLine(QStringView line);

// The text of an alarm event: "<kind>: <detail>".
QString AlarmEventText(AlarmKind kind, const QString& detail);
// alarm-raised, alarm-acknowledged, alarm-cleared.
bool IsAlarmEvent(const JournalEvent& event);
// The kind an alarm event's text starts with; none for other events.
std::optional<AlarmKind> AlarmKindOf(const JournalEvent& event);
