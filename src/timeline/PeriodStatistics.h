#pragma once
// The figures of a period's minutes that a report states.
#include "MinuteTimeline.h"
#include "TimeRange.h"

struct PeriodStatistics {
    qint64 minutes = 0;                 // logged minutes in the period
    qint64 failedSamples = 0;           // minutes whose temperature or setpoint failed
    qint64 failedTemperatures = 0, failedSetpoints = 0;
    qint64 temperatureCount = 0;        // minutes with a temperature
    double temperatureSum = 0;
    double minimum = 0, maximum = 0;    // of the temperatures
    Instant minimumAt, maximumAt;       // the first minute of each
    double setpointMinimum = 0, setpointMaximum = 0;
    qint64 setpointCount = 0;
    qint64 comparedMinutes = 0;         // temperature and setpoint both known
    qint64 outsideToleranceMinutes = 0; // of those, further than the tolerance apart
    Instant first, last;                // first and last logged minute

    double Mean() const { return temperatureCount > 0 ? temperatureSum / static_cast<double>(temperatureCount) : 0; }
};

// Adds up the minutes within a range.
class PeriodStatisticsSink : public MinuteSink {
public:
    PeriodStatisticsSink(const TimeRange& range, double tolerance) : range_(range), tolerance_(tolerance) {}
    void Minute(const MinuteSample& sample) override;
    const PeriodStatistics& Result() const { return result_; }

private:
    TimeRange range_;
    double tolerance_;
    PeriodStatistics result_;
};
