#pragma once
// Alarms that reach someone when an incubator drifts or its link dies.
//
// The deviation alarm is raised when the temperature has stayed above the
// high limit, below the low limit or further than the set distance from the
// setpoint for the set delay (so an opened door does not alarm); the
// communication alarm when no reading has arrived for the set time; the
// clock alarm when the computer's clock jumped (and, where the lab asks for
// it, while it is not synchronized). All
// latch: once raised an alarm stays active until someone acknowledges it,
// and it clears only when its condition is gone and it has been
// acknowledged, whichever comes last. Delays are measured on the steady
// clock; the moments shown are wall-clock times.
#include "AlarmKinds.h"
#include "DateTime.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

struct AlarmSettings {
    bool highOn = false;
    double high = 38.0;  // °C
    bool lowOn = false;
    double low = 36.0;  // °C
    bool deviationOn = true;
    double deviation = 1.0;  // °C from the setpoint
    int delayMinutes = 10;
    bool communicationOn = true;
    int communicationMinutes = 5;
    bool clockOn = true;
    // A clock the system does not keep synchronized raises the clock alarm
    // too, not only a notice: for labs that ask for it (many PCs and virtual
    // machines run without a time server, and an alarm that never ends
    // there teaches people to ignore alarms).
    bool clockSyncAlarm = false;
};

// One latching alarm.
class Alarm {
public:
    enum class Change { None, Raised, Acknowledged, Cleared };

    // The condition as it is at `steadyMs`; `delayMs` is how long it must
    // hold before the alarm is raised.
    Change Observe(bool condition, qint64 delayMs, qint64 steadyMs, TDateTime wall);
    // Acknowledged when it is active and was not yet; then Settle() clears it
    // if its condition is already gone.
    Change Acknowledge(TDateTime wall);
    Change Settle(TDateTime wall);
    // Turned off in the settings: forgotten, whatever its state.
    void Reset();

    bool Active() const { return active_; }
    bool Acknowledged() const { return acknowledged_; }
    // The steady time its present condition began.
    std::optional<qint64> ConditionSinceMs() const { return since_; }
    TDateTime ConditionGoneAt() const { return goneAt_; }
    // Wall times of the present raising and of its acknowledgement; 0 when
    // not raised (or not acknowledged).
    TDateTime RaisedAt() const { return raisedAt_; }
    TDateTime AcknowledgedAt() const { return acknowledgedAt_; }

private:
    std::optional<qint64> since_;  // steady time the condition began
    bool active_ = false;
    bool acknowledged_ = false;
    TDateTime goneAt_ = 0;
    TDateTime raisedAt_ = 0;
    TDateTime acknowledgedAt_ = 0;
};

// Who acknowledged the alarms and why, as the journal records it. The user is
// what the system says (the window's login, the peer of the recorder's
// control socket, "signal" for SIGUSR1), never what a client claims.
struct Acknowledger {
    QString user;
    QString reason;  // may be empty
};
// The longest reason taken, in UTF-16 code units as it reaches the journal.
inline constexpr qsizetype kMaxAcknowledgeReasonLength = 500;

// "acknowledged", "acknowledged by alice", "acknowledged by alice: door open".
QString AcknowledgedText(const Acknowledger& by);

// Both alarms over the readings of one incubator.
class AlarmMonitor {
public:
    struct Event {
        AlarmKind kind;
        Alarm::Change change;
        QString text;  // e.g. "deviation: 34.10 °C, setpoint 37.00 °C, for 10 min"
    };
    using EventSink = std::function<void(const Event&)>;

    void SetSettings(const AlarmSettings& settings);
    const AlarmSettings& Settings() const { return settings_; }
    void SetSink(EventSink sink) { sink_ = std::move(sink); }

    // A reading arrived (the setpoint when it read, else the last one).
    void Reading(double temperature, std::optional<double> setpoint, qint64 steadyMs, TDateTime wall);
    // Looks at both conditions now: called often (each sampler tick).
    void Check(qint64 steadyMs, TDateTime wall);
    // The steady time from which a Check() can raise an alarm with no
    // reading arriving in between (a delay running out, a reading overdue);
    // none when nothing is pending. Checks before it change nothing.
    std::optional<qint64> NextDueMs() const;
    // Acknowledges every active alarm that is not yet acknowledged.
    void AcknowledgeAll(TDateTime wall, const Acknowledger& by = {});
    // Acknowledges one alarm, when it is active and not yet acknowledged.
    void Acknowledge(AlarmKind kind, TDateTime wall, const Acknowledger& by);
    // Counts from now for the communication alarm, as if a reading had
    // arrived, unless it counts already: the link has been asked for.
    void StartWatching(qint64 steadyMs);
    // The clock's state at a sampler step: `fault` ("jumped from ... to ...",
    // "not synchronized") when the clock jumped since the last step or is
    // not synchronized, empty when it is sound. A jump holds for one step,
    // so its alarm stays until it is acknowledged.
    void ClockState(const QString& fault, qint64 steadyMs, TDateTime wall);

    const Alarm& Of(AlarmKind kind) const;
    // Who acknowledged the alarm's present raising; empty before anyone has.
    const Acknowledger& AcknowledgedBy(AlarmKind kind) const { return acknowledgedBy_[static_cast<int>(kind)]; }
    bool AnyActive() const;
    bool AnyUnacknowledged() const;
    // What the active alarms are, for banners and titles; empty when none.
    QString Summary() const;

private:
    Alarm& Mutable(AlarmKind kind) { return const_cast<Alarm&>(Of(kind)); }
    bool Deviates() const;
    void Emit(AlarmKind kind, Alarm::Change change);
    QString DescribeDeviation() const;
    QString DescribeCommunication(qint64 steadyMs) const;

    AlarmSettings settings_;
    EventSink sink_;
    Alarm deviation_, communication_, clock_;
    std::optional<double> temperature_, setpoint_;
    std::optional<qint64> lastReadingMs_;
    QString deviationText_, communicationText_, clockText_;
    Acknowledger acknowledger_;  // of the acknowledgement being told
    Acknowledger acknowledgedBy_[kAlarmKindCount];  // by AlarmKind
};
