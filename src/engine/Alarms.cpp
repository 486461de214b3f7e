/*
 * Implements the latching Alarm and AlarmMonitor, which feeds three alarms their conditions and
 * turns each change into an event for its sink. Reading and Check drive the deviation and
 * communication alarms, ClockState the clock alarm, Acknowledge the acknowledgements; each passes
 * the Alarm's Change to Emit, which drops None. The words of a raising are built when it is raised
 * and kept, so later events and Summary repeat that moment's figures. NextDueMs tells a caller
 * when a Check could next raise something without a reading.
 */
#include "Alarms.h"

#include "JournalLine.h"

#include <algorithm>
#include <cmath>

namespace {

// Two decimals: 34.1 gives "34.10 °C".
QString Degrees(double value) { return QString::number(value, 'f', 2) + QStringLiteral(" °C"); }

}  // namespace

Alarm::Change Alarm::Observe(bool condition, qint64 delayMs, qint64 steadyMs, TDateTime wall)
{
    if (condition) {
        // The delay counts from the first true observation; e.g. delay 600000 and condition true
        // from 1000: raised at the first Observe at or after 601000.
        if (!since_)
            since_ = steadyMs;
        if (!active_ && steadyMs - *since_ >= delayMs) {
            active_ = true;
            // A new raising needs a new acknowledgement, whatever happened to the last one.
            acknowledged_ = false;
            raisedAt_ = wall;
            acknowledgedAt_ = 0;
            return Change::Raised;
        }
        return Change::None;
    }
    if (!since_)
        return Change::None;
    // A condition that ends before its delay runs out was never active: Settle returns None and
    // the next true observation starts the count afresh.
    since_.reset();
    if (active_)
        goneAt_ = wall;
    // An active alarm that is not yet acknowledged stays active here; it clears later through
    // Acknowledge's Settle.
    return Settle(wall);
}

Alarm::Change Alarm::Acknowledge(TDateTime wall)
{
    // Repeated or needless acknowledgements return None, so Emit tells nothing.
    if (!active_ || acknowledged_)
        return Change::None;
    acknowledged_ = true;
    acknowledgedAt_ = wall;
    return Change::Acknowledged;
}

Alarm::Change Alarm::Settle(TDateTime)
{
    if (active_ && acknowledged_ && !since_) {
        active_ = false;
        return Change::Cleared;
    }
    return Change::None;
}

void Alarm::Reset() { *this = Alarm{}; }

// Turning an alarm off forgets it without an event, even an active unacknowledged one; turning it
// on again starts from nothing.
void AlarmMonitor::SetSettings(const AlarmSettings& settings)
{
    settings_ = settings;
    const bool deviationOn = settings.highOn || settings.lowOn || settings.deviationOn;
    if (!deviationOn)
        deviation_.Reset();
    if (!settings.communicationOn)
        communication_.Reset();
    if (!settings.clockOn)
        clock_.Reset();
}

const Alarm& AlarmMonitor::Of(AlarmKind kind) const
{
    switch (kind) {
    case AlarmKind::Deviation: return deviation_;
    case AlarmKind::Communication: return communication_;
    case AlarmKind::Clock: return clock_;
    }
    // Only reached for a value outside the three kinds.
    return clock_;
}

bool AlarmMonitor::AnyActive() const
{
    for (const AlarmKind kind : kAlarmKinds)
        if (Of(kind).Active())
            return true;
    return false;
}

void AlarmMonitor::ClockState(const QString& fault, qint64 steadyMs, TDateTime wall)
{
    if (!settings_.clockOn)
        return;
    // A zero delay raises on the first faulty step; a jump's condition ends on the next step but
    // the alarm latches until acknowledged.
    const Alarm::Change c = clock_.Observe(!fault.isEmpty(), 0, steadyMs, wall);
    if (c == Alarm::Change::Raised)
        clockText_ = AlarmEventText(AlarmKind::Clock, fault);
    Emit(AlarmKind::Clock, c);
}

void AlarmMonitor::StartWatching(qint64 steadyMs)
{
    // Once readings or an earlier call have set the time, calling again does not push the
    // communication deadline back.
    if (!lastReadingMs_)
        lastReadingMs_ = steadyMs;
}

void AlarmMonitor::Reading(double temperature, std::optional<double> setpoint, qint64 steadyMs,
                           TDateTime wall)
{
    temperature_ = temperature;
    // A reading without a setpoint keeps the last one, so the distance-from-setpoint test goes on
    // working.
    if (setpoint)
        setpoint_ = setpoint;
    lastReadingMs_ = steadyMs;
    Check(steadyMs, wall);
}

bool AlarmMonitor::Deviates() const
{
    if (!temperature_)
        return false;
    const double t = *temperature_;
    // Strict comparisons: with setpoint 37.0 and deviation 1.0, 35.9 deviates (1.1 > 1.0) but 36.0
    // does not; the setpoint test needs a setpoint to have been read.
    return (settings_.highOn && t > settings_.high) || (settings_.lowOn && t < settings_.low) ||
           (settings_.deviationOn && setpoint_ && std::fabs(t - *setpoint_) > settings_.deviation);
}

QString AlarmMonitor::DescribeDeviation() const
{
    // Only called once Deviates() is true, so a temperature exists.
    QString text = Degrees(*temperature_);
    if (setpoint_)
        text += ", setpoint " + Degrees(*setpoint_);
    if (settings_.highOn && *temperature_ > settings_.high)
        text += ", above the high limit " + Degrees(settings_.high);
    if (settings_.lowOn && *temperature_ < settings_.low)
        text += ", below the low limit " + Degrees(settings_.low);
    return AlarmEventText(AlarmKind::Deviation, text + QString(", for %1 min").arg(settings_.delayMinutes));
}

