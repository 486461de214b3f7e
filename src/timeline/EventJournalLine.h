#pragma once
// One line of the event journal: "<time><TAB><word><TAB><text>", the time in
// ISO 8601 local time with its UTC offset ("2026-12-17T02:13:05+01:00").
// For alarms the text begins with the alarm's kind and a colon
// ("deviation: 34.10 °C, setpoint 37.00 °C, for 10 min").
#include "LocalTimeMapper.h"

#include <QString>
#include <QStringView>
#include <optional>

struct JournalEvent {
    Instant time;
    QString word;  // one of the journal's event words
    QString text;
};

// Nothing for a line of any other form, a time that does not exist, or a
// word the journal does not write. A CR before the line end is dropped.
std::optional<JournalEvent> ParseEventJournalLine(QStringView line);

// alarm-raised, alarm-acknowledged, alarm-cleared.
bool IsAlarmEvent(const JournalEvent& event);
// "deviation" or "communication" for an alarm whose text starts with it and a
// colon; empty otherwise.
QString AlarmKind(const JournalEvent& event);
