// The simulator's pure parts: line texts, the temperature curve, the fault
// bytes and the command line.
#include "FaultBytes.h"
#include "ReadingLine.h"
#include "SimOptions.h"
#include "TemperatureModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Cases cover rounding on both sides of a half-hundredth (36.994 gives 36.99, 36.996 gives 37.00),
// a value below zero that rounds to zero printing as "0.00" rather than "-0.00", negative and
// three-digit values; withLineEnd appends CR LF.
TEST(ReadingLineText, TwoDecimalsWithPointAndNoNegativeZero)
{
    struct Case {
        double temperature, setpoint;
        const char* text;
    };
    const Case cases[] = {
        {37.0, 37.0, "T37.00S37.00"},
        {36.994, 37.0, "T36.99S37.00"},
        {36.996, 37.5, "T37.00S37.50"},
        {-0.001, 37.0, "T0.00S37.00"},
        {-5.5, 4.0, "T-5.50S4.00"},
        {104.25, 100.0, "T104.25S100.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readingLineText(c.temperature, c.setpoint), c.text) << c.temperature;
    EXPECT_EQ(withLineEnd("T37.00S37.00"), "T37.00S37.00\r\n");
}

// Two models share seed 7 and must agree exactly at each step; a third with seed 8 must differ
// from them somewhere by more than 0.005.
TEST(TemperatureModel, StaysNearTheSetpointMovingSmoothlyAndIsRepeatable)
{
    TemperatureModel model(37.0, std::nullopt, 7);
    TemperatureModel same(37.0, std::nullopt, 7);
    TemperatureModel other(37.0, std::nullopt, 8);
    double lowest = 100, highest = -100, previous = model.temperatureAt(0, 0);
    bool differsFromOtherSeed = false;
    // Three hours of readings every two seconds.
    for (std::uint64_t i = 0; i < 5400; ++i) {
        // temperatureAt takes the elapsed seconds and the reading index; here the seconds are
        // twice the index, as with a 2 s interval.
        double t = model.temperatureAt(i * 2.0, i);
        EXPECT_EQ(t, same.temperatureAt(i * 2.0, i));
        differsFromOtherSeed |= std::abs(t - other.temperatureAt(i * 2.0, i)) > 0.005;
        // Each value stays within kMaxDeviation of the setpoint and moves less than 0.1 from the
        // one before.
        ASSERT_LE(std::abs(t - 37.0), TemperatureModel::kMaxDeviation) << "at line " << i;
        ASSERT_LT(std::abs(t - previous), 0.1) << "jump at line " << i;
        lowest = std::min(lowest, t);
        highest = std::max(highest, t);
        previous = t;
    }
    EXPECT_TRUE(differsFromOtherSeed);
    // A curve that really moves, not a flat line with a little noise.
    EXPECT_GT(highest - lowest, 0.3);
}

// From 21.0 the first reading is within kMaxDeviation of it, after 60 s (reading 30 at 2 s) still
// below 32, after 900 s within kMaxDeviation plus 0.01 of the setpoint, and each of the first five
// minutes is warmer than the one before.
TEST(TemperatureModel, WarmsFromTheStartTemperatureTowardsTheSetpoint)
{
    TemperatureModel model(37.0, 21.0, 1);
    EXPECT_NEAR(model.temperatureAt(0, 0), 21.0, TemperatureModel::kMaxDeviation);
    EXPECT_LT(model.temperatureAt(60, 30), 32.0);
    EXPECT_NEAR(model.temperatureAt(900, 450), 37.0, TemperatureModel::kMaxDeviation + 0.01);
    double minuteAgo = model.temperatureAt(0, 0);
    for (int minute = 1; minute <= 5; ++minute) {
        double now = model.temperatureAt(minute * 60.0, static_cast<std::uint64_t>(minute * 30));
        EXPECT_GT(now, minuteAgo) << "minute " << minute;
        minuteAgo = now;
    }
}

// For four seeds, including 0 and the largest 64-bit value, the burst must repeat for its seed,
// end in its only newline, hold a NUL, a 0xFF byte, an 's' and a CR not followed by LF, and stay
// under 120 bytes.
TEST(GarbageBurst, IsOneBadLineWithTheAwkwardBytes)
{
    for (std::uint64_t seed : {0ull, 1ull, 99ull, 0xFFFFFFFFFFFFFFFFull}) {
        std::string burst = garbageBurst(seed);
        // The burst holds NUL and 0xFF, so failures show it as hex digits.
        SCOPED_TRACE(hexBytes(burst));
        EXPECT_EQ(burst, garbageBurst(seed));
        ASSERT_FALSE(burst.empty());
        EXPECT_EQ(burst.back(), '\n');
        EXPECT_EQ(std::count(burst.begin(), burst.end(), '\n'), 1);
        EXPECT_NE(burst.find('\0'), std::string::npos);
        EXPECT_NE(burst.find('\xFF'), std::string::npos);
        EXPECT_NE(burst.find('s'), std::string::npos);
        auto cr = burst.find('\r');
        // The burst ends in '\n', so a CR found in it is never its last byte and burst[cr + 1]
        // stays in bounds.
        ASSERT_NE(cr, std::string::npos);
        EXPECT_NE(burst[cr + 1], '\n') << "the CR must stand alone";
        // Short enough to be a bad line, not an overlong one.
        EXPECT_LT(burst.size(), 120u);
    }
    // Different seeds must give different bursts, checked for 1 and 2.
    EXPECT_NE(garbageBurst(1), garbageBurst(2));
}

// For each length the line is that many bytes then CR LF; find_first_of landing on index length
// means none of the first bytes is 'S', CR or LF, so no setpoint marker or line end appears early.
TEST(OverlongLine, HasTheAskedLengthBeforeCrLfAndNoSetpoint)
{
    for (std::size_t length : {1u, 201u, 1000u}) {
        std::string line = overlongLine(length);
        ASSERT_EQ(line.size(), length + 2);
        EXPECT_EQ(line.substr(length), "\r\n");
        EXPECT_EQ(line.find_first_of("S\r\n"), length);
    }
}

TEST(HexBytes, WritesEveryByteAsTwoLowerCaseDigits)
{
    // The length constructor keeps the leading NUL that a plain C string would end at; the four
    // bytes give "00", "0a", "ff" and "41".
    EXPECT_EQ(hexBytes(std::string("\0\x0a\xff" "A", 4)), "000aff41");
}

TEST(SimOptions, AcceptsTheDocumentedForms)
{
    // Both "--opt value" and "--opt=value" forms are used, repeated fault options add one entry
    // each, and --drift-at takes at, duration and degrees.
    auto parsed = parseSimOptions({"--link", "/tmp/p", "--interval=0.5", "--setpoint", "36.5", "--start-temp", "-4",
                                   "--seed", "12", "--count", "3", "--record", "r.txt", "--backlog", "0",
                                   "--silence-at", "35:40", "--silence-at=1.5:0.25", "--garbage-at", "3",
                                   "--overlong-at", "4", "--overlong-at", "5:300", "--hangup-at", "6:2",
                                   "--drift-at", "60:600:-3.5"});
    ASSERT_EQ(parsed.error, "");
    const SimOptions& o = parsed.options;
    EXPECT_EQ(o.link, "/tmp/p");
    EXPECT_EQ(o.interval, 0.5);
    EXPECT_EQ(o.setpoint, 36.5);
    EXPECT_EQ(o.startTemp, -4.0);
    EXPECT_EQ(o.seed, 12u);
    EXPECT_EQ(o.count, 3u);
    EXPECT_EQ(o.recordPath, "r.txt");
    EXPECT_EQ(o.backlog, 0u);
    ASSERT_EQ(o.silences.size(), 2u);
    EXPECT_EQ(o.silences[1].at, 1.5);
    EXPECT_EQ(o.silences[1].duration, 0.25);
    EXPECT_EQ(o.garbage, std::vector<double>{3});
    ASSERT_EQ(o.overlongs.size(), 2u);
    // "--overlong-at 4" gave no length and gets 1000; "5:300" gives 300.
    EXPECT_EQ(o.overlongs[0].length, 1000u);
    EXPECT_EQ(o.overlongs[1].length, 300u);
    ASSERT_EQ(o.hangups.size(), 1u);
    EXPECT_EQ(o.hangups[0].duration, 2.0);
    ASSERT_EQ(o.drifts.size(), 1u);
    EXPECT_EQ(o.drifts[0].at, 60.0);
    EXPECT_EQ(o.drifts[0].duration, 600.0);
    EXPECT_EQ(o.drifts[0].degrees, -3.5);

    // Only --link is required; the interval defaults to 2.0, the setpoint to 37.0, and count stays
    // unset.
    auto defaults = parseSimOptions({"--link", "p"});
    EXPECT_EQ(defaults.error, "");
    EXPECT_EQ(defaults.options.interval, 2.0);
    EXPECT_EQ(defaults.options.setpoint, 37.0);
    EXPECT_FALSE(defaults.options.count);
    // --help sets showHelp even when an earlier argument does not parse.
    EXPECT_TRUE(parseSimOptions({"--interval", "x", "--help"}).showHelp);
}

// Each bad command line must give an error containing the listed text: a missing or valueless
// --link, zero, negative or malformed numbers (a unit suffix, a decimal comma, nan), an
// out-of-range start temperature, a zero count, length or duration, a wrong number of
// colon-separated fields, and unknown options.
TEST(SimOptions, RejectsWhatItCannotRun)
{
    struct Case {
        std::vector<std::string> args;
        const char* errorMentions;
    };
    const Case cases[] = {
        {{}, "--link"},
        {{"--interval", "1"}, "--link"},
        {{"--link"}, "--link wants a value"},
        {{"--link", "p", "--interval", "0"}, "--interval"},
        {{"--link", "p", "--drift-at", "60:600"}, "--drift-at wants T:N:D"},
        {{"--link", "p", "--interval", "-1"}, "--interval"},
        {{"--link", "p", "--interval", "2s"}, "--interval"},
        {{"--link", "p", "--interval", "1,5"}, "--interval"},
        {{"--link", "p", "--setpoint", "nan"}, "--setpoint"},
        {{"--link", "p", "--start-temp", "900"}, "--start-temp"},
        {{"--link", "p", "--count", "0"}, "--count"},
        {{"--link", "p", "--seed", "-1"}, "--seed"},
        {{"--link", "p", "--silence-at", "5"}, "--silence-at"},
        {{"--link", "p", "--silence-at", "5:0"}, "--silence-at"},
        {{"--link", "p", "--hangup-at", "-1:2"}, "--hangup-at"},
        {{"--link", "p", "--hangup-at", "1:2:3"}, "--hangup-at"},
        {{"--link", "p", "--garbage-at", "1:2"}, "--garbage-at"},
        {{"--link", "p", "--overlong-at", "1:0"}, "--overlong-at"},
        {{"--link", "p", "--verbose"}, "unknown option '--verbose'"},
    };
    for (const auto& c : cases) {
        auto parsed = parseSimOptions(c.args);
        EXPECT_NE(parsed.error.find(c.errorMentions), std::string::npos)
            << "error was '" << parsed.error << "' for " << testing::PrintToString(c.args);
    }
}

TEST(SimOptions, HelpNamesEveryOption)
{
    // Each option in the list must appear somewhere in the help text.
    std::string help = simHelpText();
    for (const char* name : {"--link", "--interval", "--setpoint", "--start-temp", "--seed", "--count", "--record",
                             "--backlog", "--silence-at", "--garbage-at", "--overlong-at", "--hangup-at", "--help"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}
