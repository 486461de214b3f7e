#pragma once
// One line of the event journal:
//   <ISO 8601 local time with UTC offset> TAB <event word> TAB <text> TAB <chain> LF
// for example
//   2026-12-17T02:13:05+01:00	alarm-raised	deviation: 34.10 °C, setpoint 37.00 °C, for 10 min	0e81536d6b5c6e02
// (a journal's first line). For alarms the text begins with the alarm's kind
// and a colon. The chain field ties the line to the one before it
// (JournalChain.h); lines of earlier versions end after the text. The
// writer's line and the reader's parse stand side by side here.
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
    QString chain;  // 16 hex digits; empty for a line without the field
};

// The line without its line feed, ending in the chain field when the event
// has one. Control characters in the text (tabs, line breaks, the escape
// that starts a terminal's sequence) become blanks, so a line is always one
// event whatever a name or a child's message holds, and `hvx events` prints
// nothing that a terminal would act on.
QString FormatJournalLine(const JournalEvent& event);
// The line without its chain field, for a local time of this system's zone:
// what the chain's field is computed over.
QString JournalLine(TDateTime localTime, const QString& word, const QString& text);

// Lines with and without the chain field. Nothing for a line of any other
// form, a time that does not exist, or a word the journal does not write. A
// CR before the line end is dropped.
std::optional<JournalEvent> ParseEventJournalLine(QStringView line);

// The text of an alarm event: "<kind>: <detail>".
QString AlarmEventText(AlarmKind kind, const QString& detail);
// alarm-raised, alarm-acknowledged, alarm-cleared.
bool IsAlarmEvent(const JournalEvent& event);
// The kind an alarm event's text starts with; none for other events.
std::optional<AlarmKind> AlarmKindOf(const JournalEvent& event);
