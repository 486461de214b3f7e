#pragma once
// The engine at one moment, as plain values: what every reader of its status
// takes (the metrics, status.json and the status page, the control socket,
// the lab through those, the window), so that no two of them can tell it
// differently. Acquisition::Snapshot() takes it; nothing else reads the
// engine's state for a status.
#include "AlarmKinds.h"
#include "Instant.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// The one word for an incubator at a glance. Where several hold, the first
// of these wins: the port not open, an alarm nobody has acknowledged, alarms
// all acknowledged but still active, no reading, all well.
enum class EngineState { PortFailed, Alarm, Acknowledged, NoReading, Normal };
inline constexpr EngineState kEngineStates[] = {EngineState::Normal, EngineState::Alarm, EngineState::Acknowledged,
                                                EngineState::NoReading, EngineState::PortFailed};

// "port-failed", "alarm", "acknowledged", "no-reading", "normal": the names
// status.json, the harvix_state gauge and the control socket write.
QString EngineStateName(EngineState state);
std::optional<EngineState> EngineStateFromName(QStringView name);

// What a metrics endpoint counts.
struct EngineCounters {
    qint64 ReadingsTotal = 0;       // lines whose temperature read
    qint64 LinesRejectedTotal = 0;  // complete lines whose temperature did not, and overlong lines
    qint64 LogWritesTotal = 0;      // logged minutes written
    qint64 LogWriteErrorsTotal = 0; // logged minutes whose write failed
    bool operator==(const EngineCounters&) const = default;
};

struct AlarmSnapshot {
    AlarmKind kind = AlarmKind::Deviation;
    // Raised and not yet cleared.
    bool active = false;
    // The present raising has been acknowledged. An acknowledgement answers
    // one raising: it ends when the alarm clears, so an alarm that is not
    // active is never acknowledged.
    bool acknowledged = false;
    std::optional<Instant> since;           // when it was raised, while active
    std::optional<Instant> acknowledgedAt;  // while acknowledged
    QString by, reason;                     // of that acknowledgement; may be empty
};

// The last reading whose temperature read, with the last setpoint that read.
struct ReadingSnapshot {
    Instant time;
    double temperature = 0;
    std::optional<double> setpoint;
};

// One sampled minute; a failed sample has no temperature (or no setpoint).
struct MinuteSnapshot {
    Instant time;
    std::optional<double> temperature, setpoint;
};

struct EngineSnapshot {
    Instant now;
    bool portOpen = false;
    bool loggingOn = false;
    QString logName;  // the open log's; empty while not logging
    std::optional<ReadingSnapshot> reading;
    // No complete line for longer than the watchdog allows, or none yet since
    // the port was opened: the one meaning of "no reading" with a reading.
    bool lineSilent = true;
    // As the system last said (asked once a minute); true until it says otherwise.
    bool clockSynchronized = true;
    EngineCounters counts;
    std::vector<AlarmSnapshot> alarms;  // one per kind, in kAlarmKinds' order
    std::vector<MinuteSnapshot> minutes;  // the sampler's window, oldest first, empty slots left out
    // OverallState() of the rest, set when the snapshot is taken.
    EngineState state = EngineState::PortFailed;

    const AlarmSnapshot& Alarm(AlarmKind kind) const { return alarms.at(static_cast<size_t>(kind)); }
};

// The state the snapshot's other values give (see EngineState).
EngineState OverallState(const EngineSnapshot& snapshot);

// The program before it has an engine (the window before its interface
// window exists): the port not open, every alarm kind listed and quiet.
EngineSnapshot NoEngineSnapshot(Instant now);
