/*
 * Copies one engine's present values into a plain EngineMetrics record, alarm by alarm as active
 * and acknowledged flags, and converts local wall-clock times to Unix seconds.
 */
#include "EngineMetrics.h"

namespace {

EngineMetrics::AlarmFlags FlagsOf(const Alarm& alarm) { return {alarm.Active(), alarm.Acknowledged()}; }

}  // namespace

EngineMetrics MetricsOf(const Acquisition& engine)
{
    EngineMetrics m;
    m.PortOpen = engine.PortIsOpen();
    m.LoggingOn = engine.Session().LoggingOn;
    m.TemperatureCelsius = engine.LastTemperature();
    m.SetpointCelsius = engine.LastSetpoint();
    // A last reading time of zero stands for no reading yet, so the field stays empty rather than
    // converting zero.
    if (engine.LastReadingTime() != 0)
        m.LastReadingUnixSeconds = UnixSeconds(engine.LastReadingTime());
    m.Counts = engine.Counts();
    m.Deviation = FlagsOf(engine.Alarms().Of(AlarmKind::Deviation));
    m.Communication = FlagsOf(engine.Alarms().Of(AlarmKind::Communication));
    m.Clock = FlagsOf(engine.Alarms().Of(AlarmKind::Clock));
    m.ClockSynchronized = engine.ClockSynchronized();
    return m;
}

double UnixSeconds(TDateTime localTime)
{
    // Epoch milliseconds divided by 1000, e.g. 1500 ms gives 1.5.
    return static_cast<double>(ToQDateTime(localTime).toMSecsSinceEpoch()) / 1000.0;
}
