// harvix-recorder crashed for real: a power cut in the middle of a minute's
// write (a preloaded shim writes part of the write and kills the program
// there), SIGKILL at random moments over fifty restarts, and write faults
// injected by fiu-run into the built program. After each, the log reads
// clean, nothing written before is lost or changed, and logging goes on.
#include "LogFile.h"
#include "RecordSidecar.h"
#include "RecorderProcess.h"
#include "HttpFetch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

const QString kFiuRun = "/usr/bin/fiu-run";
const QString kFiuLibraries[] = {"/usr/lib/fiu/fiu_run_preload.so", "/usr/lib/fiu/fiu_posix_preload.so"};

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 FileSize(const QString& path) { return QFileInfo(path).size(); }

// The recorder on a clock 120 times as fast (two minutes a second), started
// `aheadSeconds` after now, with `preload` loaded before faketime. It runs on
// GLib's event loop, whose time-outs faketime speeds up too. Faster, a
// recorder kept waiting by a busy machine for a quarter of a second would
// find the line silent for the watchdog's 30 seconds.
QStringList FastClock(qint64 aheadSeconds, const QStringList& preload = {}, const QStringList& more = {})
{
    return QStringList{"env", "ASAN_OPTIONS=verify_asan_link_order=0",
                       "LD_PRELOAD=" + (preload + QStringList{kFaketimeLibrary}).join(' '),
                       QString("FAKETIME=+%1 x120").arg(aheadSeconds), "QT_NO_GLIB="} +
           more;
}

// Seconds from now to just after the newest time the log holds: a recorder
// started that far ahead goes on where the last one stopped.
qint64 AheadOf(const QString& log)
{
    TDateTime newest = 0;
    for (int r = 0; r < FileSize(log) / kLogRecordSize; ++r) {
        const TLogBlock b = ReadLogBlock(log, r);
        newest = std::max({newest, b.BlockStart, b.BlockEnd});
    }
    return std::max<qint64>(0, QDateTime::currentDateTime().secsTo(ToQDateTime(newest)) + 90);
}

// The simulated incubator, warming from room temperature, a line every
// 20 ms of real time: 2.4 s of the fast clock.
struct Incubator {
    explicit Incubator(const QTemporaryDir& dir)
        : link(dir.filePath("incubator.tty")),
          sim(INCUBATOR_SIM_PATH, {"--link", link, "--interval", "0.02", "--start-temp", "20"})
    {
        WaitUntil([&] { return QFileInfo::exists(link); });
    }
    QString link;
    Child sim;
};

QStringList RecorderArgs(const QTemporaryDir& dir, const Incubator& incubator, const QString& log)
{
    return {"--port", incubator.link, "--log", log, "--events", dir.filePath("events.log")};
}

QStringList JournalWords(const QString& path)
{
    QStringList words;
    for (const QString& line : QString::fromUtf8(FileBytes(path)).split('\n', Qt::SkipEmptyParts))
        words << line.section('\t', 1, 1);
    return words;
}

// hvx verify's findings on `log`. The watchdog's reopening of the port
// starts the extremes anew in the middle of a block, so after a link lost
// (on a busy machine, a quarter of a second of the fast clock's 30 seconds)
// earlier samples of the block may lie outside them: those findings are the
// reopening's, not a crash's, and are left out when the journal shows one.
QStringList VerifyFindings(const QString& log, const QString& journal)
{
    const Finished verify = RunToEnd(HVX_PATH, {"verify", log});
    QStringList findings = QString::fromUtf8(verify.out).split('\n', Qt::SkipEmptyParts);
    if (verify.status != 0 && findings.isEmpty())
        findings << "hvx verify: status " + QString::number(verify.status) + ": " + verify.err;
    if (JournalWords(journal).contains("link-lost"))
        findings.removeIf([](const QString& f) { return f.contains(" MinTemp ") || f.contains(" MaxTemp "); });
    return findings;
}

