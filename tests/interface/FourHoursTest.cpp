// Four hours of logging end to end, from the bytes of a fake port through
// the receiver, the sampler and the session into the log file.
#include "Application.h"
#include "InterfaceFixture.h"
#include "LogFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

namespace {

struct Sample {
    TDateTime time;
    QString temp, setpoint;
};

}  // namespace

TEST(FourHours, EveryLoggedMinuteHoldsTheLastReadingBeforeIt)
{
    InterfaceFixture fx;
    TForm1& f = *fx.Form;
    QTemporaryDir dir;
    const QString path = dir.filePath("four-hours.hvx");
    fx.Clock.Set(EncodeDateTime(2026, 12, 16, 9, 0, 30));
    fx.OpenPort();
    fx.Dialogs.Files.push_back(path);
    RunHandler([&] { f.Createnewlog1Click(); });
    ASSERT_TRUE(f.LoggingOn);

    QString sentTemp, sentSetpoint;  // the newest line the device sent
    QString lastTemp, lastSetpoint;  // the newest line the receiver has taken in
    std::vector<Sample> samples;     // what the sampler should have stored, minute by minute
    int lastMinute = DecodeDateTime(fx.Clock.Now()).minute;
    const int steps = 4 * 3600 * 5 + 5;  // 200 ms steps
    for (int step = 1; step <= steps; ++step) {
        fx.Clock.AdvanceMs(200);
        if (step % 10 == 0) {  // a reading every two seconds
            const double t = 37.0 + 0.8 * std::sin(step / 900.0);
            const double s = step < 36000 ? 37.0 : 36.5;
            sentTemp = QString::number(t, 'f', 2);
            sentSetpoint = QString::number(s, 'f', 2);
            fx.Line->Send(QString("T%1S%2\r\n").arg(sentTemp, sentSetpoint).toLatin1());
        }
        if (step % 3 == 0) {
            const int pendingBefore = static_cast<int>(fx.Line->Pending.size());
            RunHandler([&] { f.Timer1Timer(); });
            if (pendingBefore > 0) {
                lastTemp = sentTemp;
                lastSetpoint = sentSetpoint;
            }
        }
        RunHandler([&] { f.Timer2Timer(); });
        const int minute = DecodeDateTime(fx.Clock.Now()).minute;
        if (minute != lastMinute) {
            samples.push_back({fx.Clock.Now(), lastTemp, lastSetpoint});
            lastMinute = minute;
        }
    }
    FlushErrorReports();
    ASSERT_TRUE(fx.Dialogs.Messages.empty()) << fx.Dialogs.Texts().join("\n").toStdString();
    ASSERT_EQ(samples.size(), 240u);

    // Rotations at logged minutes 120 and 240.
    ASSERT_EQ(QFile(path).size(), 3 * kLogRecordSize);
    const int lastWriteOfRecord[] = {119, 239, 240};  // 1-based logged minute
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const TLogBlock r = ReadLogBlock(path, k);
        const int newest = lastWriteOfRecord[k] - 1;
        EXPECT_DOUBLE_EQ(r.BlockEnd, samples[newest].time);
        for (int slot = 0; slot < 120; ++slot) {
            const int i = newest - (119 - slot);
            const QString temp = i >= 0 ? samples[i].temp : "0.00";
            const QString setpoint = i >= 0 ? samples[i].setpoint : "0.00";
            ASSERT_EQ(r.Temperatures[slot].Text(), temp) << "slot " << slot;
            ASSERT_EQ(r.Setpoints[slot].Text(), setpoint) << "slot " << slot;
            ASSERT_DOUBLE_EQ(r.SampleTimes[slot], i >= 0 ? samples[i].time : 0.0) << "slot " << slot;
        }
    }
    EXPECT_DOUBLE_EQ(ReadLogBlock(path, 1).BlockStart, samples[119].time);
    EXPECT_DOUBLE_EQ(ReadLogBlock(path, 2).BlockStart, samples[239].time);
    EXPECT_EQ(ReadLogBlock(path, 2).Setpoints[119].Text(), "36.50");
}
