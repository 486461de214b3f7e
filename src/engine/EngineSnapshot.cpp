/*
 * Builds the engine's status snapshot and names its overall state. Acquisition::Snapshot copies
 * the live acquisition state into plain values, turning stored local times into instants and
 * failed samples into empty values. It then derives the overall state from that copy with
 * OverallState, as NoEngineSnapshot does for the program before it has an engine. The state names
 * come from one table read in both directions, so a name written and read back gives the same
 * state.
 */
#include "EngineSnapshot.h"

#include "Acquisition.h"
#include "StoredNumber.h"

#include <algorithm>

namespace {

// One table serves both directions; a state missing from it makes EngineStateName return a null
// QString and EngineStateFromName return nothing.
constexpr std::pair<EngineState, const char*> kStateNames[] = {{EngineState::PortFailed, "port-failed"},
                                                               {EngineState::Alarm, "alarm"},
                                                               {EngineState::Acknowledged, "acknowledged"},
                                                               {EngineState::NoReading, "no-reading"},
                                                               {EngineState::Normal, "normal"}};

// A stored time of 0 means never set, so it gives no instant at all rather than the instant of
// time zero.
std::optional<Instant> InstantIfSet(TDateTime time)
{
    return time != 0 ? std::optional(InstantOfLocalTime(time)) : std::nullopt;
}

// The failed-sample marker becomes an empty value, so a reader never takes it for a temperature or
// a setpoint.
std::optional<double> UnlessFailed(double value)
{
    return value == kFailedSample ? std::nullopt : std::optional(value);
}

}  // namespace

QString EngineStateName(EngineState state)
{
    for (const auto& [s, name] : kStateNames)
        if (s == state)
            return QString::fromLatin1(name);
    return {};
}

// Names match exactly, case included; an unknown name gives nothing.
std::optional<EngineState> EngineStateFromName(QStringView name)
{
    for (const auto& [state, text] : kStateNames)
        if (name == QLatin1String(text))
            return state;
    return std::nullopt;
}

// Checks run in EngineState's priority order: a closed port gives PortFailed even while alarms are
// active, and one unacknowledged active alarm gives Alarm even when other active alarms are
// acknowledged.
EngineState OverallState(const EngineSnapshot& s)
{
    if (!s.portOpen)
        return EngineState::PortFailed;
    const auto& alarms = s.alarms;
    if (std::any_of(alarms.begin(), alarms.end(), [](const AlarmSnapshot& a) { return a.active && !a.acknowledged; }))
        return EngineState::Alarm;
    if (std::any_of(alarms.begin(), alarms.end(), [](const AlarmSnapshot& a) { return a.active; }))
        return EngineState::Acknowledged;
    // A reading that exists but whose line has gone silent still counts as no reading.
    if (!s.reading || s.lineSilent)
        return EngineState::NoReading;
    return EngineState::Normal;
}

EngineSnapshot NoEngineSnapshot(Instant now)
{
    // portOpen keeps its default false, so OverallState below always yields PortFailed here.
    EngineSnapshot s;
    s.now = now;
    // Every kind is listed all the same, so that a client finds the same shape.
    for (const AlarmKind kind : kAlarmKinds) {
        AlarmSnapshot alarm;
        alarm.kind = kind;
        s.alarms.push_back(alarm);
    }
    s.state = OverallState(s);
    return s;
}

EngineSnapshot Acquisition::Snapshot() const
{
    EngineSnapshot s;
    s.now = InstantOfLocalTime(clock_.Now());
    s.portOpen = PortIsOpen();
    s.loggingOn = state_.Session.LoggingOn;
    if (s.loggingOn)
        s.logName = state_.Session.LogFileName;
    // A reading needs both a set time and a temperature; the setpoint may be absent.
    if (state_.LastReadingTime != 0 && state_.LastTemperature)
        s.reading = ReadingSnapshot{InstantOfLocalTime(state_.LastReadingTime), *state_.LastTemperature,
                                    state_.LastSetpoint};
    s.lineSilent = state_.Link.LineSilent(clock_.SteadyMs());
    s.clockSynchronized = ClockSynchronized();
    s.counts = state_.Counts;

    for (const AlarmKind kind : kAlarmKinds) {
        const ::Alarm& alarm = state_.Alarms.Of(kind);
        AlarmSnapshot a;
        a.kind = kind;
        a.active = alarm.Active();
        // The monitor keeps the flag of a cleared raising until the next one.
        a.acknowledged = alarm.Active() && alarm.Acknowledged();
        if (a.active)
            a.since = InstantIfSet(alarm.RaisedAt());
        if (a.acknowledged) {
            a.acknowledgedAt = InstantIfSet(alarm.AcknowledgedAt());
            // The acknowledger and reason are copied only while acknowledged, so an inactive alarm
            // carries neither.
            a.by = state_.Alarms.AcknowledgedBy(kind).user;
            a.reason = state_.Alarms.AcknowledgedBy(kind).reason;
        }
        s.alarms.push_back(a);
    }

    const MinuteSampler& window = state_.Sampler;
    for (int i = 0; i < MinuteSampler::kSlots; ++i) {
        // A slot whose time is 0 has never been filled, since the window starts zeroed, so it is
        // left out rather than shown as a minute.
        if (window.WindowTimes[i] == 0)
            continue;
        s.minutes.push_back({InstantOfLocalTime(window.WindowTimes[i]), UnlessFailed(window.WindowTemps[i]),
                             UnlessFailed(window.WindowSetpoints[i])});
    }
    // The state is derived last, from the values just copied, so it always agrees with them.
    s.state = OverallState(s);
    return s;
}
