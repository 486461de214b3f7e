#pragma once
// What one incubator's engine has to say to a metrics endpoint, read off the
// engine at one moment: plain values, so that the exposition text is a pure
// function of them.
#include "Acquisition.h"

#include <optional>

struct EngineMetrics {
    struct AlarmFlags {
        bool Active = false;
        bool Acknowledged = false;
    };

    bool PortOpen = false;
    bool LoggingOn = false;
    // Absent until the first reading whose temperature (or setpoint) read.
    std::optional<double> TemperatureCelsius, SetpointCelsius;
    std::optional<double> LastReadingUnixSeconds;
    Acquisition::Counters Counts;
    AlarmFlags Deviation, Communication, Clock;
    // As the system last said (adjtimex); true until it says otherwise.
    bool ClockSynchronized = true;
};

EngineMetrics MetricsOf(const Acquisition& engine);

// Seconds since 1970-01-01 UTC of a local wall-clock time, converted with the
// time zone in force at that moment.
double UnixSeconds(TDateTime localTime);
