// Logging sessions: the log file written minute by minute, rotated every
// 120 logged minutes. Records are checked through the log file code.
#include "EngineTestAccess.h"
#include "Application.h"
#include "InterfaceFixture.h"
#include "LogFile.h"
#include "SessionLog.h"

#include "SyncFailure.h"

#include <QCoreApplication>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <memory>

namespace {

struct Logging : ::testing::Test {
    InterfaceFixture fx;
    TForm1& f = *fx.Form;
    QTemporaryDir dir;
    QString path = dir.filePath("run1.hvx");
    TDateTime created = 0;

    void SetUp() override
    {
        fx.Clock.Set(EncodeDateTime(2026, 12, 16, 10, 0, 30));
        fx.OpenPort();
        f.Timer2Timer();  // the sampler has seen this minute
    }
    void CreateLog(const QString& file)
    {
        fx.Dialogs.Files.push_back(file);
        created = fx.Clock.Now();
        RunHandler([&] { f.Createnewlog1Click(); });
        FlushErrorReports();
    }
    // One logged minute with the given reading; returns its time.
    TDateTime Minute(double temp = 37.0)
    {
        fx.Clock.AdvanceSeconds(60);
        f.Engine().ReceiveLine("T" + QString::number(temp, 'f', 2) + "S37.00", f);
        RunHandler([&] { f.Timer2Timer(); });
        FlushErrorReports();
        return fx.Clock.Now();
    }
    int Records() const { return static_cast<int>(QFile(path).size() / kLogRecordSize); }
};

}  // namespace

TEST_F(Logging, CommandsRefuseWithoutAPortOrDuringASession)
{
    {
        InterfaceFixture fresh;
        fresh.Form->Createnewlog1Click();
        EXPECT_EQ(fresh.Dialogs.Texts(), QStringList{"Please open your coms port first."});
        EXPECT_TRUE(fresh.Dialogs.FileDialogs.empty());
    }

    CreateLog(path);
    ASSERT_TRUE(f.LoggingOn);
    fx.Dialogs.Files.push_back(dir.filePath("other.hvx"));
    f.Createnewlog1Click();
    EXPECT_EQ(fx.Dialogs.Texts().back(), "Please stop the current logging session first.");
    EXPECT_EQ(f.LogFileName, path);
    EXPECT_EQ(fx.Dialogs.Messages.back().Type, MsgDlgType::Information);
}

TEST_F(Logging, TheSaveDialogIsSetUpAndCancelChangesNothing)
{
    f.Createnewlog1Click();
    ASSERT_EQ(fx.Dialogs.FileDialogs.size(), 1u);
    const FileDialogOptions& o = fx.Dialogs.FileDialogs[0];
    EXPECT_EQ(o.Title, "Select log file");
    EXPECT_EQ(o.Filter, "Incubator Log File|*.hvx");
    EXPECT_EQ(o.DefaultExt, "hvx");
    EXPECT_TRUE(o.OverwritePrompt);
    EXPECT_EQ(o.InitialDir, QCoreApplication::applicationDirPath());
    EXPECT_FALSE(f.LoggingOn);
    EXPECT_EQ(f.LogFileName, "");
    EXPECT_EQ(f.Label16->text(), "Log File:");
    EXPECT_EQ(f.Label17->text(), "Logging OFF");
}

