/*
 * Moves the sample window on once per change of the clock's minute, shifting every slot one place
 * toward the oldest and filling the newest slot.
 */
#include "MinuteSampler.h"

#include "Formats.h"

#include <algorithm>

bool MinuteSampler::Tick(TDateTime now, const QString& temperatureText, const QString& setpointText,
                         bool silent)
{
    const int minute = DecodeDateTime(now).minute;
    // The first tick after an opening only records its minute, so no sample is taken until the
    // minute changes again.
    if (LastMinute == kNoMinuteYet)
        LastMinute = static_cast<quint16>(minute);
    if (LastMinute == minute)
        return false;
    LastMinute = static_cast<quint16>(minute);

    std::copy(WindowTemps.begin() + 1, WindowTemps.end(), WindowTemps.begin());
    std::copy(WindowSetpoints.begin() + 1, WindowSetpoints.end(), WindowSetpoints.begin());
    std::copy(WindowTimes.begin() + 1, WindowTimes.end(), WindowTimes.begin());
    const auto parse = [silent](const QString& text) {
        double value = 0;
        return !silent && TryParseDotFloat(text, value) ? value : kFailedSample;
    };
    WindowTemps.back() = parse(temperatureText);
    WindowSetpoints.back() = parse(setpointText);
    WindowTimes.back() = now;
    // GridPhase counts 1 to 20 and wraps: the sample after phase 20 brings it back to 1.
    if (++GridPhase == 21)
        GridPhase = 1;
    return true;
}

// At second 0 this reads "60 sec", at second 59 it reads "1 sec".
QString CountdownText(TDateTime now) { return QString::number(60 - DecodeDateTime(now).second) + " sec"; }
