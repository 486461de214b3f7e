/*
 * Checks the text output routines: FormatFloat00 with two decimals, FormatDateTime patterns,
 * LongTimeText, and the half-even rounding of R. Formatting reads the shared regional settings
 * installed by SetRegional. The fixture resets them to defaults before and after each test, so a
 * test that changes separators or the clock cannot leak into the next.
 */
#include "Formats.h"
#include "RegionalSettings.h"
#include "Rounding.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Builds settings that differ from the defaults only in the three separators.
RegionalSettings Settings(QChar decimal, QChar date, QChar time)
{
    RegionalSettings s;
    s.DecimalSeparator = decimal;
    s.DateSeparator = date;
    s.TimeSeparator = time;
    return s;
}

class Formats : public ::testing::Test {
protected:
    void SetUp() override { SetRegional(RegionalSettings{}); }
    void TearDown() override { SetRegional(RegionalSettings{}); }
};

}  // namespace

TEST_F(Formats, FormatFloat00RoundsHalvesAwayFromZeroOnTheDecimalValue)
{
    // Halves are judged on the decimal text, not the stored binary: 2.675 is held slightly below
    // 2.675, yet it gives 2.68. A negative value that rounds to zero prints without a sign, and
    // 99.995 carries into a new digit.
    const std::pair<double, const char*> cases[] = {
        {0, "0.00"},          {2.675, "2.68"},      {25.125, "25.13"},   {-25.125, "-25.13"},
        {-1000, "-1000.00"},  {1000, "1000.00"},    {37.5, "37.50"},     {0.005, "0.01"},
        {0.004999, "0.00"},   {-0.001, "0.00"},     {99.995, "100.00"},  {-99.995, "-100.00"},
        {9.999, "10.00"},     {1e-300, "0.00"},     {123456789.125, "123456789.13"},
        {1e20, "100000000000000000000.00"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FormatFloat00(value), expected) << value;
}

TEST_F(Formats, FormatFloat00UsesTheRegionalDecimalSeparator)
{
    SetRegional(Settings(',', '.', ':'));
    EXPECT_EQ(FormatFloat00(-12.5), "-12,50");
}

TEST_F(Formats, DatePatternsUseLeadingZerosAndRegionalSeparators)
{
    // The 600 ms is dropped, not rounded, so the seconds still show 09.
    const TDateTime t = EncodeDateTime(2026, 3, 7, 4, 5, 9, 600);
    const std::pair<const char*, const char*> cases[] = {
        {"dd/mm/yy", "07/03/26"},
        {"hh:nn:ss", "04:05:09"},
        {"hh:nn", "04:05"},
        {"dd/mm/yy hh:nn:ss", "07/03/26 04:05:09"},
        {"hhnnss", "040509"},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(FormatDateTime(pattern, t), expected) << pattern;
    // Zero is the epoch, 30 December 1899, and its two-digit year is 99.
    EXPECT_EQ(FormatDateTime("dd/mm/yy hh:nn:ss", 0), "30/12/99 00:00:00");

    // The '/' and ':' in a pattern are replaced by the regional separators; "hhnnss" has none, so
    // it is unchanged.
    SetRegional(Settings('.', '.', '-'));
    EXPECT_EQ(FormatDateTime("dd/mm/yy hh:nn:ss", t), "07.03.26 04-05-09");
    EXPECT_EQ(FormatDateTime("hhnnss", t), "040509");
}

TEST_F(Formats, LongTimeFollowsTheRegionsHourFormAndClock)
{
    const TDateTime morning = EncodeDateTime(2026, 1, 1, 9, 3, 27);
    const TDateTime afternoon = EncodeDateTime(2026, 1, 1, 14, 3, 27);
    const TDateTime countdown = 25.0 / 86400.0;  // 25 seconds as a time of day

    EXPECT_EQ(LongTimeText(morning), "09:03:27");
    EXPECT_EQ(LongTimeText(countdown), "00:00:25");

    // In 12-hour form the hour has no leading zero, 14 becomes 2 PM, and hour 0 shows as 12 AM.
    RegionalSettings us;
    us.LongTimeHourTwoDigits = false;
    us.LongTimeTwelveHour = true;
    SetRegional(us);
    EXPECT_EQ(LongTimeText(morning), "9:03:27 AM");
    EXPECT_EQ(LongTimeText(afternoon), "2:03:27 PM");
    EXPECT_EQ(LongTimeText(countdown), "12:00:25 AM");
}

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    // Exact halves go to the even integer, out-of-range values saturate at the int limits, and NaN
    // gives 0.
    const std::pair<double, int> cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2},
        {2.5001, 3}, {-0.4, 0}, {7.0, 7}, {1e30, INT_MAX}, {-1e30, INT_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [v, expected] : cases)
        EXPECT_EQ(R(v), expected) << v;
}
