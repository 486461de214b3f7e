// harvix-recorder as a service manager runs it: restarts that append,
// signals that stop it cleanly, and refusals with their statuses.
#include "HttpFetch.h"
#include "LogFile.h"
#include "RecorderProcess.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/timex.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 FileSize(const QString& path) { return QFileInfo(path).size(); }

// A log of `records` blocks, each with its own times and texts.
void MakeLog(const QString& path, int records)
{
    for (int r = 0; r < records; ++r) {
        TLogBlock b;
        b.BlockStart = EncodeDateTime(2026, 3, 1 + r, 8, 0, 0);
        b.BlockEnd = b.BlockStart + 119.0 / 1440;
        b.MaxTemp = 38 + r;
        b.MinTemp = 35 + r;
        for (int i = 0; i < kBlockSlots; ++i) {
            b.Temperatures[i].SetText(QString::number(36.0 + r + i / 100.0, 'f', 2));
            b.Setpoints[i].SetText("37.00");
            b.SampleTimes[i] = b.BlockStart + i / 1440.0;
        }
        if (r == 0)
            CreateLogFile(path, b);
        else
            AppendLogBlock(path, b);
    }
}

// The recorder on a port that is never there: it logs failed samples and
// tries the port again every 30 seconds.
QStringList Args(const QTemporaryDir& dir, const QString& log)
{
    return {"--port", dir.filePath("no-such-port"), "--log", log, "--events", dir.filePath("events.log")};
}

// The words of the logging's own events: the trail of changes around them
// (program-started, settings, log-opened, ...) is ChangeTrailProcessTest's.
QStringList JournalWords(const QString& path)
{
    static const QStringList trail{"program-started", "program-stopped", "settings", "setting-changed",
                                   "seal-key-made", "log-created", "log-opened"};
    QStringList words;
    for (const QString& line : QString::fromUtf8(FileBytes(path)).split('\n', Qt::SkipEmptyParts))
        if (!trail.contains(line.section('\t', 1, 1)))
            words << line.section('\t', 1, 1);
    return words;
}

}  // namespace

TEST(RecorderProcess, ARestartAppendsAndKeepsEveryEarlierRecord)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("incubator-3.hvx");
    MakeLog(log, 3);
    const QByteArray before = FileBytes(log);
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        Child recorder(HARVIX_RECORDER_PATH, Args(dir, log));
        ASSERT_TRUE(WaitUntil([&] { return FileSize(log) == (3 + run) * kLogRecordSize; }))
            << recorder.Errors().toStdString();
        recorder.Signal(SIGTERM);
        ASSERT_TRUE(recorder.WaitForExit());
        EXPECT_EQ(recorder.Status(), 0) << recorder.Errors().toStdString();
        EXPECT_TRUE(recorder.Errors().contains(QString("into %1, record %2").arg(log).arg(2 + run)))
            << recorder.Errors().toStdString();
    }
    const QByteArray after = FileBytes(log);
    ASSERT_EQ(after.size(), 5 * kLogRecordSize);
    EXPECT_TRUE(after.left(before.size()) == before) << "an earlier record changed";
    EXPECT_NEAR(ReadLogBlock(log, 4).BlockStart, FromQDateTime(QDateTime::currentDateTime()), 60.0 / 86400);
}

TEST(RecorderProcess, AFileThatIsNoLogIsRefusedAndLeftAsItIs)
{
    QTemporaryDir dir;
    const QString notALog = dir.filePath("notes.hvx");
    const QByteArray text = QByteArray("Incubator 3: serviced on 2026-03-01\n").repeated(40);
    QFile f(notALog);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    const Finished r = RunToEnd(HARVIX_RECORDER_PATH, Args(dir, notALog), {}, 20000);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.contains(notALog + " is not a log file")) << r.err.toStdString();
    EXPECT_EQ(FileBytes(notALog), text);
}

