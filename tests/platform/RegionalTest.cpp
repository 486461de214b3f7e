/*
 * Checks that RegionalSettings::FromLocale takes the decimal, date and time separators, the short
 * date order and the 12-hour clock from a QLocale. The "C" locale gives '.', '/', ':',
 * day-month-year and a 24-hour clock.
 */
#include "RegionalSettings.h"

#include <gtest/gtest.h>

TEST(Regional, SettingsComeFromTheLocale)
{
    struct Case { const char* locale; QChar decimal, date, time; DateOrder order; bool twelveHour; };
    const Case cases[] = {
        {"C", '.', '/', ':', DateOrder::DayMonthYear, false},
        {"en_US", '.', '/', ':', DateOrder::MonthDayYear, true},
        {"de_DE", ',', '.', ':', DateOrder::DayMonthYear, false},
        {"nl_NL", ',', '-', ':', DateOrder::DayMonthYear, false},
        {"en_GB", '.', '/', ':', DateOrder::DayMonthYear, false},
    };
    for (const Case& c : cases) {
        const RegionalSettings s = RegionalSettings::FromLocale(QLocale(c.locale));
        EXPECT_EQ(s.DecimalSeparator, c.decimal) << c.locale;
        EXPECT_EQ(s.DateSeparator, c.date) << c.locale;
        EXPECT_EQ(s.TimeSeparator, c.time) << c.locale;
        EXPECT_EQ(s.ShortDateOrder, c.order) << c.locale;
        EXPECT_EQ(s.LongTimeTwelveHour, c.twelveHour) << c.locale;
    }
    // Hour padding also follows the locale: en_US writes 9, while de_DE writes 09.
    EXPECT_FALSE(RegionalSettings::FromLocale(QLocale("en_US")).LongTimeHourTwoDigits);
    EXPECT_TRUE(RegionalSettings::FromLocale(QLocale("de_DE")).LongTimeHourTwoDigits);
}
