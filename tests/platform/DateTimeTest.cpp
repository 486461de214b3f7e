/*
 * Checks the TDateTime encoding, which stores whole days since 30 December 1899 with the time of
 * day as the fraction. The tests also check that DecodeDateTime rounds back to the millisecond,
 * that values outside the calendar decode to zero fields, and that TryEncodeDateTime rejects
 * impossible fields.
 */
#include "DateTime.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

TEST(DateTime, EncodesDaysSinceTheEpochWithTheTimeInTheFraction)
{
    struct Case { int y, m, d, h, n, s, ms; double expected; };
    // Worked cases: 1899-12-31 12:00 is day 1 plus 12/24, giving 1.5, and 2026-12-16 18:00 is day
    // 46372 plus 0.75. For 1899-12-29 06:00, the day is -1 and the 0.25 adds to its magnitude,
    // giving -1.25.
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, 0.0},
        {1899, 12, 31, 12, 0, 0, 0, 1.5},
        {1900, 1, 1, 6, 0, 0, 0, 2.25},
        {2000, 1, 1, 0, 0, 0, 0, 36526.0},
        {2026, 12, 16, 18, 0, 0, 0, 46372.75},
        {1899, 12, 29, 6, 0, 0, 0, -1.25},  // before the epoch the time counts away from zero
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(EncodeDateTime(c.y, c.m, c.d, c.h, c.n, c.s, c.ms), c.expected)
            << c.y << "-" << c.m << "-" << c.d;
}

TEST(DateTime, DecodeRoundsTheTimeOfDayToTheMillisecond)
{
    // This is the last millisecond of the day, so decoding must not round it into the next day.
    const TDateTime t = EncodeDateTime(2026, 2, 28, 23, 59, 59, 999);
    DateTimeParts p = DecodeDateTime(t);
    EXPECT_EQ(p.year, 2026);
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 28);
    EXPECT_EQ(p.hour, 23);
    EXPECT_EQ(p.second, 59);
    EXPECT_EQ(p.msec, 999);

    // 0.4 ms before midnight rounds up and carries into the next day.
    p = DecodeDateTime(EncodeDateTime(2024, 2, 28) + 1.0 - 0.4 / 86400000.0);
    // 2024 is a leap year, so the carry from 28 February lands on the 29th and stays in month 2.
    EXPECT_EQ(p.month, 2);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 0);
    EXPECT_EQ(p.msec, 0);
}

TEST(DateTime, RoundTripsEveryMillisecondOfADayBoundary)
{
    // ASSERT stops at the first millisecond that fails, so one bad case does not produce a
    // thousand messages.
    for (int ms = 0; ms < 1000; ++ms) {
        const DateTimeParts p = DecodeDateTime(EncodeDateTime(2031, 7, 4, 13, 37, 12, ms));
        ASSERT_EQ(p.msec, ms);
        ASSERT_EQ(p.second, 12);
    }
}

TEST(DateTime, ValuesOutsideTheCalendarDecodeToZeroFieldsWithoutTrapping)
{
    // Besides NaN and the infinities, the finite values 3e6 and -700000 days must also give zero
    // fields rather than a crash.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -1e300, 1e300, 3e6, -700000.0};
    for (const double v : bad) {
        const DateTimeParts p = DecodeDateTime(v);
        EXPECT_EQ(p.year, 0) << v;
        EXPECT_EQ(p.day, 0) << v;
    }
}

TEST(DateTime, InvalidFieldsDoNotEncode)
{
    TDateTime out = 7;
    // 2023 is not a leap year, so 29 February fails there and passes for 2024.
    EXPECT_FALSE(TryEncodeDateTime({2023, 2, 29, 0, 0, 0, 0}, out));
    EXPECT_FALSE(TryEncodeDateTime({2024, 13, 1, 0, 0, 0, 0}, out));
    EXPECT_FALSE(TryEncodeDateTime({2024, 1, 1, 24, 0, 0, 0}, out));
    EXPECT_TRUE(TryEncodeDateTime({2024, 2, 29, 0, 0, 0, 0}, out));
}