// A log that ends in part of a record (an append that failed on a full disk,
// from an older version of the program) is taken on: the part is kept
// beside the log, the journal says so, and logging goes on.
TEST(RecorderProcess, ALogEndingInPartOfARecordIsMendedAndLoggingGoesOn)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("incubator-3.hvx");
    MakeLog(log, 17);
    const QByteArray records = FileBytes(log);
    const QByteArray part = records.left(3520);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(part);
    f.close();

    Child recorder(HARVIX_RECORDER_PATH, Args(dir, log));
    ASSERT_TRUE(WaitUntil([&] { return FileSize(log) == 18 * kLogRecordSize; })) << recorder.Errors().toStdString();
    recorder.Signal(SIGTERM);
    ASSERT_TRUE(recorder.WaitForExit());
    EXPECT_EQ(recorder.Status(), 0) << recorder.Errors().toStdString();
    EXPECT_TRUE(recorder.Errors().contains("Log repaired: " + log + ": a partial record of 3520 bytes"))
        << recorder.Errors().toStdString();
    EXPECT_TRUE(FileBytes(log).startsWith(records));
    EXPECT_EQ(FileBytes(log + ".fragment"), part);
    EXPECT_EQ(JournalWords(dir.filePath("events.log")).mid(0, 2), (QStringList{"log-repaired", "logging-started"}));
    EXPECT_EQ(RunToEnd(HVX_PATH, {"verify", log}).status, 0);
}

// Each stop signal, sent while minutes are being logged several times a
// second, ends the recorder with status 0 and a log of whole records that
// hvx reads; each in another region.
TEST(RecorderProcess, StopSignalsLeaveWholeRecords)
{
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    QTemporaryDir dir;
    const struct {
        int signal;
        const char* name;
        const char* region;
    } cases[] = {{SIGTERM, "SIGTERM", "C"}, {SIGINT, "SIGINT", "de_DE.UTF-8"}, {SIGHUP, "SIGHUP", "fi_FI.UTF-8"}};
    for (const auto& [signal, name, region] : cases) {
        SCOPED_TRACE(std::string(name) + " in " + region);
        const QString log = dir.filePath(QString(name) + ".hvx");
        Child recorder(HARVIX_RECORDER_PATH, Args(dir, log),
                       kFastClock + QStringList{QString("LANG=") + region, QString("LC_ALL=") + region});
        // Wait for logged minutes to be written: the first record's end moves.
        ASSERT_TRUE(WaitUntil([&] { return FileSize(log) > 0 && ReadLogBlock(log, 0).BlockEnd != 0; }))
            << recorder.Errors().toStdString();
        QThread::msleep(300 + 170 * signal % 400);
        recorder.Signal(signal);
        ASSERT_TRUE(recorder.WaitForExit());
        EXPECT_EQ(recorder.Status(), 0) << recorder.Errors().toStdString();
        EXPECT_TRUE(recorder.Errors().contains(QString("Stopping on ") + name)) << recorder.Errors().toStdString();
        EXPECT_EQ(FileSize(log) % kLogRecordSize, 0);

        const Finished verify = RunToEnd(HVX_PATH, {"verify", log});
        EXPECT_EQ(verify.status, 0) << verify.out.toStdString() << verify.err.toStdString();
        const Finished dump = RunToEnd(HVX_PATH, {"dump", log, "0"});
        EXPECT_EQ(dump.status, 0) << dump.err.toStdString();
        EXPECT_TRUE(dump.out.contains("-1000")) << "the minutes without a port are failed samples";
        EXPECT_EQ(JournalWords(dir.filePath("events.log")).last(), "logging-stopped");
    }
}