// The sanitizer runtime the recorder was built with, if any. It must come
// before fiu's libraries: fiu's malloc, found first otherwise, runs before
// fiu has set itself up, while the runtime starts.
QStringList SanitizerRuntime()
{
    const Finished ldd = RunToEnd("ldd", {HARVIX_RECORDER_PATH});
    for (const QString& line : QString::fromUtf8(ldd.out).split('\n'))
        if (line.trimmed().startsWith("libasan.so"))
            return {line.section("=> ", 1).section(' ', 0, 0)};
    return {};
}

}  // namespace

// A power cut in the middle of a minute's write, made by the shim: the
// record cut after 2,048 of its bytes is completed from the sidecar at the
// next start; a sidecar cut short is ignored, and its record was not yet
// touched. Every minute before the cut is in place.
TEST(RecorderCrash, AMinutesWriteCutShortIsMendedAtTheNextStart)
{
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    const struct {
        const char* what;
        QString file;
        qint64 size;
        int bytes;
        bool completed;
    } cuts[] = {
        {"the record cut after 2048 of its bytes", "incubator.hvx", kLogRecordSize, 2048, true},
        {"the sidecar cut after 4096 of its bytes", "incubator.hvx.sidecar", kSidecarSize, 4096, false},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.what);
        QTemporaryDir dir;
        const Incubator incubator(dir);
        const QString log = dir.filePath("incubator.hvx"), saved = dir.filePath("cut.bin");
        {
            // Two minutes logged, then a stop: the record before the cut one.
            Child first(HARVIX_RECORDER_PATH, RecorderArgs(dir, incubator, log), FastClock(0));
            ASSERT_TRUE(WaitUntil([&] { return FileSize(log) > 0 && ReadLogBlock(log, 0).BlockEnd != 0; }))
                << first.Errors().toStdString();
            first.Signal(SIGTERM);
            ASSERT_TRUE(first.WaitForExit());
        }
        const QByteArray earlier = FileBytes(log);

        // The start's append is the first record-sized write, its sidecar
        // the first sidecar-sized one: the sixth is a minute's.
        Child cutShort(HARVIX_RECORDER_PATH, RecorderArgs(dir, incubator, log),
                       FastClock(AheadOf(log), {SHIM_PATH},
                                 {"HARVIX_CUT_FILE=" + cut.file, QString("HARVIX_CUT_SIZE=%1").arg(cut.size),
                                  "HARVIX_CUT_AFTER=5", QString("HARVIX_CUT_BYTES=%1").arg(cut.bytes),
                                  "HARVIX_CUT_SAVE=" + saved}));
        ASSERT_TRUE(cutShort.WaitForExit(60000));
        ASSERT_EQ(cutShort.Status(), -1) << "not killed in the write: " << cutShort.Errors().toStdString();
        const QByteArray intended = FileBytes(saved);
        ASSERT_EQ(intended.size(), cut.size);
        const qint64 index = FileSize(log) / kLogRecordSize - 1;
        ASSERT_EQ(index, earlier.size() / kLogRecordSize);
        const QByteArray expected = cut.completed ? intended : DecodeSidecar(intended)->before;
        if (cut.completed) {
            const QByteArray torn = FileBytes(log).mid(index * kLogRecordSize);
            EXPECT_TRUE(torn.startsWith(intended.left(cut.bytes)) && torn != intended) << "the write was not cut";
        }
        // Readers take the record as it was to be, and write nothing.
        const QByteArray beforeRestart = FileBytes(log);
        EXPECT_EQ(VerifyFindings(log, dir.filePath("events.log")).join("\n").toStdString(), "");
        EXPECT_EQ(FileBytes(log), beforeRestart);

        Child next(HARVIX_RECORDER_PATH, RecorderArgs(dir, incubator, log), FastClock(AheadOf(log)));
        ASSERT_TRUE(WaitUntil([&] { return FileSize(log) == (index + 2) * kLogRecordSize; }))
            << next.Errors().toStdString();
        next.Signal(SIGTERM);
        ASSERT_TRUE(next.WaitForExit());
        EXPECT_EQ(next.Status(), 0) << next.Errors().toStdString();
        const QByteArray after = FileBytes(log);
        EXPECT_TRUE(after.startsWith(earlier)) << "an earlier record changed";
        EXPECT_TRUE(after.mid(index * kLogRecordSize, kLogRecordSize) == expected)
            << "the cut record is not what the minute's write was to make, or what it was before";
        EXPECT_EQ(next.Errors().contains("Log repaired: " + log + ", record " + QString::number(index)),
                  cut.completed)
            << next.Errors().toStdString();
        EXPECT_EQ(JournalWords(dir.filePath("events.log")).contains("log-repaired"), cut.completed);
        EXPECT_EQ(VerifyFindings(log, dir.filePath("events.log")).join("\n").toStdString(), "");
    }
}

