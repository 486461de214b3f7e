// The window and the recorder run the same engine: fed the same bytes on the
// same clock, they write the same log, byte for byte. Both are driven here
// in-process, step by step: the window as the interface tests build it
// (offscreen, fake port, scripted dialogs), the recorder's front end on a
// fake port of its own, the two timers of each called as their event loops
// would call them. A second recorder is run as its own event loop would run
// it: at the beats it sets itself, and at each arrival of bytes, whose beat
// it runs ahead of time. The beats it sleeps through and the steps it runs
// early must change nothing, in the log, in what it says and in its journal.
#include "Application.h"
#include "Formats.h"
#include "InterfaceFixture.h"
#include "LogFile.h"
#include "Recorder.h"
#include "RegionalSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kStepMs = 200;
constexpr int kStepsPerSecond = 1000 / kStepMs;

// What the device does in a given second of the run.
struct DeviceScript {
    // Silent: no bytes; unplugged: silent, and an opening fails.
    // The first silence's last line comes at 28 s past a minute of the
    // run: the watchdog's fourth reopening then falls on the first beat of
    // a minute, just before the sampler sees it.
    static bool Silent(int second) { return (second >= 1830 && second < 1990) || Unplugged(second); }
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

    // Alarms that the script's silences and drift raise.
    AlarmSettings alarms;
    alarms.deviation = 0.5;
    alarms.delayMinutes = 3;
    alarms.communicationMinutes = 2;
    struct RecorderRun {
        std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
        QStringList said;
        std::unique_ptr<Recorder> recorder;
    };
    int arrivals = 0;
    const auto makeRecorder = [&](RecorderRun& run, const QString& name) {
        RecorderSettings settings;
        settings.Port = "ttyUSB0";
        settings.Log = dir.filePath(name + ".hvx");
        settings.Name = "incubator-1";
        settings.Events = dir.filePath(name + ".events.log");
        settings.Alarms = alarms;
        run.recorder = std::make_unique<Recorder>(fx.Clock, FakePortFactory(run.line), settings,
                                                  [&run](const QString& l) { run.said << l; });
    };
    RecorderRun everyBeat, paced;
    makeRecorder(everyBeat, "recorder");
    makeRecorder(paced, "paced");
    const QString recorderLog = dir.filePath("recorder.hvx");
    Recorder& recorder = *everyBeat.recorder;

    // Off the second by half a second: each minute then changes between two
    // beats, and its first beat is a receiver beat at which bytes have
    // arrived, so the receiver runs just before the sampler sees the new
    // minute. The beats count from the recorders' start, as their timers do.
    // The paced recorder reads the time of a beat ahead of it: the fake
    // clock counts exactly, so that it reads what the others read at it.
    fx.Clock.Set(EncodeDateTime(2026, 12, 16, 9, 0, 29, 500));
    fx.Clock.CountFromHere();
    fx.OpenPort();
    fx.Dialogs.Files.push_back(windowLog);
    RunHandler([&] { window.Createnewlog1Click(); });
    ASSERT_TRUE(window.LoggingOn);
    recorder.Start();
    paced.recorder->Start();

