// A logging session on a real file, driven without any window.
#include "LogFile.h"
#include "LogSession.h"
#include "MinuteSampler.h"
#include "Reading.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A logging session on a file in a temporary folder, fed one minute at a time through its own
// sampler and extremes.
struct Session : ::testing::Test {
    QTemporaryDir dir;
    QString path = dir.filePath("run1.hvx");
    LogSession session;
    MinuteSampler window;
    Extremes extremes;
    TDateTime now = EncodeDateTime(2026, 12, 16, 10, 0, 30);
    int refreshes = 0;

    // Advances one minute (1/1440 of a day), samples it, updates the extremes and logs it; the
    // callback counts the refreshes LogMinute asks for.
    TDateTime Minute(double temperature)
    {
        now += 1.0 / 1440;
        window.Tick(now, QString::number(temperature, 'f', 2), "37.00");
        extremes.Update(temperature, now);
        session.LogMinute(window, extremes, now, [this] { ++refreshes; });
        return now;
    }
    // The file holds only whole records, so its size divided by the record size counts them.
    int Records() const { return static_cast<int>(QFile(path).size() / kLogRecordSize); }
};

TEST_F(Session, EveryMinuteRewritesTheBlockAndMinute120Rotates)
{
    // LastMinute matches the 10:00 start, so each later minute is sampled.
    window.LastMinute = 0;
    session.Create(path, now);
    EXPECT_TRUE(session.LoggingOn);
    EXPECT_EQ(session.LogRecordIndex, 0);
    TDateTime last = 0;
    for (int m = 1; m <= 119; ++m)
        last = Minute(30 + m / 100.0);
    EXPECT_EQ(Records(), 1);
    EXPECT_EQ(refreshes, 0);
    // The 120th minute starts block 1 and asks for one refresh.
    const TDateTime rotated = Minute(99);
    EXPECT_EQ(refreshes, 1);
    ASSERT_EQ(Records(), 2);
    const TLogBlock r0 = ReadLogBlock(path, 0);
    EXPECT_DOUBLE_EQ(r0.BlockEnd, last);
    EXPECT_EQ(r0.Temperatures[119].Text(), "31.19");
    const TLogBlock r1 = ReadLogBlock(path, 1);
    EXPECT_DOUBLE_EQ(r1.BlockStart, rotated);
    EXPECT_EQ(r1.MaxTemp, -1000.0);  // reset in the rotating minute
    EXPECT_EQ(session.BlockSampleCount, 0);
    EXPECT_EQ(session.LogRecordIndex, 1);
}

TEST_F(Session, ACreateThatFailsLeavesTheSessionOff)
{
    // The folder does not exist, so Create throws and the session stays off with no index.
    EXPECT_ANY_THROW(session.Create(dir.filePath("no-folder/run1.hvx"), now));
    EXPECT_FALSE(session.LoggingOn);
    EXPECT_EQ(session.LogRecordIndex, -1);
    // A name is kept only once its log is open: the failed one never was,
    // and after a log that opened, a failure leaves that log's name.
    EXPECT_EQ(session.LogFileName, "");
    session.Create(path, now);
    session.Stop();
    // Both Create and Continue fail on the missing path without replacing the name of the log that
    // did open.
    for (const bool goOn : {false, true}) {
        const QString missing = dir.filePath("no-folder/run2.hvx");
        EXPECT_ANY_THROW(goOn ? session.Continue(missing, now) : session.Create(missing, now));
        EXPECT_FALSE(session.LoggingOn);
        EXPECT_EQ(session.LogFileName, path) << goOn;
    }
}

}  // namespace