// SIGKILL at random moments, fifty times, on a fast clock: after each kill
// the log reads clean, every minute read before is still there with the same
// reading, and the next start goes on logging.
TEST(RecorderCrash, FiftyKillsAtRandomMomentsLeaveAWholeLog)
{
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    QTemporaryDir dir;
    const Incubator incubator(dir);
    const QString log = dir.filePath("incubator.hvx");
    QRandomGenerator random(20261217);
    std::map<QString, QString> seen;
    int kills = 0, completed = 0;
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        Child recorder(HARVIX_RECORDER_PATH, RecorderArgs(dir, incubator, log),
                       FastClock(run == 0 ? 0 : AheadOf(log)));
        ASSERT_FALSE(recorder.WaitForError(QRegularExpression("(Logging \\S+ into)"), 20000).isEmpty())
            << recorder.Errors().toStdString();
        completed += recorder.Errors().count("Log repaired: ");
        QThread::msleep(100 + random.bounded(1400));
        recorder.Signal(SIGKILL);
        ASSERT_TRUE(recorder.WaitForExit());
        ++kills;

        ASSERT_EQ(VerifyFindings(log, dir.filePath("events.log")).join("\n").toStdString(), "");
        const std::map<QString, QString> rows = CsvRows(HVX_PATH, log);
        for (const auto& [time, reading] : seen)
            ASSERT_TRUE(rows.contains(time) && rows.at(time) == reading) << "lost or changed: " << time.toStdString();
        seen = rows;
    }
    Child last(HARVIX_RECORDER_PATH, RecorderArgs(dir, incubator, log), FastClock(AheadOf(log)));
    ASSERT_FALSE(last.WaitForError(QRegularExpression("(Logging \\S+ into)"), 20000).isEmpty());
    completed += last.Errors().count("Log repaired: ");
    last.Signal(SIGTERM);
    ASSERT_TRUE(last.WaitForExit());
    EXPECT_EQ(last.Status(), 0);
    QFile::remove(SidecarPath(log));
    EXPECT_EQ(VerifyFindings(log, dir.filePath("events.log")).join("\n").toStdString(), "") << "without the sidecar";
    EXPECT_GE(seen.size(), 50u);
    std::printf("%d kills, %zu minutes logged, %d records completed from the sidecar at a start\n", kills,
                seen.size(), completed);
}