TEST_F(Logging, ASessionFromProgramStartRotatesAtMinute120)
{
    CreateLog(path);
    EXPECT_EQ(f.Label16->text(), "Log File: " + path);
    EXPECT_EQ(f.Label17->text(), "Logging ON");
    TLogBlock r0 = ReadLogBlock(path, 0);
    EXPECT_DOUBLE_EQ(r0.BlockStart, created);
    EXPECT_EQ(r0.BlockEnd, 0.0);
    EXPECT_EQ(r0.Temperatures[0].Length(), 0);

    TDateTime minute119 = 0;
    for (int m = 1; m <= 119; ++m)
        minute119 = Minute(30.0 + m / 100.0);
    EXPECT_EQ(Records(), 1);
    EXPECT_TRUE(f.ListBox1->count() == 0);
    const TDateTime minute120 = Minute(99.0);

    ASSERT_EQ(Records(), 2);
    r0 = ReadLogBlock(path, 0);
    EXPECT_DOUBLE_EQ(r0.BlockStart, created);
    EXPECT_DOUBLE_EQ(r0.BlockEnd, minute119);
    EXPECT_EQ(r0.Temperatures[119].Text(), "31.19");
    EXPECT_EQ(r0.Temperatures[1].Text(), "30.01");
    EXPECT_EQ(r0.Temperatures[0].Text(), "0.00");  // a slot sampled before the log began
    const TLogBlock r1 = ReadLogBlock(path, 1);
    EXPECT_DOUBLE_EQ(r1.BlockStart, minute120);
    EXPECT_DOUBLE_EQ(r1.BlockEnd, minute120);
    EXPECT_EQ(r1.Temperatures[119].Text(), "99.00");
    EXPECT_EQ(r1.MaxTemp, -1000.0);  // the extremes are reset in the rotating minute
    EXPECT_EQ(r1.MinTemp, 1000.0);
    EXPECT_EQ(f.LogRecordIndex, 1);
    EXPECT_EQ(f.BlockSampleCount, 0);
    // The list was rebuilt just before the new record: it shows record 0 only.
    ASSERT_EQ(f.ListBox1->count(), 2);
    EXPECT_EQ(f.ListBox1->Item(0), "Current Block");
    EXPECT_EQ(f.ListBox1->Item(1), BlockPeriodText(r0));
    EXPECT_EQ(f.ListBox1->ItemIndex(), 0);
}

TEST_F(Logging, TheMinuteCountCarriesAcrossSessions)
{
    struct Case { int carried; int writesToRecord0; };
    for (const Case c : {Case{57, 62}, Case{119, 0}}) {
        SCOPED_TRACE(c.carried);
        f.StopLogging1Click();
        EngineTestAccess::State(f.Engine()).Session.BlockSampleCount = c.carried;
        const QString file = dir.filePath(QString("carried%1.hvx").arg(c.carried));
        path = file;
        CreateLog(file);
        TDateTime last = 0;
        for (int m = 0; m < c.writesToRecord0; ++m)
            last = Minute();
        EXPECT_EQ(Records(), 1);
        Minute();  // the rotating minute
        EXPECT_EQ(Records(), 2);
        const TLogBlock r0 = ReadLogBlock(file, 0);
        EXPECT_DOUBLE_EQ(r0.BlockEnd, last);  // 0 for a record that was never written
    }
}

TEST_F(Logging, StopThenCreateOnTheSameFileStartsAgainAtRecord0)
{
    CreateLog(path);
    for (int m = 0; m < 120; ++m)
        Minute();
    ASSERT_EQ(Records(), 2);
    f.StopLogging1Click();
    EXPECT_EQ(f.Label17->text(), "Logging OFF");
    Minute();
    EXPECT_EQ(Records(), 2);  // nothing is logged while stopped
    CreateLog(path);
    EXPECT_EQ(Records(), 1);
    EXPECT_EQ(f.LogRecordIndex, 0);
}

// Another program takes the log's name: the session writes nothing more,
// says so once, and the other file is left as it was.
TEST_F(Logging, ALogReplacedOrRemovedStopsTheSessionWithoutTouchingAnyFile)
{
    const QString other = dir.filePath("other.hvx");
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"moved over", [&] { QFile::copy(other, dir.filePath("o2")); std::rename(qPrintable(dir.filePath("o2")), qPrintable(path)); }},
        {"copied over", [&] { QFile to(path); to.open(QIODevice::WriteOnly | QIODevice::Truncate); QFile from(other); from.open(QIODevice::ReadOnly); to.write(from.readAll()); }},
        {"removed", [&] { QFile::remove(path); }},
    };
    for (const auto& [what, replace] : cases) {
        SCOPED_TRACE(what);
        f.StopLogging1Click();
        CreateLogFile(other, TLogBlock{});
        const QByteArray otherBytes = [&] { QFile o(other); o.open(QIODevice::ReadOnly); return o.readAll(); }();
        fx.Dialogs.Messages.clear();
        CreateLog(path);
        Minute();
        replace();
        const QByteArray before = [&] { QFile o(path); return o.open(QIODevice::ReadOnly) ? o.readAll() : QByteArray(); }();
        Minute();
        Minute();
        const QString message = "The log file " + path +
                                " was replaced or shortened by another program; logging has stopped.";
        EXPECT_EQ(fx.Dialogs.Texts(), QStringList{message});
        EXPECT_FALSE(f.LoggingOn);
        EXPECT_EQ(f.Label17->text(), "Logging OFF - log file replaced");
        const QByteArray after = [&] { QFile o(path); return o.open(QIODevice::ReadOnly) ? o.readAll() : QByteArray(); }();
        EXPECT_EQ(after, before);
        EXPECT_EQ(after.isEmpty() ? otherBytes : after, otherBytes);
        QFile::remove(path);
    }
}

