/*
 * Tests SplitReading, which cuts a device line at its first capital S, and Extremes, which moves
 * its maximum and minimum, with their times, only on a strictly higher or lower temperature.
 */
#include "Reading.h"

#include <gtest/gtest.h>

TEST(Reading, TheLineSplitsAtTheFirstCapitalS)
{
    struct Case { const char* line; const char* temperature; const char* setpoint; };
    // With no capital S, the whole line is the setpoint and the temperature is empty; a lowercase
    // s does not split. Only the first S splits, so later ones stay in the setpoint.
    const Case cases[] = {
        {"T37.12S37.00", "37.12", "37.00"}, {"T37S", "37", ""},       {"TS37", "", "37"},
        {"S37", "", "37"},                   {"T37.0", "", "T37.0"},   {"T37s37", "", "T37s37"},
        {"T1S2S3", "1", "2S3"},              {"", "", ""},
    };
    for (const Case& c : cases) {
        const ReadingTexts r = SplitReading(c.line);
        EXPECT_EQ(r.Temperature, c.temperature) << c.line;
        EXPECT_EQ(r.Setpoint, c.setpoint) << c.line;
    }
}

TEST(Reading, ExtremesMoveOnlyOnStrictlyHigherOrLowerTemperatures)
{
    Extremes e;
    // The Reset comes first, so the first reading beats both the -1000 maximum and the 1000
    // minimum.
    e.Reset();
    const TDateTime t0 = EncodeDateTime(2026, 12, 16, 10, 0, 0);
    struct Step { double t; bool highest, lowest; double max, min; };
    const Step steps[] = {
        {30.0, true, true, 30.0, 30.0},  // the first reading after a reset sets both
        {30.0, false, false, 30.0, 30.0},
        {31.5, true, false, 31.5, 30.0},
        {-2.0, false, true, 31.5, -2.0},
    };
    for (int i = 0; i < 4; ++i) {
        const Step& s = steps[i];
        // TDateTime counts days, so t0 + i is i days later, which tells the recorded times apart.
        const Extremes::Change c = e.Update(s.t, t0 + i);
        EXPECT_EQ(c.Highest, s.highest) << i;
        EXPECT_EQ(c.Lowest, s.lowest) << i;
        EXPECT_EQ(e.MaxTemp, s.max) << i;
        EXPECT_EQ(e.MinTemp, s.min) << i;
    }
    EXPECT_EQ(e.MaxTempTime, t0 + 2);
    EXPECT_EQ(e.MinTempTime, t0 + 3);
    e.Reset();
    EXPECT_EQ(e.MaxTemp, -1000.0);
    EXPECT_EQ(e.MinTemp, 1000.0);
    EXPECT_EQ(e.MaxTempTime, t0 + 2);  // a reset keeps the times
}