// A log moved away while the recorder logs into it is not written into
// again: the recorder stops with status 1, for its service manager to start
// it again on a new log at the path.
TEST(RecorderProcess, ALogMovedAwayEndsTheRunWithStatus1)
{
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    QTemporaryDir dir;
    const QString log = dir.filePath("incubator-3.hvx");
    Child recorder(HARVIX_RECORDER_PATH, Args(dir, log), kFastClock);
    ASSERT_TRUE(WaitUntil([&] { return FileSize(log) > 0 && ReadLogBlock(log, 0).BlockEnd != 0; }))
        << recorder.Errors().toStdString();
    const QString archived = dir.filePath("archived.hvx");
    ASSERT_TRUE(QFile::rename(log, archived));
    ASSERT_TRUE(recorder.WaitForExit());
    EXPECT_EQ(recorder.Status(), 1);
    EXPECT_TRUE(recorder.Errors().contains("replaced or shortened by another program")) << recorder.Errors().toStdString();
    EXPECT_FALSE(QFileInfo::exists(log));
    EXPECT_EQ(FileSize(archived) % kLogRecordSize, 0);
    EXPECT_EQ(RunToEnd(HVX_PATH, {"verify", archived}).status, 0);
}

// One writer per log: a second recorder on a log in use (a copied
// configuration) is refused with status 2, which a service manager does not
// restart, and writes nothing; the first logs on as if alone.
TEST(RecorderProcess, ASecondRecorderOnALogInUseExits2AndWritesNothing)
{
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    QTemporaryDir dir;
    const QString log = dir.filePath("shared.hvx");
    MakeLog(log, 2);
    const QByteArray earlier = FileBytes(log);
    Child first(HARVIX_RECORDER_PATH, Args(dir, log) + QStringList{"--name", "one"}, kFastClock);
    ASSERT_TRUE(WaitUntil([&] { return FileSize(log) == 3 * kLogRecordSize && ReadLogBlock(log, 2).BlockEnd != 0; }))
        << first.Errors().toStdString();

    const Finished second = RunToEnd(HARVIX_RECORDER_PATH, Args(dir, log) + QStringList{"--name", "two"}, {}, 20000);
    EXPECT_EQ(second.status, 2);
    EXPECT_TRUE(second.err.contains(QString("harvix-recorder: %1 is being written by another program (process %2)")
                                        .arg(log)
                                        .arg(first.Pid())))
        << second.err.toStdString();
    EXPECT_FALSE(second.err.contains("Logging two")) << second.err.toStdString();

    // The first goes on logging into its own record; nothing of the second's.
    const TDateTime end = ReadLogBlock(log, 2).BlockEnd;
    ASSERT_TRUE(WaitUntil([&] { return ReadLogBlock(log, 2).BlockEnd > end; })) << first.Errors().toStdString();
    first.Signal(SIGTERM);
    ASSERT_TRUE(first.WaitForExit());
    EXPECT_EQ(first.Status(), 0) << first.Errors().toStdString();
    const QByteArray after = FileBytes(log);
    ASSERT_EQ(after.size(), 3 * kLogRecordSize);
    EXPECT_TRUE(after.left(earlier.size()) == earlier);
    const Finished verify = RunToEnd(HVX_PATH, {"verify", log});
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString();
    EXPECT_EQ(JournalWords(dir.filePath("events.log")).count("logging-started"), 1);
}

// SIGUSR1 acknowledges the alarms: a recorder has nobody at a screen.
TEST(RecorderProcess, SigUsr1AcknowledgesTheAlarms)
{
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    QTemporaryDir dir;
    const QString journal = dir.filePath("events.log");
    Child recorder(HARVIX_RECORDER_PATH, Args(dir, dir.filePath("a.hvx")) + QStringList{"--comm-timeout", "1"},
                   kFastClock);
    ASSERT_TRUE(WaitUntil([&] { return JournalWords(journal).contains("alarm-raised"); }))
        << recorder.Errors().toStdString();
    EXPECT_FALSE(JournalWords(journal).contains("alarm-acknowledged"));
    recorder.Signal(SIGUSR1);
    ASSERT_TRUE(WaitUntil([&] { return JournalWords(journal).contains("alarm-acknowledged"); }));
    EXPECT_TRUE(recorder.Running());
    EXPECT_FALSE(recorder.WaitForError(QRegularExpression("(Alarm acknowledged: communication)")).isEmpty())
        << recorder.Errors().toStdString();
}

