// The engine's three steps as a front end runs them, with a fake port and
// clock and a view that records what it was told.
#include "EngineTestAccess.h"
#include "Acquisition.h"
#include "FakeClock.h"
#include "FakeSerialPort.h"

#include <gtest/gtest.h>

namespace {

struct RecordingView final : AcquisitionView {
    QStringList log;
    QStringList shown;
    int EventLogLineCount() const override { return static_cast<int>(log.size()); }
    void ClearEventLog() override { log.clear(); }
    void AppendEventLine(const QString& line) override { log << line; }
    void ShowTemperature(const QString& t) override { shown << "temperature " + t; }
    void ShowSetpoint(const QString& t) override { shown << "setpoint " + t; }
    void ShowHighest(const QString& t) override { shown << "highest " + t; }
    void ShowLowest(const QString& t) override { shown << "lowest " + t; }
    void ShowPortStatus(const QString& name, const QString& state) override { shown << "status " + name + state; }
};

struct Engine : ::testing::Test {
    FakeClock clock{EncodeDateTime(2026, 12, 16, 10, 0, 0)};
    std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
    Acquisition engine{clock, FakePortFactory(line)};
    RecordingView view;

    bool Tick(const QByteArray& bytes = {})
    {
        line->Send(bytes);
        clock.AdvanceMs(Acquisition::kReceiverIntervalMs);
        return engine.ReceiverTick(view);
    }
};

TEST_F(Engine, AnOpeningResetsTheConnectionAndLinesBecomeReadings)
{
    EngineTestAccess::State(engine).Highs.MaxTemp = 55;
    ASSERT_TRUE(engine.OpenPort("ttyUSB0", view).Opened);
    EXPECT_EQ(line->LastPath, "/dev/ttyUSB0");
    EXPECT_EQ(engine.Highs().MaxTemp, -1000);
    EXPECT_EQ(engine.Sampler().LastMinute, MinuteSampler::kNoMinuteYet);
    EXPECT_EQ(view.log, QStringList{"ttyUSB0 Interface started: 10:00:00"});

    EXPECT_FALSE(Tick("T37.12S37.00\r\nT36.50S37.00\r\n"));
    EXPECT_EQ(view.log.mid(1), (QStringList{"T37.12S37.00", "T36.50S37.00"}));
    EXPECT_EQ(engine.Latest().Temperature, "36.50");
    EXPECT_EQ(engine.Highs().MaxTemp, 37.12);
    EXPECT_EQ(engine.Highs().MinTemp, 36.5);
    EXPECT_TRUE(view.shown.contains("highest 37.12°C at : 10:00:00"));
    EXPECT_TRUE(view.shown.contains("setpoint 37.00°C"));
    EXPECT_DOUBLE_EQ(engine.Link().LastRxTime, clock.Now());
}

// A front end whose event log is the system journal takes the events but not
// the traffic: no received lines, no countdown; the lines still count.
TEST_F(Engine, AViewWithoutLineTrafficGetsTheEventsOnly)
{
    struct QuietView final : AcquisitionView {
        QStringList log;
        void AppendEventLine(const QString& line) override { log << line; }
        bool ShowsLineTraffic() const override { return false; }
    } quiet;
    ASSERT_TRUE(engine.OpenPort("ttyUSB0", quiet).Opened);
    line->Send("T37.12S37.00\r\nxyz\r\n");
    clock.AdvanceMs(Acquisition::kReceiverIntervalMs);
    EXPECT_FALSE(engine.ReceiverTick(quiet));
    bool restart = false;  // after 30 s of silence, and countdowns on the way
    for (int i = 0; i < 100 && !restart; ++i) {
        clock.AdvanceMs(Acquisition::kReceiverIntervalMs);
        restart = engine.ReceiverTick(quiet);
    }
    ASSERT_TRUE(restart);
    ASSERT_EQ(quiet.log.size(), 2);
    EXPECT_TRUE(quiet.log[0].startsWith("ttyUSB0 Interface started: "));
    EXPECT_TRUE(quiet.log[1].startsWith("Restarted: "));
    EXPECT_EQ(engine.Counts().ReadingsTotal, 1);
    EXPECT_EQ(engine.Counts().LinesRejectedTotal, 1);
    EXPECT_EQ(engine.Latest().Setpoint, "xyz");  // the last line was taken in all the same
}

TEST_F(Engine, AFailedOpeningSaysWhy)
{
    line->OpenFails = true;
    const Acquisition::Opening o = engine.OpenPort("ttyUSB9", view);
    EXPECT_FALSE(o.Opened);
    EXPECT_EQ(o.Reason, "No such file or directory");
    EXPECT_EQ(view.log, QStringList{"ttyUSB9 Port open failed: No such file or directory"});
    EXPECT_EQ(engine.Port(), Acquisition::PortState::Invalid);
    EXPECT_EQ(engine.OpenPort("", view).Reason, "No serial port has been chosen.");
}

// Silence is measured on the steady clock: a wall clock set forward does not
// restart the link, and one set back does not hold the restart off.
TEST_F(Engine, TheWatchdogIgnoresTheWallClockBeingSet)
{
    ASSERT_TRUE(engine.OpenPort("ttyUSB0", view).Opened);
    clock.SetWallClock(clock.Now() + 1.0 / 24);
    EXPECT_FALSE(Tick());
    clock.SetWallClock(clock.Now() - 2.0 / 24);
    for (int i = 0; i < 49; ++i)
        EXPECT_FALSE(Tick()) << i;  // 30 s of silence in all, not more
    EXPECT_TRUE(Tick());
    EXPECT_TRUE(view.log.last().startsWith("Restarted: "));
    EXPECT_EQ(line->Purges, 2);
}

TEST_F(Engine, TheSamplerSamplesTheLatestReadingOncePerMinute)
{
    clock.Set(EncodeDateTime(2026, 12, 16, 10, 0, 58));
    ASSERT_TRUE(engine.OpenPort("ttyUSB0", view).Opened);
    Tick("T37.25S37.00\n");
    for (int i = 0; i < 10; ++i) {
        clock.AdvanceMs(Acquisition::kSamplerIntervalMs);
        engine.SamplerTick(view);
    }
    EXPECT_EQ(engine.Sampler().WindowTemps.back(), 37.25);
    EXPECT_NEAR(engine.Sampler().WindowTimes.back(), EncodeDateTime(2026, 12, 16, 10, 1, 0), 0.3 / 86400);
    EXPECT_EQ(engine.Sampler().WindowTimes[118], 0.0);
}

// The communication alarm once counted from the engine's creation: a port
// opened later than the alarm's time raised it at once while readings
// arrived. It counts from the first opening; the watchdog's reopenings do not
// start it again, or a dead link would never alarm.
TEST_F(Engine, TheCommunicationAlarmCountsFromTheOpening)
{
    clock.AdvanceSeconds(20 * 60);  // the port is opened long after the start
    for (int i = 0; i < 5; ++i)
        engine.SamplerTick(view);
    EXPECT_FALSE(engine.Alarms().Of(AlarmKind::Communication).Active());
    ASSERT_TRUE(engine.OpenPort("ttyUSB0", view).Opened);
    Tick("T37.00S37.00\r\n");
    engine.SamplerTick(view);
    EXPECT_FALSE(engine.Alarms().Of(AlarmKind::Communication).Active());

    // Silence: the watchdog reopens every 30 s, and the alarm still comes
    // five minutes after the last reading.
    for (int s = 0; s < 5 * 60 + 5; ++s) {
        line->Send({});
        clock.AdvanceSeconds(1);
        if (engine.ReceiverTick(view))
            engine.OpenPort("ttyUSB0", view, Acquisition::OpenedBy::Watchdog);
        engine.SamplerTick(view);
        if (s < 5 * 60 - 2) {
            ASSERT_FALSE(engine.Alarms().Of(AlarmKind::Communication).Active()) << s;
        }
    }
    EXPECT_TRUE(engine.Alarms().Of(AlarmKind::Communication).Active());
}

}  // namespace
