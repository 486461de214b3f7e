#include "EngineStatus.h"

#include "Acquisition.h"
#include "StoredNumber.h"

namespace {

std::optional<Instant> InstantIfSet(TDateTime time)
{
    return time != 0 ? std::optional(InstantOfLocalTime(time)) : std::nullopt;
}

std::optional<double> UnlessFailed(double value)
{
    return value == kFailedSample ? std::nullopt : std::optional(value);
}

}  // namespace

EngineStatus StatusOf(const Acquisition* engine, const Clock& clock)
{
    EngineStatus s;
    s.now = InstantOfLocalTime(clock.Now());
    if (!engine) {
        // Every kind is listed all the same, so that a client finds the same shape.
        for (const AlarmKind kind : kAlarmKinds) {
            StatusAlarm alarm;
            alarm.kind = kind;
            s.alarms.push_back(alarm);
        }
        return s;
    }

    s.portOpen = engine->PortIsOpen();
    s.loggingOn = engine->Session().LoggingOn;
    if (s.loggingOn)
        s.logName = engine->Session().LogFileName;
    if (engine->LastReadingTime() != 0 && engine->LastTemperature())
        s.reading = StatusReading{InstantOfLocalTime(engine->LastReadingTime()), *engine->LastTemperature(),
                                  engine->LastSetpoint()};
    s.lineSilent = engine->Link().LineSilent(clock.SteadyMs());

    for (const AlarmKind kind : kAlarmKinds) {
        const Alarm& alarm = engine->Alarms().Of(kind);
        StatusAlarm a;
        a.kind = kind;
        a.active = alarm.Active();
        a.acknowledged = alarm.Active() && alarm.Acknowledged();
        if (a.active)
            a.since = InstantIfSet(alarm.RaisedAt());
        if (a.acknowledged) {
            a.acknowledgedAt = InstantIfSet(alarm.AcknowledgedAt());
            a.by = engine->Alarms().AcknowledgedBy(kind).user;
            a.reason = engine->Alarms().AcknowledgedBy(kind).reason;
        }
        s.alarms.push_back(a);
    }

    const MinuteSampler& window = engine->Sampler();
    for (int i = 0; i < MinuteSampler::kSlots; ++i) {
        if (window.WindowTimes[i] == 0)
            continue;
        s.minutes.push_back({InstantOfLocalTime(window.WindowTimes[i]), UnlessFailed(window.WindowTemps[i]),
                             UnlessFailed(window.WindowSetpoints[i])});
    }
    return s;
}