// The recorder asks the system, as adjtimex(2) answers here, whether its
// clock is kept synchronized: the journal and the metric say what the kernel
// says on this machine. That is a notice, no alarm, unless the lab asks for
// one (--alarm-clock-sync alarm): machines without a time server used to
// alarm, and mail everyone, for ever.
TEST(RecorderProcess, TheClockIsWatchedAsTheKernelReportsIt)
{
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    struct timex now {};
    const int state = adjtimex(&now);
    const bool synchronized = state != TIME_ERROR && !(now.status & STA_UNSYNC);
    for (const bool syncAlarm : {false, true}) {
        SCOPED_TRACE(syncAlarm ? "--alarm-clock-sync alarm" : "by default");
        QTemporaryDir dir;
        const QString journal = dir.filePath("events.log");
        QStringList args = Args(dir, dir.filePath("a.hvx")) + QStringList{"--alarm-clock", "on", "--metrics", "127.0.0.1:0"};
        if (syncAlarm)
            args << "--alarm-clock-sync" << "alarm";
        Child recorder(HARVIX_RECORDER_PATH, args, kFastClock);
        const QString address = recorder.WaitForError(QRegularExpression("on http://([0-9.:]+)/metrics"));
        ASSERT_FALSE(address.isEmpty()) << recorder.Errors().toStdString();
        // The system is asked when a minute's sample is taken.
        ASSERT_TRUE(WaitUntil([&] { return FileSize(dir.filePath("a.hvx")) > 0 && JournalWords(journal).size() >= 2; }));
        if (!synchronized)
            ASSERT_TRUE(WaitUntil([&] { return JournalWords(journal).contains("clock-unsynchronized"); }))
                << FileBytes(journal).toStdString();
        if (!synchronized && syncAlarm)
            ASSERT_TRUE(WaitUntil([&] { return JournalWords(journal).contains("alarm-raised"); }))
                << FileBytes(journal).toStdString();
        const HttpAnswer metrics = HttpFetch("http://" + address + "/metrics");
        EXPECT_TRUE(metrics.body.contains(QByteArray("\nharvix_clock_synchronized{incubator=\"a\"} ") +
                                          (synchronized ? "1" : "0")))
            << metrics.body.toStdString();
        EXPECT_EQ(JournalWords(journal).contains("clock-unsynchronized"), !synchronized);
        EXPECT_EQ(QString::fromUtf8(FileBytes(journal)).contains("alarm-raised\tclock: "), !synchronized && syncAlarm)
            << FileBytes(journal).toStdString();
    }
}

// A storm of stop signals, sent for as long as the recorder lives, stops it
// once: one message, status 0, a whole log.
TEST(RecorderProcess, AStormOfStopSignalsStopsItOnce)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("a.hvx");
    Child recorder(HARVIX_RECORDER_PATH, Args(dir, log));
    ASSERT_FALSE(recorder.WaitForError(QRegularExpression("(into .*, record 0)")).isEmpty())
        << recorder.Errors().toStdString();
    const auto pid = static_cast<pid_t>(recorder.Pid());
    // Until it is gone: a process that has ended stays a zombie, which takes
    // signals, until it is waited for, and it is not waited for here.
    const auto ended = [pid] {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        return !stat.open(QIODevice::ReadOnly) || QString::fromLatin1(stat.readAll()).section(") ", 1, 1).startsWith('Z');
    };
    QElapsedTimer t;
    t.start();
    for (int i = 0; !ended() && t.elapsed() < 10000; ++i)
        for (int k = 0; k < 50; ++k)
            ::kill(pid, SIGTERM);
    ASSERT_TRUE(recorder.WaitForExit());
    EXPECT_EQ(recorder.Status(), 0);
    EXPECT_EQ(recorder.Errors().count("Stopping on SIGTERM"), 1) << recorder.Errors().toStdString();
    EXPECT_EQ(FileSize(log) % kLogRecordSize, 0);
}

