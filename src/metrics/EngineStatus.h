#pragma once
// What one incubator's status page and status.json say: the engine's
// snapshot with what the front end adds (its name, its version, the port as
// it names it), so that the document and the page are pure functions of
// plain values.
#include "EngineSnapshot.h"

#include <QString>

class Acquisition;
class Clock;

using StatusAlarm = AlarmSnapshot;
using StatusReading = ReadingSnapshot;
using StatusMinute = MinuteSnapshot;

struct EngineStatus : EngineSnapshot {
    QString version;
    QString name;
    QString portName;
    // The page links to /acknowledge: a signed-in user may acknowledge there.
    bool offerAcknowledge = false;
};

// The engine's snapshot, or without an engine (the window before its
// interface window exists) the port not open at the clock's present moment.
EngineStatus StatusOf(const Acquisition* engine, const Clock& clock);
