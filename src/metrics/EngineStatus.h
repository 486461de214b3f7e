#pragma once
// What one incubator's status page and status.json say, read off the engine
// at the moment they are asked for: plain values, so that the document and
// the page are pure functions of them. Only EngineStatus.cpp reads the
// engine.
#include "AlarmKinds.h"
#include "Instant.h"

#include <QString>

#include <optional>
#include <vector>

class Acquisition;
class Clock;

struct StatusAlarm {
    AlarmKind kind = AlarmKind::Deviation;
    bool active = false;
    bool acknowledged = false;
    std::optional<Instant> since;           // when it was raised, while active
    std::optional<Instant> acknowledgedAt;  // while active and acknowledged
    QString by, reason;                     // of that acknowledgement; may be empty
};

struct StatusReading {
    Instant time;
    double temperature = 0;
    std::optional<double> setpoint;
};

// One sampled minute; a failed sample has no temperature (or no setpoint).
struct StatusMinute {
    Instant time;
    std::optional<double> temperature, setpoint;
};

struct EngineStatus {
    QString version;
    QString name;
    Instant now;
    QString portName;
    bool portOpen = false;
    bool loggingOn = false;
    QString logName;  // empty while not logging
    std::optional<StatusReading> reading;
    // No line for longer than the watchdog allows (or none yet since the opening).
    bool lineSilent = true;
    std::vector<StatusAlarm> alarms;    // one per kind, in kAlarmKinds' order
    std::vector<StatusMinute> minutes;  // the sampler's window, oldest first, empty slots left out
};

// The engine's part of the status at the clock's present moment (the
// engine's own clock: the watchdog counts on its steady time). Without an
// engine (the window before its interface window exists) the port is not
// open and there is nothing else to say. Name, version and port name are the
// front end's.
EngineStatus StatusOf(const Acquisition* engine, const Clock& clock);
