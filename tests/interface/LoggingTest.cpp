// Logging sessions: the log file written minute by minute, rotated every
// 120 logged minutes. Records are checked through the log file code.
#include "Application.h"
#include "InterfaceFixture.h"
#include "LogFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    }
    // One logged minute with the given reading; returns its time.
    TDateTime Minute(double temp = 37.0)
    {
        f.StringGrid1->SetCells(1, 1, QString::number(temp, 'f', 2));
        f.StringGrid1->SetCells(1, 2, "37.00");
        fx.Clock.AdvanceSeconds(60);
        RunHandler([&] { f.Timer2Timer(); });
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
        f.BlockSampleCount = c.carried;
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

TEST_F(Logging, AFailingWriteIsReportedEveryMinuteAndLeavesTheRecordsAlone)
{
    CreateLog(path);
    Minute();
    QFile::remove(path);
    Minute();
    Minute();
    const QStringList texts = fx.Dialogs.Texts();
    EXPECT_EQ(texts.count("File not found."), 2);
    EXPECT_FALSE(QFile::exists(path));  // a write never creates the file again
    EXPECT_TRUE(f.LoggingOn);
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

TEST_F(Logging, ADiskFullLogIsReportedAsDiskFull)
{
    if (!QFileInfo("/dev/full").isWritable())
        GTEST_SKIP() << "no /dev/full here";
    path = "/dev/full";
    CreateLog(path);
    EXPECT_EQ(fx.Dialogs.Texts().back(), "Disk full.");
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
    // Someone puts a folder where the log was: the append cannot write.
    const QString aside = dir.filePath("aside.hvx");
    ASSERT_TRUE(QFile::rename(path, aside));
    ASSERT_TRUE(QDir().mkdir(path));
    Minute(50.0);
    Minute(51.0);
    EXPECT_EQ(fx.Dialogs.Texts().count("File access denied."), 2);
    ASSERT_TRUE(QDir().rmdir(path));
    ASSERT_TRUE(QFile::rename(aside, path));
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        EXPECT_EQ(file.readAll(), completed);  // nothing was written while pending
    }
    const TDateTime appended = Minute(52.0);
    ASSERT_EQ(Records(), 2);
    EXPECT_EQ(ReadLogBlock(path, 0).Temperatures[119].Text(), "20.00");
    const TLogBlock r1 = ReadLogBlock(path, 1);
    EXPECT_DOUBLE_EQ(r1.BlockStart, appended);
    EXPECT_EQ(r1.Temperatures[119].Text(), "52.00");
    EXPECT_EQ(r1.Temperatures[118].Text(), "51.00");
    EXPECT_EQ(f.BlockSampleCount, 0);
    // The next rotation comes 120 logged minutes after the one that succeeded.
    for (int m = 1; m <= 119; ++m)
        Minute();
    EXPECT_EQ(Records(), 2);
    Minute();
    EXPECT_EQ(Records(), 3);
}
