/*
 * Tests MinuteSampler and CountdownText. Tick takes one sample per change of minute into 120-slot
 * windows of temperatures, setpoints and times, filled from the back. A text that does not parse
 * is stored as kFailedSample. GridPhase counts samples from 1 to 20 and starts again.
 * CountdownText gives the seconds to the next minute.
 */
#include "MinuteSampler.h"

#include <gtest/gtest.h>

namespace {

TDateTime At(int minute, int second, int ms = 0) { return EncodeDateTime(2026, 12, 16, 10, minute, second, ms); }

TEST(MinuteSampler, OneSamplePerMinuteChangeSeenWithFailedTextsMarked)
{
    MinuteSampler s;
    // With no minute yet, the first tick only records its minute.
    s.LastMinute = MinuteSampler::kNoMinuteYet;
    struct Tick { TDateTime at; const char* t; const char* sp; bool sampled; };
    const Tick ticks[] = {
        {At(0, 30), "37.5", "37.0", false},   // the first tick only notes the minute
        {At(0, 59, 800), "37.5", "37.0", false},
        {At(1, 0, 100), "37.5", "37", true},
        {At(1, 0, 300), "37.5", "37", false},
        {At(6, 10), "37,5", "+3.75E1", true},  // five silent minutes: one sample
        {At(7, 0), "", " 37.", true},
    };
    for (const Tick& k : ticks)
        EXPECT_EQ(s.Tick(k.at, k.t, k.sp), k.sampled) << k.t;
    // New samples enter at index 119 and push older ones forward: 37.5 at 117, the 6:10 sample at
    // 118, the 7:00 one at 119.
    EXPECT_EQ(s.WindowTemps[117], 37.5);
    EXPECT_EQ(s.WindowTemps[118], kFailedSample);  // a comma does not read
    // "+3.75E1" reads as 37.5 and " 37." as 37.0, while an empty temperature fails.
    EXPECT_EQ(s.WindowSetpoints[118], 37.5);
    EXPECT_EQ(s.WindowTemps[119], kFailedSample);
    EXPECT_EQ(s.WindowSetpoints[119], 37.0);
    EXPECT_EQ(s.WindowTimes[118], At(6, 10));
    EXPECT_EQ(s.WindowTimes[116], 0.0);  // never filled
    EXPECT_EQ(s.GridPhase, 3);
    EXPECT_EQ(s.LastMinute, 7);
}

TEST(MinuteSampler, TheGridPhaseRunsFrom1To20AndTheWindowHolds120Slots)
{
    MinuteSampler s;
    // LastMinute 59 makes 11:00 a new minute, so each of the 121 ticks samples, and sample 0
    // (value 0) leaves the window.
    s.LastMinute = 59;
    std::vector<int> phases;
    for (int m = 0; m < 121; ++m) {
        s.Tick(EncodeDateTime(2026, 12, 16, 11 + m / 60, m % 60, 0), QString::number(m), "37");
        phases.push_back(s.GridPhase);
    }
    EXPECT_EQ(phases[0], 1);
    EXPECT_EQ(phases[19], 20);
    EXPECT_EQ(phases[20], 1);
    EXPECT_EQ(s.WindowTemps.front(), 1);  // sample 0 has left the window
    EXPECT_EQ(s.WindowTemps.back(), 120);
}

TEST(MinuteSampler, TheCountdownReadsTheSecondsToTheNextMinute)
{
    // Counted up: the start of a minute shows 60 sec, and its last millisecond shows 1 sec.
    EXPECT_EQ(CountdownText(At(3, 0)), "60 sec");
    EXPECT_EQ(CountdownText(At(3, 59, 999)), "1 sec");
}

}  // namespace
