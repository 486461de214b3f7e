/*
 * Folds each minute the timeline hands over into one PeriodStatistics, counting only minutes whose
 * instant, cut to the second, lies in the range. Minutes arrive in logged order, so first and last
 * are the first and last in that order, which after a clock set back need not be the earliest and
 * latest instants.
 */
#include "PeriodStatistics.h"

#include <cmath>

void PeriodStatisticsSink::Minute(const MinuteSample& sample)
{
    if (!range_.Contains(sample.time))
        return;
    PeriodStatistics& r = result_;
    if (r.minutes == 0)
        r.first = sample.time;
    r.last = sample.time;
    ++r.minutes;

    const bool hasTemperature = sample.temperature.kind == StoredNumberKind::Number;
    const bool hasSetpoint = sample.setpoint.kind == StoredNumberKind::Number;
    // Empty, Failed and NotANumber all count as failed here: only a Number is a reading.
    if (!hasTemperature)
        ++r.failedTemperatures;
    if (!hasSetpoint)
        ++r.failedSetpoints;
    if (!hasTemperature || !hasSetpoint)
        ++r.failedSamples;

    if (hasTemperature) {
        const double t = sample.temperature.value;
        // The strict comparisons keep the first minute of a tie as minimumAt and maximumAt.
        if (r.temperatureCount == 0 || t < r.minimum) {
            r.minimum = t;
            r.minimumAt = sample.time;
        }
        if (r.temperatureCount == 0 || t > r.maximum) {
            r.maximum = t;
            r.maximumAt = sample.time;
        }
        ++r.temperatureCount;
        r.temperatureSum += t;
    }
    if (hasSetpoint) {
        const double s = sample.setpoint.value;
        if (r.setpointCount == 0 || s < r.setpointMinimum)
            r.setpointMinimum = s;
        if (r.setpointCount == 0 || s > r.setpointMaximum)
            r.setpointMaximum = s;
        ++r.setpointCount;
    }
    if (hasTemperature && hasSetpoint) {
        ++r.comparedMinutes;
        // Stored to two decimals: compare in hundredths, so 1.00 from the
        // setpoint is exactly the tolerance and not outside it.
        const double apart = std::round(std::fabs(sample.temperature.value - sample.setpoint.value) * 100);
        // The tolerance is rounded to a millionth of a hundredth first, so 0.29, which times 100
        // is 28.999999999999996 as a double, counts as 29 hundredths.
        if (apart > std::round(tolerance_ * 100 * 1e6) / 1e6)
            ++r.outsideToleranceMinutes;
    }
}