// Run by hand with its messages into a pipe whose reader goes away, the
// recorder is not ended by its next message: it stops on SIGTERM as ever.
TEST(RecorderProcess, AClosedPipeOnStandardErrorDoesNotEndIt)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("a.hvx");
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    QProcess recorder;
    recorder.setChildProcessModifier([w = ends[1]] {
        ::dup2(w, STDERR_FILENO);
        ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it
    });
    recorder.start(HARVIX_RECORDER_PATH, Args(dir, log));
    ASSERT_TRUE(recorder.waitForStarted());
    ::close(ends[1]);
    // Its first lines are read, then the reader goes.
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; !said.contains("record 0") && (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(ends[0]);
    ASSERT_TRUE(said.contains("record 0")) << said.toStdString();

    ::kill(static_cast<pid_t>(recorder.processId()), SIGTERM);  // says "Stopping on SIGTERM" first
    ASSERT_TRUE(recorder.waitForFinished(10000));
    EXPECT_EQ(recorder.exitStatus(), QProcess::NormalExit) << "ended by signal " << recorder.exitCode();
    EXPECT_EQ(recorder.exitCode(), 0);
    EXPECT_EQ(JournalWords(dir.filePath("events.log")).last(), "logging-stopped");
}

// A name comes from whoever configured the recorder: "%1" in it is text,
// and a line break or an escape in it never starts a line of its own in the
// service's log or reaches the terminal.
TEST(RecorderProcess, ANameIsSaidAsOneLineAsItIs)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("a.hvx");
    Child recorder(HARVIX_RECORDER_PATH, Args(dir, log) + QStringList{"--name", "inc %1 %2\r\nforged line\x1b[2J"});
    const QString said = recorder.WaitForError(QRegularExpression("(Logging .*record \\d+)\n"));
    EXPECT_EQ(said, "Logging inc %1 %2  forged line [2J into " + log + ", record 0") << recorder.Errors().toStdString();
    EXPECT_FALSE(recorder.Errors().contains('\x1b'));
    for (const QString& line : recorder.Errors().split('\n'))
        EXPECT_FALSE(line.startsWith("forged line")) << line.toStdString();
}

TEST(RecorderProcess, RefusalsSayWhyWithTheirStatus)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const QString takenAddress = QString("127.0.0.1:%1").arg(taken.serverPort());
    const QString log = dir.filePath("x.hvx");
    const struct {
        QStringList args;
        int status;
        QString message;
    } cases[] = {
        {{"--bogus"}, 2, "harvix-recorder: Unknown option 'bogus'"},
        {{"--log", log}, 2, "no serial port"},
        {Args(dir, log) + QStringList{"--alarm-delay", "soon"}, 2, "--alarm-delay: 'soon'"},
        {Args(dir, dir.filePath("plain/x.hvx")), 1, "cannot write the log: " + dir.filePath("plain/x.hvx")},
        {Args(dir, dir.path()), 1, "cannot write the log: " + dir.path()},
        {Args(dir, log) + QStringList{"--metrics", takenAddress}, 1, "cannot listen on " + takenAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Finished r = RunToEnd(HARVIX_RECORDER_PATH, c.args, {}, 20000);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(log)) << "nothing is logged when the metrics address is taken";

    const Finished help = RunToEnd(HARVIX_RECORDER_PATH, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: harvix-recorder"));
}

// The recorder runs where no desktop runs: its link names no Qt Gui or
// Widgets library.
TEST(RecorderProcess, LinksNoGuiLibrary)
{
    const Finished r = RunToEnd("readelf", {"--dynamic", HARVIX_RECORDER_PATH});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QStringList needed;
    for (const QString& line : QString::fromUtf8(r.out).split('\n'))
        if (line.contains("(NEEDED)"))
            needed << line.section('[', 1).section(']', 0, 0);
    for (const char* lib : {"libQt6Core.so.6", "libQt6SerialPort.so.6", "libQt6HttpServer.so.6", "libQt6Network.so.6"})
        EXPECT_TRUE(needed.contains(lib)) << lib << " in " << needed.join(' ').toStdString();
    for (const QString& lib : needed)
        EXPECT_FALSE(lib.contains("Gui") || lib.contains("Widgets") || lib.contains("OpenGL")) << lib.toStdString();
}