    const int seconds = 150 * 60;  // 150 logged minutes: one rotation
    for (int step = 0; step < seconds * kStepsPerSecond; ++step) {
        const int second = step / kStepsPerSecond;
        if (step % kStepsPerSecond == 0) {
            const QByteArray bytes = DeviceScript::Bytes(second);
            arrivals += !bytes.isEmpty();
            for (FakeLine* line : {fx.Line.get(), everyBeat.line.get(), paced.line.get()}) {
                line->Send(bytes);
                line->OpenFails = DeviceScript::Unplugged(second);
            }
            // The port's notice, once the event loop is back.
            QCoreApplication::sendPostedEvents(paced.recorder.get(), QEvent::MetaCall);
        }
        fx.Clock.AdvanceMs(kStepMs);
        if (step == 2500 * kStepsPerSecond + 2) {
            // Someone acknowledges between the two outages, so that the
            // second raises the communication alarm again; not while a
            // reading is on its way to its beat, which the paced recorder
            // has taken already and the others have not (it is taken at
            // that beat, after the reading).
            recorder.AcknowledgeAlarms({"signal", {}});
            paced.recorder->AcknowledgeAlarms({"signal", {}});
        }
        if (step % 3 == 2) {
            RunHandler([&] { window.Timer1Timer(); });
            recorder.ReceiverTimer();
        }
        RunHandler([&] { window.Timer2Timer(); });
        recorder.SamplerTimer();
        paced.recorder->RunDueBeats();
    }
    FlushErrorReports();
    ASSERT_TRUE(fx.Dialogs.Messages.empty()) << fx.Dialogs.Texts().join("\n").toStdString();

    const QByteArray windowBytes = FileBytes(windowLog);
    ASSERT_EQ(windowBytes.size(), 2 * kLogRecordSize);
    EXPECT_TRUE(windowBytes == FileBytes(recorderLog)) << "the logs differ";
    EXPECT_TRUE(windowBytes == FileBytes(dir.filePath("paced.hvx"))) << "the paced recorder's log differs";
    const auto sameNames = [&](QString text) { return text.replace(dir.filePath("paced"), dir.filePath("recorder")); };
    EXPECT_EQ(sameNames(paced.said.join('\n')).toStdString(), everyBeat.said.join('\n').toStdString());
    // The journals' chain fields hash the lines with their own file names.
    const auto unchained = [](const QByteArray& journal) {
        return QString::fromUtf8(journal).remove(QRegularExpression("\t[0-9a-f]{16}$", QRegularExpression::MultilineOption));
    };
    EXPECT_EQ(sameNames(unchained(FileBytes(dir.filePath("paced.events.log")))).toStdString(),
              unchained(FileBytes(dir.filePath("recorder.events.log"))).toStdString());
    EXPECT_EQ(everyBeat.said.filter("Alarm raised: communication").size(), 2) << everyBeat.said.join('\n').toStdString();
    EXPECT_GE(everyBeat.said.filter("Alarm raised: deviation").size(), 1) << everyBeat.said.join('\n').toStdString();
    // What pacing is for: the paced recorder woke about once per arrival of
    // bytes (the minutes, the silences' watchdog and an occasional beat
    // besides), where the window wakes at every beat.
    const qint64 wakeUps = paced.recorder->WakeUps();
    EXPECT_LT(wakeUps, arrivals * 6 / 5) << wakeUps << " wake-ups for " << arrivals << " arrivals";

    // The run went through what it was meant to: readings, failed samples
    // for the silences, a lost device tried again, and the new setpoint.
    const TLogBlock first = ReadLogBlock(recorderLog, 0);
    const TLogBlock second = ReadLogBlock(recorderLog, 1);
    int failed = 0;
    for (const TextSlot& t : first.Temperatures)
        failed += t.Text() == FormatFloat00(-1000);
    EXPECT_GE(failed, 3);
    EXPECT_EQ(second.Setpoints[kBlockSlots - 1].Text(), FormatFloat00(36.5));
    const QStringList& said = everyBeat.said;
    EXPECT_GE(said.filter(" Port open failed: ").size(), 2) << said.join('\n').toStdString();
    EXPECT_EQ(said.filter("T3").size(), 0) << "received lines are not the recorder's messages";
    // 150 minutes changed; the port reopened in the beat just before the
    // sampler saw one of them, and an opening starts the minute anew.
    EXPECT_EQ(recorder.Engine().Counts().LogWritesTotal, 149);
    EXPECT_EQ(paced.recorder->Engine().Counts().LogWritesTotal, 149);
}

INSTANTIATE_TEST_SUITE_P(Regions, ByteIdentity, ::testing::Values("C", "de_DE", "en_US"));
