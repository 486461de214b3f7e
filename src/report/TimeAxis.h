#pragma once
// Where the time axis of a graph gets its ticks and what they read: hours
// and minutes within a day; dates once the period spans days; months and
// years for long periods. Ticks fall on round wall-clock times of the zone.
#include "TimeRange.h"

#include <QString>
#include <QTimeZone>
#include <vector>

struct AxisTick {
    qint64 utcMs = 0;
    QString label;
};

struct TimeAxis {
    std::vector<AxisTick> ticks;
    QString caption;  // "Time (Europe/Berlin)", with the date when it is one day
};

// At most `maxTicks` ticks inside a bounded range.
TimeAxis MakeTimeAxis(const TimeRange& range, const QTimeZone& zone, int maxTicks);