TEST_F(Logging, ARotationWhoseRecordCouldNotBeSyncedIsNotAppendedTwice)
{
    CreateLog(path);
    for (int m = 1; m <= 119; ++m)
        Minute();
    {
        ScopedSyncFailure failing(EIO);
        Minute(50.0);  // the rotation's record is in the file, not yet on the disk
    }
    EXPECT_EQ(fx.Dialogs.Messages.size(), 1u);
    Minute(51.0);
    Minute(52.0);
    ASSERT_EQ(Records(), 2);
    EXPECT_EQ(f.LogRecordIndex, 1);
    EXPECT_EQ(ReadLogBlock(path, 1).Temperatures[119].Text(), "52.00");
    EXPECT_EQ(f.BlockSampleCount, 2);
}

// The timers run as the event loop runs them. An error out of the sampler's
// tick reaches the error report through the real timer connection, its box
// does not hold the sampler, and logging resumes by itself once the disk
// has room again.
TEST_F(Logging, TheSamplerKeepsItsRhythmWhileAnErrorBoxIsOpen)
{
    CreateLog(path);
    f.Timer1->setInterval(10);
    f.Timer2->setInterval(5);
    // Time passes in steps short of the watchdog's 30 s, a reading in each.
    const auto step = [&] {
        fx.Clock.AdvanceSeconds(20);
        fx.Line->Send("T36.50S37.00\n");
        QTest::qWait(40);
    };
    EngineTestAccess::State(f.Engine()).Session.BlockSampleCount = 119;  // the next logged minute rotates
    auto full = std::make_unique<ScopedFileSizeLimit>(kLogRecordSize + 1000);
    TDateTime sampledWhileOpen = 0;
    fx.Dialogs.WhileMessageOpen = [&](const QString&) {
        for (int i = 0; i < 12; ++i) {  // four minutes under the box
            step();
            if (i == 5)
                full.reset();  // room again
        }
        sampledWhileOpen = f.WindowTimes[119];
    };
    const TDateTime before = fx.Clock.Now();
    for (int i = 0; i < 6 && fx.Dialogs.Messages.empty(); ++i)
        step();
    ASSERT_EQ(fx.Dialogs.Messages.size(), 1u);
    EXPECT_EQ(fx.Dialogs.Messages[0].Type, MsgDlgType::Error);
    EXPECT_GE(ErrorReportRepeats(fx.Dialogs.Messages[0].Text), 1);  // retried under the box, not stacked
    EXPECT_GT(sampledWhileOpen, before + 2.0 / 1440);
    EXPECT_TRUE(f.LoggingOn);
    ASSERT_EQ(Records(), 2);
    const TLogBlock r1 = ReadLogBlock(path, 1);
    EXPECT_EQ(r1.Temperatures[119].Text(), "36.50");
    EXPECT_GT(r1.BlockEnd, r1.BlockStart);  // minutes were logged after the rotation
}

// A value too long for a slot's ten characters is not cut into another,
// plausible number: it is stored as a failed sample.
TEST_F(Logging, AnAbsurdReadingIsStoredAsAFailedSample)
{
    CreateLog(path);
    const std::pair<const char*, const char*> cases[] = {
        {"1e308", "-1000.00"}, {"-1e308", "-1000.00"}, {"123456789012.345", "-1000.00"},
        {"1234567.891", "1234567.89"}, {"-123456.78", "-123456.78"}, {"-1234567.8", "-1000.00"},
    };
    for (const auto& [reading, stored] : cases) {
        fx.Clock.AdvanceSeconds(60);
        f.Engine().ReceiveLine(QString("T%1S%1").arg(reading), f);
        RunHandler([&] { f.Timer2Timer(); });
        const TLogBlock r = ReadLogBlock(path, 0);
        EXPECT_EQ(r.Temperatures[119].Text(), stored) << reading;
        EXPECT_EQ(r.Setpoints[119].Text(), stored) << reading;
    }
}

TEST_F(Logging, ACreateThatFailsShowsTheStateAsItIs)
{
    CreateLog(path);
    f.StopLogging1Click();
    CreateLog(dir.filePath("no-such-folder/run2.hvx"));
    EXPECT_EQ(fx.Dialogs.Texts().back(), "File not found.");
    EXPECT_FALSE(f.LoggingOn);
    EXPECT_EQ(f.Label17->text(), "Logging OFF");
    EXPECT_EQ(f.LogFileName, path);
    EXPECT_EQ(f.Label16->text(), "Log File: " + path);
    EXPECT_EQ(f.LogRecordIndex, -1);
}