QString AlarmMonitor::DescribeCommunication(qint64 steadyMs) const
{
    // Whole minutes, rounded down: 5.9 minutes silent reads "5 min".
    const qint64 silentMin = lastReadingMs_ ? (steadyMs - *lastReadingMs_) / 60000 : 0;
    return AlarmEventText(AlarmKind::Communication, QString("no reading for %1 min").arg(silentMin));
}

void AlarmMonitor::Check(qint64 steadyMs, TDateTime wall)
{
    const bool deviationOn = settings_.highOn || settings_.lowOn || settings_.deviationOn;
    if (deviationOn) {
        // Minutes are widened to qint64 before multiplying by 60000.
        const Alarm::Change c = deviation_.Observe(Deviates(), qint64{settings_.delayMinutes} * 60000, steadyMs, wall);
        if (c == Alarm::Change::Raised)
            deviationText_ = DescribeDeviation();
        Emit(AlarmKind::Deviation, c);
    }
    // No communication alarm before the first reading or StartWatching, since there is nothing to
    // count from.
    if (settings_.communicationOn && lastReadingMs_) {
        const qint64 limit = qint64{settings_.communicationMinutes} * 60000;
        // The limit is in the condition itself, so a zero delay: last reading at 0, limit 5 min, a
        // Check at 300000 raises it.
        const Alarm::Change c = communication_.Observe(steadyMs - *lastReadingMs_ >= limit, 0, steadyMs, wall);
        if (c == Alarm::Change::Raised)
            communicationText_ = DescribeCommunication(steadyMs);
        Emit(AlarmKind::Communication, c);
    }
}

std::optional<qint64> AlarmMonitor::NextDueMs() const
{
    std::optional<qint64> due;
    const auto atOrBefore = [&due](qint64 ms) { due = due ? std::min(*due, ms) : ms; };
    const bool deviationOn = settings_.highOn || settings_.lowOn || settings_.deviationOn;
    if (deviationOn && !deviation_.Active()) {
        if (const auto since = deviation_.ConditionSinceMs())
            atOrBefore(*since + qint64{settings_.delayMinutes} * 60000);
    }
    if (settings_.communicationOn && lastReadingMs_ && !communication_.Active()) {
        const auto since = communication_.ConditionSinceMs();
        // Without a pending condition, due at the last reading plus the limit: last reading
        // 120000, 5 min, due 420000.
        atOrBefore(since ? *since : *lastReadingMs_ + qint64{settings_.communicationMinutes} * 60000);
    }
    return due;
}

void AlarmMonitor::AcknowledgeAll(TDateTime wall, const Acknowledger& by)
{
    for (const AlarmKind kind : kAlarmKinds)
        Acknowledge(kind, wall, by);
}

void AlarmMonitor::Acknowledge(AlarmKind kind, TDateTime wall, const Acknowledger& by)
{
    // Set before Emit so the Acknowledged text names this acknowledger.
    acknowledger_ = by;
    Alarm& alarm = Mutable(kind);
    const Alarm::Change change = alarm.Acknowledge(wall);
    // Only a real acknowledgement is recorded, so a repeated one does not overwrite who
    // acknowledged.
    if (change == Alarm::Change::Acknowledged)
        acknowledgedBy_[static_cast<int>(kind)] = by;
    Emit(kind, change);
    // Acknowledged is emitted before Cleared; an alarm whose condition is already gone clears at
    // once.
    Emit(kind, alarm.Settle(wall));
}

bool AlarmMonitor::AnyUnacknowledged() const
{
    for (const AlarmKind kind : kAlarmKinds)
        if (Of(kind).Active() && !Of(kind).Acknowledged())
            return true;
    return false;
}

QString AlarmMonitor::Summary() const
{
    QStringList parts;
    if (deviation_.Active())
        parts << deviationText_;
    if (communication_.Active())
        parts << communicationText_;
    if (clock_.Active())
        parts << clockText_;
    // E.g. two active alarms give their raising texts joined as "deviation: ...; communication:
    // ...".
    return parts.join("; ");
}

QString AcknowledgedText(const Acknowledger& by)
{
    QString text = "acknowledged";
    if (!by.user.isEmpty())
        text += " by " + by.user;
    // A reason without a user gives "acknowledged: door open".
    if (!by.reason.isEmpty())
        text += ": " + by.reason;
    return text;
}

void AlarmMonitor::Emit(AlarmKind kind, Alarm::Change change)
{
    // With no sink set the changes are still made, only not told.
    if (change == Alarm::Change::None || !sink_)
        return;
    QString text;
    switch (change) {
    case Alarm::Change::Raised:
        text = kind == AlarmKind::Deviation       ? deviationText_
               : kind == AlarmKind::Communication ? communicationText_
                                                  : clockText_;
        break;
    case Alarm::Change::Acknowledged:
        text = AlarmEventText(kind, AcknowledgedText(acknowledger_));
        break;
    case Alarm::Change::Cleared:
        text = AlarmEventText(kind, kind == AlarmKind::Deviation && temperature_ ? "cleared, " + Degrees(*temperature_)
                                    : kind == AlarmKind::Clock                   ? QString("cleared, the clock is sound")
                                                                                 : QString("cleared, readings arriving"));
        break;
    case Alarm::Change::None:
        return;
    }
    sink_({kind, change, text});
}
