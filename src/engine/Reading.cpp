/*
 * Splits a reading line at its first capital S, and moves a running extreme, with its time, only
 * when a temperature passes it.
 */
#include "Reading.h"

ReadingTexts SplitReading(const QString& line)
{
    const qsizetype p = line.indexOf('S') + 1;  // 1-based, 0 when there is none
    // For "T21.5S20.0", p is 6: temperature "21.5", setpoint "20.0".
    return {p >= 3 ? line.mid(1, p - 2) : QString(), line.mid(p)};
}

Extremes::Change Extremes::Update(double temperature, TDateTime now)
{
    Change change;
    if (temperature > MaxTemp) {
        MaxTemp = temperature;
        MaxTempTime = now;
        change.Highest = true;
    }
    if (temperature < MinTemp) {
        MinTemp = temperature;
        MinTempTime = now;
        change.Lowest = true;
    }
    return change;
}
