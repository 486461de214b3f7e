// The minute sampler: one sample per change of minute into the sliding window.
#include "InterfaceFixture.h"

#include <gtest/gtest.h>

namespace {

struct Sampler : ::testing::Test {
    InterfaceFixture fx;
    TForm1& f = *fx.Form;

    void SetUp() override
    {
        fx.Clock.Set(EncodeDateTime(2026, 12, 16, 10, 0, 30));
        fx.OpenPort();
        SetReading("37.5", "37.0");
    }
    // The device's reading from now on; it arrives with every tick below.
    void SetReading(const QString& t, const QString& s)
    {
        reading = "T" + t + "S" + s;
        f.Engine().ReceiveLine(reading, f);
    }
    // Runs the sampler's 200 ms ticks for `seconds` of clock time, the device
    // sending its reading all along.
    void Run(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.2) {
            fx.Clock.AdvanceMs(200);
            f.Engine().ReceiveLine(reading, f);
            f.Timer2Timer();
        }
    }
    // One sampler tick `seconds` later, a reading having just arrived.
    void SampleAfter(double seconds)
    {
        fx.Clock.AdvanceSeconds(seconds);
        f.Engine().ReceiveLine(reading, f);
        f.Timer2Timer();
    }
    QString reading;
};

}  // namespace

TEST_F(Sampler, TheFirstSampleComesAtTheNextChangeOfMinute)
{
    f.Timer2Timer();
    EXPECT_EQ(f.LastMinute, 0);
    EXPECT_EQ(f.Label1->text(), "30 sec");
    Run(29.6);
    EXPECT_EQ(f.WindowTimes[119], 0.0);
    Run(0.4);  // 10:01:00.2
    EXPECT_EQ(f.WindowTemps[119], 37.5);
    EXPECT_EQ(f.WindowSetpoints[119], 37.0);
    EXPECT_NEAR(f.WindowTimes[119], EncodeDateTime(2026, 12, 16, 10, 1, 0), 0.5 / 86400);
    EXPECT_EQ(f.Label13->text(), "10:01");
    EXPECT_EQ(f.GridPhase, 1);
    EXPECT_EQ(f.Label1->text(), "60 sec");
}

TEST_F(Sampler, TheLenientParseTakesOnlyDotsAndMarksFailuresPerArray)
{
    const std::pair<const char*, double> cases[] = {
        {"37.5", 37.5}, {"+37.5", 37.5}, {"37.", 37.0}, {"3.75E1", 37.5}, {"  37.5", 37.5},
        {"", -1000.0},  {"37,5", -1000.0}, {"37.5C", -1000.0}, {"-", -1000.0},
    };
    f.Timer2Timer();
    for (const auto& [text, expected] : cases) {
        SetReading(text, "36.0");
        SampleAfter(60);
        EXPECT_EQ(f.WindowTemps[119], expected) << text;
        EXPECT_EQ(f.WindowSetpoints[119], 36.0) << text;
        EXPECT_GT(f.WindowTimes[119], 0) << text;
    }
}

TEST_F(Sampler, TheWindowSlidesOneSlotPerMinuteChangeNotPerMinute)
{
    f.Timer2Timer();
    for (int i = 1; i <= 121; ++i) {
        SetReading(QString::number(i), "0");
        SampleAfter(60);
    }
    EXPECT_EQ(f.WindowTemps[0], 2);  // the first sample has left the window
    EXPECT_EQ(f.WindowTemps[119], 121);

    // Five minutes without a tick add one sample.
    SampleAfter(300);
    EXPECT_EQ(f.WindowTemps[119], 121);
    EXPECT_EQ(f.WindowTemps[118], 121);
    EXPECT_EQ(f.WindowTemps[117], 120);
}

// A controller that hangs while its port stays open must not be logged at
// its last value for hours: a sample taken after 30 seconds without a
// complete line is a failed sample, temperature and setpoint alike.
TEST_F(Sampler, ASampleOfASilentLineIsAFailedSample)
{
    f.Timer2Timer();
    SampleAfter(60);
    EXPECT_EQ(f.WindowTemps[119], 37.5);
    fx.Clock.AdvanceSeconds(60);  // no line since the last sample
    f.Timer2Timer();
    EXPECT_EQ(f.WindowTemps[119], -1000.0);
    EXPECT_EQ(f.WindowSetpoints[119], -1000.0);
    fx.Clock.AdvanceSeconds(31);  // a line 29 s before the next minute is fresh
    f.Engine().ReceiveLine("T36.5S37.0", f);
    fx.Clock.AdvanceSeconds(29);
    f.Timer2Timer();
    EXPECT_EQ(f.WindowTemps[119], 36.5);
}

TEST_F(Sampler, GridPhaseRunsFrom1To20AndWraps)
{
    f.Timer2Timer();
    std::vector<int> phases;
    for (int i = 0; i < 22; ++i) {
        SampleAfter(60);
        phases.push_back(f.GridPhase);
    }
    std::vector<int> expected;
    for (int i = 0; i < 22; ++i)
        expected.push_back(i % 20 + 1);
    EXPECT_EQ(phases, expected);
}

TEST_F(Sampler, AReopenThatEndsInANewMinuteTakesNoSampleThatMinute)
{
    f.Timer2Timer();  // minute 0 seen
    fx.Clock.AdvanceSeconds(40);  // 10:01:10, after a reopen
    f.OpenSerialPort(false);
    f.Timer2Timer();
    EXPECT_EQ(f.WindowTimes[119], 0.0);
    fx.Clock.AdvanceSeconds(50);  // 10:02:00
    f.Timer2Timer();
    EXPECT_GT(f.WindowTimes[119], 0.0);
}