// Write faults injected by fiu-run into the built recorder while it logs:
// every minute that could not be written is said, journaled and counted in
// harvix_log_write_errors_total; nothing logged before is changed; and once
// the fault ends, minutes are written again.
TEST(RecorderCrash, WriteFaultsFromFiuAreReportedAndLoggingResumes)
{
    if (!QFileInfo::exists(kFiuRun) || !QFileInfo::exists(kFiuLibraries[1]))
        GTEST_SKIP() << "fiu-run is not installed (Debian package fiu-utils)";
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    const struct {
        const char* what;
        QStringList enable;
        QStringList points;
        bool reported;  // a short write that the next one completes is no fault
    } faults[] = {
        {"EIO", {"enable name=posix/io/rw/pwrite,failinfo=5"}, {"posix/io/rw/pwrite"}, true},
        {"ENOSPC", {"enable name=posix/io/rw/pwrite,failinfo=28"}, {"posix/io/rw/pwrite"}, true},
        {"short writes", {"enable name=posix/io/rw/pwrite/reduce"}, {"posix/io/rw/pwrite/reduce"}, false},
        {"short writes, half of the writes failing with ENOSPC",
         {"enable name=posix/io/rw/pwrite/reduce", "enable_random name=posix/io/rw/pwrite,probability=0.5,failinfo=28"},
         {"posix/io/rw/pwrite/reduce", "posix/io/rw/pwrite"},
         true},
        {"EIO from fdatasync", {"enable name=posix/io/sync/fdatasync,failinfo=5"}, {"posix/io/sync/fdatasync"}, true},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        QTemporaryDir dir;
        const Incubator incubator(dir);
        const QString log = dir.filePath("incubator.hvx"), control = dir.filePath("fiu");
        // fiu-run sets its own LD_PRELOAD; env puts faketime's beside it.
        Child recorder(kFiuRun, QStringList{"-x", "-f", control} +
                                    FastClock(0, SanitizerRuntime() + QStringList{kFiuLibraries[0], kFiuLibraries[1]},
                                              {HARVIX_RECORDER_PATH}) +
                                    RecorderArgs(dir, incubator, log) + QStringList{"--metrics", "127.0.0.1:0"});
        const QString metrics = recorder.WaitForError(QRegularExpression("on http://([0-9.:]+)/metrics"), 20000);
        ASSERT_FALSE(metrics.isEmpty()) << recorder.Errors().toStdString();
        const auto counter = [&](const QString& name) {
            for (const QString& line : QString::fromUtf8(HttpFetch("http://" + metrics + "/metrics").body).split('\n'))
                if (line.startsWith(name + "{"))
                    return line.section(' ', -1).toLongLong();
            return qint64{-1};
        };
        ASSERT_TRUE(WaitUntil([&] { return counter("harvix_log_writes_total") >= 3; }, 30000))
            << recorder.Errors().toStdString();
        const QByteArray records = FileBytes(log);
        const std::map<QString, QString> before = CsvRows(HVX_PATH, log);

        const auto fiuCtrl = [&](const QString& command) {
            const Finished r = RunToEnd("fiu-ctrl", {"-f", control, "-c", command, QString::number(recorder.Pid())});
            EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
        };
        for (const QString& command : fault.enable)
            fiuCtrl(command);
        const qint64 writesBefore = counter("harvix_log_writes_total");
        if (fault.reported)
            ASSERT_TRUE(WaitUntil([&] { return counter("harvix_log_write_errors_total") >= 3; }, 30000))
                << recorder.Errors().toStdString();
        else
            ASSERT_TRUE(WaitUntil([&] { return counter("harvix_log_writes_total") >= writesBefore + 3; }, 30000))
                << recorder.Errors().toStdString();
        for (const QString& point : fault.points)
            fiuCtrl("disable name=" + point);
        const qint64 writes = counter("harvix_log_writes_total");
        ASSERT_TRUE(WaitUntil([&] { return counter("harvix_log_writes_total") >= writes + 3; }, 30000))
            << "logging did not resume: " << recorder.Errors().toStdString();
        EXPECT_EQ(counter("harvix_log_write_errors_total") > 0, fault.reported);
        recorder.Signal(SIGTERM);
        ASSERT_TRUE(recorder.WaitForExit());

        EXPECT_EQ(recorder.Errors().contains("Logged minute not written: " + log), fault.reported)
            << recorder.Errors().toStdString();
        EXPECT_EQ(JournalWords(dir.filePath("events.log")).count("error") >= 3, fault.reported);
        // Earlier records as they were; the current one only grew.
        const QByteArray after = FileBytes(log);
        EXPECT_TRUE(after.left(records.size() - kLogRecordSize) == records.left(records.size() - kLogRecordSize));
        EXPECT_EQ(after.size() % kLogRecordSize, 0);
        const std::map<QString, QString> rows = CsvRows(HVX_PATH, log);
        for (const auto& [time, reading] : before)
            EXPECT_TRUE(rows.contains(time) && rows.at(time) == reading) << "lost or changed: " << time.toStdString();
        EXPECT_EQ(VerifyFindings(log, dir.filePath("events.log")).join("\n").toStdString(), "");
    }
}

