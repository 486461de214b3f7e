/*
 * Checks the text-to-number and table date parsers. TryParseDotFloat takes only '.' and reports
 * failure through its result. StrToFloat takes only the regional separator and throws
 * EConvertError quoting the text. StrToFloatReading accepts '.' as well as the regional separator.
 * The table date and time readers are day-first whatever ShortDateOrder says. The fixture restores
 * default regional settings around each test.
 */
#include "Errors.h"
#include "Formats.h"
#include "RegionalSettings.h"

#include <gtest/gtest.h>

namespace {

class Parse : public ::testing::Test {
protected:
    void SetUp() override { SetRegional(RegionalSettings{}); }
    void TearDown() override { SetRegional(RegionalSettings{}); }
};

}  // namespace

TEST_F(Parse, LenientParseTakesOnlyTheDotAsDecimalMark)
{
    // Leading spaces and a sign are accepted, as is a mark with digits on only one side; an
    // underflow such as 1e-400 reads as 0.
    const std::pair<const char*, double> good[] = {
        {"37.5", 37.5}, {"+37.5", 37.5}, {"37.", 37.0}, {".5", 0.5}, {"3.75E1", 37.5},
        {"3.75e+1", 37.5}, {"  37.5", 37.5}, {"-1000", -1000}, {"1e-400", 0.0},
    };
    for (const auto& [text, expected] : good) {
        double v = 0;
        EXPECT_TRUE(TryParseDotFloat(text, v)) << text;
        EXPECT_DOUBLE_EQ(v, expected) << text;
    }
    // A trailing space is rejected even though leading spaces pass. Overflow, inf, nan, hex and
    // non-ASCII digits all fail, as does an exponent without digits.
    const char* bad[] = {"", "37,5", "37.5C", "-", "+", ".", "37.5 ", "1e", "1e+", "e5",
                         "inf", "nan", "0x10", "1e400", "٣٧"};
    for (const char* text : bad) {
        double v = 123;
        EXPECT_FALSE(TryParseDotFloat(QString::fromUtf8(text), v)) << text;
    }
}

TEST_F(Parse, StrictParseUsesTheRegionalSeparatorAndNamesTheText)
{
    EXPECT_DOUBLE_EQ(StrToFloat("25.13"), 25.13);
    // Unlike TryParseDotFloat, StrToFloat trims spaces at both ends.
    EXPECT_DOUBLE_EQ(StrToFloat(" -4.5 "), -4.5);
    try {
        StrToFloat("25,13");
        FAIL() << "a comma must not convert with '.' as separator";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'25,13' is not a valid floating point value");
    }
    RegionalSettings de;
    de.DecimalSeparator = ',';
    SetRegional(de);
    EXPECT_DOUBLE_EQ(StrToFloat("25,13"), 25.13);
    EXPECT_THROW(StrToFloat("25.13"), EConvertError);
    EXPECT_THROW(StrToFloat(""), EConvertError);
}

TEST_F(Parse, ReadingsTakeTheFullStopAsWellAsTheRegionalSeparator)
{
    struct Case { QChar regional; const char* text; bool reading; double value; };
    // With ',' regional, both marks read. With '.' regional, a comma fails. A second mark (as in
    // "1.234,5" or "36.7.6") or an unknown one such as ';' fails, so there are no thousands
    // separators.
    const Case cases[] = {
        {'.', "36.76", true, 36.76},   {'.', "36,76", false, 36.76},
        {',', "36.76", true, 36.76},   {',', "36,76", true, 36.76},
        {',', " -4.5 ", true, -4.5},   {',', "1.234,5", false, 0},
        {',', "36.7.6", false, 0},     {',', "", false, 0},
        {',', "36;76", false, 0},
    };
    for (const Case& c : cases) {
        RegionalSettings rs;
        rs.DecimalSeparator = c.regional;
        SetRegional(rs);
        // The test passes on either outcome as long as the outcome matches `converts`; a failure
        // must also quote the text in the fixed message.
        const auto check = [&](double (*parse)(const QString&), bool converts, const char* which) {
            try {
                EXPECT_DOUBLE_EQ(parse(c.text), c.value) << which << " " << c.text;
                EXPECT_TRUE(converts) << which << " " << c.text;
            } catch (const EConvertError& e) {
                EXPECT_FALSE(converts) << which << " " << c.text;
                EXPECT_EQ(e.Message(), QString("'%1' is not a valid floating point value").arg(c.text));
            }
        };
        check(StrToFloatReading, c.reading, "reading");
    }
}

TEST_F(Parse, TableDatesAndTimesReadDayFirstWhateverTheRegion)
{
    RegionalSettings us;
    us.ShortDateOrder = DateOrder::MonthDayYear;
    SetRegional(us);
    // The region is set to month-first, yet "16/12/26" still reads as 16 December; '.' is accepted
    // as a date and time separator too.
    EXPECT_DOUBLE_EQ(TableDateToDateTime("16/12/26", 2026), EncodeDateTime(2026, 12, 16));
    EXPECT_DOUBLE_EQ(TableDateToDateTime("16.12.26", 2026), EncodeDateTime(2026, 12, 16));
    EXPECT_DOUBLE_EQ(TableTimeToDateTime("14.03.27"), EncodeDateTime(1899, 12, 30, 14, 3, 27));
    // Two-digit years fall in the hundred years from fifty years back.
    EXPECT_DOUBLE_EQ(TableDateToDateTime("30/12/99", 2026), EncodeDateTime(1999, 12, 30));
    // With base year 2026 the window starts at 1976: 76 gives 1976, 75 gives 2075, and 99 gives
    // 1999.
    EXPECT_DOUBLE_EQ(TableDateToDateTime("01/01/76", 2026), EncodeDateTime(1976, 1, 1));
    EXPECT_DOUBLE_EQ(TableDateToDateTime("01/01/75", 2026), EncodeDateTime(2075, 1, 1));

    // Each field must be exactly two digits and a real month or day, so four-digit years, single
    // digits, missing fields and letters all fail.
    const char* badDates[] = {"", "16/13/26", "32/01/26", "16/12/2026", "6/12/26", "16/12", "1a/12/26",
                              "16112126"};
    for (const char* text : badDates) {
        try {
            TableDateToDateTime(text, 2026);
            ADD_FAILURE() << text << " converted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString("'%1' is not a valid date and time").arg(text));
        }
    }
    // Times must be 24-hour hh:nn:ss with two-digit fields in range and no AM/PM.
    for (const char* text : {"25:00:00", "12:60:00", "12:00", "12:00:00 PM", "1:00:00"})
        EXPECT_THROW(TableTimeToDateTime(text), EConvertError) << text;
}