// A log that another session writes (a recorder, or another window) is
// refused before anything is written: it is not emptied.
TEST_F(Logging, ALogAnotherProgramWritesIsRefusedUntouched)
{
    SessionLog recorder;
    recorder.Continue(path, TLogBlock{});
    const QByteArray before = [&] { QFile o(path); o.open(QIODevice::ReadOnly); return o.readAll(); }();
    CreateLog(path);
    EXPECT_EQ(fx.Dialogs.Texts().back(),
              path + QString(" is being written by another program (process %1)").arg(::getpid()));
    EXPECT_FALSE(f.LoggingOn);
    EXPECT_EQ(f.Label17->text(), "Logging OFF");
    const QByteArray after = [&] { QFile o(path); o.open(QIODevice::ReadOnly); return o.readAll(); }();
    EXPECT_EQ(after, before);
    recorder.Close();
    CreateLog(path);
    EXPECT_TRUE(f.LoggingOn);
    EXPECT_EQ(Records(), 1);
}

TEST_F(Logging, OnlyARegularFileBecomesALog)
{
    const QString fifo = dir.filePath("fifo.hvx");
    ASSERT_EQ(::mkfifo(qPrintable(fifo), 0600), 0);
    for (const QString& notALog : {fifo, QString("/dev/full"), QString("/dev/zero")}) {
        CreateLog(notALog);
        EXPECT_EQ(fx.Dialogs.Texts().back(),
                  notALog + (notALog == fifo ? " is a FIFO" : " is a character device") + ", not a log file.");
        EXPECT_FALSE(f.LoggingOn);
    }
}

// A FIFO put in the log's place would block the rotation (its list opens the
// file for reading) for ever; it is another program's file, not the log.
TEST_F(Logging, AFifoInTheLogsPlaceStopsLoggingWithoutBlocking)
{
    CreateLog(path);
    for (int m = 1; m <= 119; ++m)
        Minute();
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(qPrintable(path), 0600), 0);
    Minute();
    EXPECT_EQ(fx.Dialogs.Texts().back(), "The log file " + path +
                                             " was replaced or shortened by another program; "
                                             "logging has stopped.");
    EXPECT_FALSE(f.LoggingOn);
}

TEST_F(Logging, ARotationWhoseAppendFailsIsRetriedAndNeverOverwritesTheCompletedBlock)
{
    CreateLog(path);
    for (int m = 1; m <= 119; ++m)
        Minute(20.0);
    const QByteArray completed = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    TDateTime firstOfBlock = 0;
    {
        // The disk is full: the record being appended does not fit.
        ScopedFileSizeLimit full(kLogRecordSize + 1000);
        firstOfBlock = Minute(50.0);
        Minute(51.0);
    }
    EXPECT_EQ(fx.Dialogs.Messages.size(), 2u);
    EXPECT_TRUE(f.LoggingOn);
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        EXPECT_EQ(file.readAll().left(kLogRecordSize), completed);  // nothing written over it
    }
    Minute(52.0);
    ASSERT_EQ(Records(), 2);
    EXPECT_EQ(ReadLogBlock(path, 0).Temperatures[119].Text(), "20.00");
    const TLogBlock r1 = ReadLogBlock(path, 1);
    // The new block owns the minutes that waited for it: it starts with the
    // first of them, and counts them.
    EXPECT_DOUBLE_EQ(r1.BlockStart, r1.SampleTimes[117]);
    EXPECT_NEAR(r1.SampleTimes[117], firstOfBlock, 1.0 / 86400);
    EXPECT_EQ(r1.Temperatures[119].Text(), "52.00");
    EXPECT_EQ(r1.Temperatures[118].Text(), "51.00");
    EXPECT_EQ(r1.Temperatures[117].Text(), "50.00");
    EXPECT_EQ(f.BlockSampleCount, 2);
    // The next rotation comes 120 logged minutes after the first of them,
    // before it could slide out of the record unwritten.
    for (int m = 1; m <= 117; ++m)
        Minute();
    EXPECT_EQ(Records(), 2);
    EXPECT_EQ(ReadLogBlock(path, 1).Temperatures[0].Text(), "50.00");
    Minute();
    EXPECT_EQ(Records(), 3);
}