namespace {

// Minutes since the epoch of a CSV row's local time ("2026-12-17T10:07").
qint64 RowMinute(const QByteArray& row)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(row.left(16)), "yyyy-MM-ddTHH:mm");
    return t.isValid() ? QDateTime(t.date(), t.time(), QTimeZone::utc()).toSecsSinceEpoch() / 60 : -1;
}

// The disk full around a block's rotation and freed a few minutes later: a
// log on a 64 KiB tmpfs, the recorder on the fast clock. Every minute is in
// the log once the disk has room again, with no gap, nothing for verify to
// find, and a seal that checks. (The new record used to count its minutes
// from the append that succeeded: the minutes that waited for it slid out of
// it before the next rotation, and the seal no longer matched the log.)
TEST(RecorderCrash, ADiskFullAtARotationLosesNoMinute)
{
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    QTemporaryDir dir;
    const QString disk = dir.filePath("disk");
    ASSERT_TRUE(QDir().mkdir(disk));
    if (::geteuid() != 0 || RunToEnd("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", disk}).status != 0)
        GTEST_SKIP() << "this machine lets the test mount no tmpfs (it needs root and a mount namespace that "
                        "allows it); the file-seam test in engine_tests covers the same rotation";
    struct Unmount {
        QString at;
        ~Unmount() { RunToEnd("umount", {"-l", at}); }
    } unmount{disk};

    const Incubator incubator(dir);
    const QString log = disk + "/incubator.hvx", filler = disk + "/filler";
    Child recorder(HARVIX_RECORDER_PATH,
                   RecorderArgs(dir, incubator, log) + QStringList{"--seal-key", dir.filePath("seal.key")},
                   FastClock(0));
    // Minutes logged into the first record, from its block start to its end.
    const auto loggedInFirst = [&] {
        if (FileSize(log) < kLogRecordSize)
            return 0.0;
        const TLogBlock b = ReadLogBlock(log, 0);
        return b.BlockEnd > 0 ? (b.BlockEnd - b.BlockStart) * 1440 : 0.0;
    };
    ASSERT_TRUE(WaitUntil([&] { return loggedInFirst() >= 117.5; }, 240000)) << recorder.Errors().toStdString();
    {
        // Full, before the rotation's append; freed once its writes have
        // failed for a few minutes.
        QFile fill(filler);
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
        const QByteArray kib(1024, 'x');
        while (fill.write(kib) == kib.size() && fill.flush())
            ;
    }
    EXPECT_TRUE(WaitUntil([&] { return recorder.Errors().count("Disk full") >= 3; },
                          60000))
        << recorder.Errors().toStdString();
    QFile::remove(filler);
    // Until the block after the one that waited has begun: its minutes are
    // the ones that slid out before.
    ASSERT_TRUE(WaitUntil([&] { return FileSize(log) >= 3 * kLogRecordSize; }, 240000)) << recorder.Errors().toStdString();
    recorder.Signal(SIGTERM);
    ASSERT_TRUE(recorder.WaitForExit());

    const Finished csv = RunToEnd(HVX_PATH, {"csv", log});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    qint64 previous = -1;
    QStringList gaps;
    for (const QByteArray& row : csv.out.split('\n').mid(1)) {
        const qint64 minute = RowMinute(row);
        if (minute < 0)
            continue;
        if (previous >= 0 && minute != previous + 1)
            gaps << QString::fromLatin1(row.left(16));
        previous = minute;
    }
    EXPECT_TRUE(gaps.isEmpty()) << "minutes missing before " << gaps.join(", ").toStdString();
    const Finished verify = RunToEnd(HVX_PATH, {"verify", log});
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString();
    const Finished seal = RunToEnd(HVX_PATH, {"verify", log, "--seal"});
    EXPECT_EQ(seal.status, 0) << seal.out.toStdString() << seal.err.toStdString();
}

}  // namespace
