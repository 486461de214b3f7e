// The window and the recorder run the same engine: fed the same bytes on the
// same clock, they write the same log, byte for byte. Both are driven here
// in-process, step by step: the window as the interface tests build it
// (offscreen, fake port, scripted dialogs), the recorder's front end on a
// fake port of its own, the two timers of each called as their event loops
// would call them.
#include "Application.h"
#include "Formats.h"
#include "InterfaceFixture.h"
#include "LogFile.h"
#include "Recorder.h"
#include "RegionalSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kStepMs = 200;
constexpr int kStepsPerSecond = 1000 / kStepMs;

// What the device does in a given second of the run.
struct DeviceScript {
    // Silent: no bytes; unplugged: silent, and an opening fails.
    static bool Silent(int second) { return (second >= 1800 && second < 1960) || Unplugged(second); }
    static bool Unplugged(int second) { return second >= 3600 && second < 3760; }

    // The bytes sent at the start of `second`.
    static QByteArray Bytes(int second)
    {
        if (Silent(second) || second % 2 != 0)
            return {};
        if (second == 600)
            return "T3\x01\xff" "7.0S37.00\r\n";  // a garbled line
        if (second == 1200)
            return QByteArray(300, '7') + "\r\n";  // an overlong line
        const double t = 37.0 + 0.6 * std::sin(second / 700.0) + 0.01 * (second % 7);
        const double s = second < 4500 ? 37.0 : 36.5;
        return QString("T%1S%2\r\n").arg(t, 0, 'f', 2).arg(s, 0, 'f', 2).toLatin1();
    }
};

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ByteIdentity : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override { SetRegional(RegionalSettings{}); }
};

}  // namespace

TEST_P(ByteIdentity, TheWindowAndTheRecorderWriteTheSameLog)
{
    SetRegional(RegionalSettings::FromLocale(QLocale(GetParam())));
    InterfaceFixture fx;
    TForm1& window = *fx.Form;
    QTemporaryDir dir;
    const QString windowLog = dir.filePath("window.hvx");
    const QString recorderLog = dir.filePath("recorder.hvx");

    auto recorderLine = std::make_shared<FakeLine>();
    RecorderSettings settings;
    settings.Port = "ttyUSB0";
    settings.Log = recorderLog;
    settings.Name = "incubator-1";
    settings.Events = dir.filePath("events.log");
    QStringList said;
    Recorder recorder(fx.Clock, FakePortFactory(recorderLine), settings, [&](const QString& l) { said << l; });

    fx.Clock.Set(EncodeDateTime(2026, 12, 16, 9, 0, 30));
    fx.OpenPort();
    fx.Dialogs.Files.push_back(windowLog);
    RunHandler([&] { window.Createnewlog1Click(); });
    ASSERT_TRUE(window.LoggingOn);
    recorder.Start();

    const int seconds = 150 * 60;  // 150 logged minutes: one rotation
    for (int step = 0; step < seconds * kStepsPerSecond; ++step) {
        const int second = step / kStepsPerSecond;
        if (step % kStepsPerSecond == 0) {
            const QByteArray bytes = DeviceScript::Bytes(second);
            fx.Line->Send(bytes);
            recorderLine->Send(bytes);
            fx.Line->OpenFails = recorderLine->OpenFails = DeviceScript::Unplugged(second);
        }
        fx.Clock.AdvanceMs(kStepMs);
        if (step % 3 == 0) {
            RunHandler([&] { window.Timer1Timer(); });
            recorder.ReceiverTimer();
        }
        RunHandler([&] { window.Timer2Timer(); });
        recorder.SamplerTimer();
    }
    FlushErrorReports();
    ASSERT_TRUE(fx.Dialogs.Messages.empty()) << fx.Dialogs.Texts().join("\n").toStdString();

    const QByteArray windowBytes = FileBytes(windowLog);
    ASSERT_EQ(windowBytes.size(), 2 * kLogRecordSize);
    EXPECT_TRUE(windowBytes == FileBytes(recorderLog)) << "the logs differ";

    // The run went through what it was meant to: readings, failed samples
    // for the silences, a lost device tried again, and the new setpoint.
    const TLogBlock first = ReadLogBlock(recorderLog, 0);
    const TLogBlock second = ReadLogBlock(recorderLog, 1);
    int failed = 0;
    for (const TextSlot& t : first.Temperatures)
        failed += t.Text() == FormatFloat00(-1000);
    EXPECT_GE(failed, 3);
    EXPECT_EQ(second.Setpoints[kBlockSlots - 1].Text(), FormatFloat00(36.5));
    EXPECT_GE(said.filter(" Port open failed: ").size(), 2) << said.join('\n').toStdString();
    EXPECT_EQ(said.filter("T3").size(), 0) << "received lines are not the recorder's messages";
    EXPECT_EQ(recorder.Engine().Counts.LogWritesTotal, 150);
}

INSTANTIATE_TEST_SUITE_P(Regions, ByteIdentity, ::testing::Values("C", "de_DE", "en_US"));
