#pragma once
// The minute sampler: the sliding window of the last 120 samples, oldest
// first. On the first tick of each new minute the window moves on by one
// slot and the newest slot takes the latest reading texts, read with "." as
// the only decimal mark; a text that does not read is stored as -1000, the
// failed-sample marker. One slot is added per minute change seen, whatever
// time passed between ticks.
#include "DateTime.h"
#include "StoredNumber.h"

#include <QString>

#include <array>

class MinuteSampler {
public:
    static constexpr int kSlots = 120;
    // LastMinute's value after a port opening: no tick since.
    static constexpr quint16 kNoMinuteYet = 100;

    // One tick at `now`; true when it took a sample. A sample taken while
    // the line is `silent` is stored as failed whatever the texts say: they
    // are an old reading.
    bool Tick(TDateTime now, const QString& temperatureText, const QString& setpointText,
              bool silent = false);

    std::array<double, kSlots> WindowTemps{};
    std::array<double, kSlots> WindowSetpoints{};
    std::array<TDateTime, kSlots> WindowTimes{};
    // The minute of the hour seen at the last tick; kNoMinuteYet after an opening.
    quint16 LastMinute = 0;
    // The dashed time grid's phase: 0 until the first sample, then 1 to 20.
    int GridPhase = 0;
};

// The countdown to the next sample: 60 − the second, then " sec".
QString CountdownText(TDateTime now);
