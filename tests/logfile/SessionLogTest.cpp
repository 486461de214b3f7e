// The session's log file: written only while it is still the file the
// session created, holding the record the session last wrote.
#include "IoErrorCode.h"
#include "LogFile.h"
#include "LogFileTestSupport.h"
#include "RecordSidecar.h"
#include "SessionLog.h"
#include "SyncFailure.h"

#include <QDir>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

void WriteSidecarFile(const QString& logPath, const RecordRewrite& rewrite)
{
    WriteFileBytes(logPath + ".sidecar", EncodeSidecar(rewrite));
}

class SessionLogTest : public TempFolder {
protected:
    QString path = PathOf("run1.hvx");
    QString other = PathOf("other.hvx");
    SessionLog log;

    // A session two records long, its current record written once.
    void TwoRecords()
    {
        log.Create(path, NumberedBlock(0));
        log.Append(TLogBlock{});
        log.Write(NumberedBlock(1));
    }
};

TEST_F(SessionLogTest, WritesGoToTheRecordTheFileReallyHas)
{
    TwoRecords();
    EXPECT_EQ(log.Index(), 1);
    EXPECT_EQ(FileBytes(path), SerializeLogBlock(NumberedBlock(0)) + SerializeLogBlock(NumberedBlock(1)));
    // A record another program added behind ours does not stop us: the next
    // append goes behind it, as an append always does.
    AppendLogBlock(path, NumberedBlock(7));
    log.Append(NumberedBlock(2));
    EXPECT_EQ(log.Index(), 3);
    log.Write(NumberedBlock(3));
    EXPECT_EQ(FileBytes(path).mid(3 * kLogRecordSize), SerializeLogBlock(NumberedBlock(3)));
}

TEST_F(SessionLogTest, AFileThatIsNoLongerTheSessionsIsNeverWritten)
{
    const std::pair<const char*, std::function<void(const QString&, const QString&)>> cases[] = {
        {"moved over", [](const QString& p, const QString& o) { QFile::remove(p); QFile::rename(o, p); }},
        {"copied over", [](const QString& p, const QString& o) { WriteFileBytes(p, FileBytes(o)); }},
        {"shortened", [](const QString& p, const QString&) { QFile(p).resize(kLogRecordSize + 100); }},
        {"emptied", [](const QString& p, const QString&) { QFile(p).resize(0); }},
        {"deleted", [](const QString& p, const QString&) { QFile::remove(p); }},
    };
    for (const auto& [what, replace] : cases) {
        SCOPED_TRACE(what);
        log = SessionLog{};
        TwoRecords();
        CreateLogFile(other, NumberedBlock(5));
        AppendLogBlock(other, NumberedBlock(6));
        replace(path, other);
        const QByteArray before = FileBytes(path);
        const bool existed = QFile::exists(path);
        for (const auto& call : {std::function<void()>([&] { log.Write(NumberedBlock(9)); }),
                                 std::function<void()>([&] { log.Append(NumberedBlock(9)); })}) {
            try {
                call();
                ADD_FAILURE() << "wrote into a file that is not the session's";
            } catch (const ELogReplaced& e) {
                EXPECT_EQ(e.Message(), "The log file " + path +
                                           " was replaced or shortened by another program; "
                                           "logging has stopped.");
            }
        }
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_EQ(QFile::exists(path), existed);  // a write never creates the file again
        QFile::remove(path);
        QFile::remove(other);
    }
}

TEST_F(SessionLogTest, AnAppendWhoseSyncFailsCountsAsAppendedOnce)
{
    log.Create(path, NumberedBlock(0));
    {
        ScopedSyncFailure failing(EIO);
        EXPECT_NE(IoCodeOf([&] { log.Append(TLogBlock{}); }), 0);
    }
    EXPECT_EQ(log.Index(), 1);
    log.Write(NumberedBlock(1));
    EXPECT_EQ(FileBytes(path), SerializeLogBlock(NumberedBlock(0)) + SerializeLogBlock(NumberedBlock(1)));
}

// A full disk took part of a rotation's record and refused the rest: the
// part is cut off again, so that the log stays a log for the next start.
TEST_F(SessionLogTest, AnAppendThatFindsNoRoomLeavesNoPartOfItsRecord)
{
    log.Create(path, NumberedBlock(0));
    {
        ScopedFileSizeLimit full(kLogRecordSize + 1000);  // part of a record fits
        EXPECT_NE(IoCodeOf([&] { log.Append(TLogBlock{}); }), 0);
        EXPECT_EQ(FileBytes(path), SerializeLogBlock(NumberedBlock(0)));
    }
    EXPECT_EQ(log.Index(), 0);
    log.Append(NumberedBlock(1));
    EXPECT_EQ(log.Index(), 1);
    EXPECT_EQ(FileBytes(path), SerializeLogBlock(NumberedBlock(0)) + SerializeLogBlock(NumberedBlock(1)));
}

// A recorder restarted after a power cut goes on with its log: every
// earlier block stays, and a file that is no log is not touched.
TEST_F(SessionLogTest, GoingOnWithALogKeepsEveryEarlierRecord)
{
    CreateLogFile(path, NumberedBlock(0));
    AppendLogBlock(path, NumberedBlock(1));
    const QByteArray before = FileBytes(path);
    log.Continue(path, NumberedBlock(2));
    EXPECT_EQ(log.Index(), 2);
    EXPECT_EQ(FileBytes(path), before + SerializeLogBlock(NumberedBlock(2)));
    log.Write(NumberedBlock(3));
    EXPECT_EQ(FileBytes(path), before + SerializeLogBlock(NumberedBlock(3)));

    SessionLog fresh;
    fresh.Continue(other, NumberedBlock(4));  // none there yet: a new log
    EXPECT_EQ(FileBytes(other), SerializeLogBlock(NumberedBlock(4)));

    WriteFileBytes(other, QByteArray(5000, 'x'));
    EXPECT_THROW(fresh.Continue(other, NumberedBlock(5)), ENotALog);
    EXPECT_EQ(FileBytes(other), QByteArray(5000, 'x'));
}

// The mark of an append that failed (a full disk, a power cut, an older
// program): whole records, then part of one. The log is taken on, and the
// part is kept beside it; a file whose records are no log records is not.
TEST_F(SessionLogTest, ALogEndingInPartOfARecordIsTakenOnWithThePartKeptAside)
{
    const QByteArray whole = SerializeLogBlock(NumberedBlock(0)) + SerializeLogBlock(NumberedBlock(1));
    const QByteArray part = SerializeLogBlock(NumberedBlock(2)).left(3520);
    const struct {
        const char* what;
        QByteArray records, fragment;
    } cases[] = {
        {"behind whole records", whole, part},
        {"a first record cut short", {}, part},
        {"a single byte", whole, part.left(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        for (const QString& fragmentPath : {path + ".fragment", path + ".fragment.2"}) {
            WriteFileBytes(path, c.records + c.fragment);
            log.Continue(path, NumberedBlock(5));
            EXPECT_EQ(FileBytes(path), c.records + SerializeLogBlock(NumberedBlock(5)));
            EXPECT_EQ(log.Index(), c.records.size() / kLogRecordSize);
            EXPECT_EQ(FileBytes(fragmentPath), c.fragment) << "a second mend keeps the first one's part";
            EXPECT_EQ(log.Repairs(), QStringList{QString("%1: a partial record of %2 bytes behind its %3 whole records "
                                                         "(an append that failed) was moved to %4, and the log cut "
                                                         "back to its whole records")
                                                     .arg(path)
                                                     .arg(c.fragment.size())
                                                     .arg(c.records.size() / kLogRecordSize)
                                                     .arg(fragmentPath)});
            log.Close();
        }
        log.Continue(path, NumberedBlock(6));
        EXPECT_TRUE(log.Repairs().isEmpty());
        log.Close();
    }

    // Not a log: text; a first record without a start; a last whole record
    // of garbage. Refused, and nothing written or made.
    QByteArray noStart = SerializeLogBlock(NumberedBlock(0));
    WriteLittleEndianDouble(0, noStart.data() + LogRecordLayout::BlockStart);
    const QByteArray notLogs[] = {
        QByteArray(5000, 'x'),
        noStart + part,
        SerializeLogBlock(NumberedBlock(0)) + QByteArray(kLogRecordSize, '\xff') + part,
    };
    for (const QByteArray& notALog : notLogs) {
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        WriteFileBytes(path, notALog);
        EXPECT_THROW(log.Continue(path, NumberedBlock(5)), ENotALog);
        EXPECT_EQ(FileBytes(path), notALog);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"run1.hvx"});
        SessionLog other;  // the refusal let go of the file
        EXPECT_THROW(other.Continue(path, NumberedBlock(5)), ENotALog);
    }
}

// A power cut during a minute's write leaves the record part old, part new;
// the sidecar, synced before the record was touched, completes it at the
// next start, and readers take the record from it meanwhile.
TEST_F(SessionLogTest, ARewriteCutShortIsCompletedFromTheSidecar)
{
    TwoRecords();
    const QByteArray before = SerializeLogBlock(NumberedBlock(1));
    const QByteArray after = SerializeLogBlock(NumberedBlock(2));
    log.Write(NumberedBlock(2));
    const auto sidecar = ReadSidecar(path);
    ASSERT_TRUE(sidecar);
    EXPECT_EQ(sidecar->index, 1);
    EXPECT_EQ(sidecar->before, before);
    EXPECT_EQ(sidecar->after, after);
    log.Close();

    const QByteArray head = SerializeLogBlock(NumberedBlock(0));
    const struct {
        const char* what;
        QByteArray record;
    } cuts[] = {
        {"not begun", before},
        {"cut after 2048 bytes", after.left(2048) + before.mid(2048)},
        {"sectors 2 and 5 new", before.left(1024) + after.mid(1024, 512) + before.mid(1536, 1024) +
                                    after.mid(2560, 512) + before.mid(3072)},
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.what);
        WriteFileBytes(path, head + cut.record);
        EXPECT_EQ(SerializeLogBlock(ReadLogBlock(path, 1)), after);
        EXPECT_EQ(FileBytes(path), head + cut.record) << "a reader wrote";
        log.Continue(path, NumberedBlock(3));
        EXPECT_EQ(FileBytes(path), head + after + SerializeLogBlock(NumberedBlock(3)));
        EXPECT_EQ(log.Repairs().join('\n'),
                  QString{path + ", record 1: the write of the minute 2026-12-16 13:00 was cut short; completed "
                                     "from " + path + ".sidecar"}) << log.Repairs().join('\n').toStdString();
        log.Close();
        WriteSidecarFile(path, *sidecar);
    }
}

// A sidecar that is not what a cut write of the record leaves (cut itself,
// left beside a log restored from a backup, for a record the log does not
// have) changes nothing, for readers or at the next start.
TEST_F(SessionLogTest, ASidecarThatIsNotForTheRecordChangesNothing)
{
    TwoRecords();
    const QByteArray bytes = FileBytes(path);
    const QByteArray good = EncodeSidecar({1, SerializeLogBlock(NumberedBlock(1)), SerializeLogBlock(NumberedBlock(4))});
    QByteArray torn = good;
    torn[100] = static_cast<char>(torn[100] ^ 1);
    const QByteArray cases[] = {
        torn,
        EncodeSidecar({1, SerializeLogBlock(NumberedBlock(7)), SerializeLogBlock(NumberedBlock(8))}),
        EncodeSidecar({5, SerializeLogBlock(NumberedBlock(1)), SerializeLogBlock(NumberedBlock(4))}),
        good.left(good.size() - 1),
    };
    log.Close();
    for (const QByteArray& sidecar : cases) {
        WriteFileBytes(path, bytes);
        WriteFileBytes(path + ".sidecar", sidecar);
        EXPECT_EQ(SerializeLogBlock(ReadLogBlock(path, 1)), SerializeLogBlock(NumberedBlock(1)));
        log.Continue(path, NumberedBlock(3));
        EXPECT_TRUE(log.Repairs().isEmpty());
        EXPECT_EQ(FileBytes(path), bytes + SerializeLogBlock(NumberedBlock(3)));
        log.Close();
    }
}

// One writer per log: a second session, even in this same program, is
// refused before it writes anything, and readers go on reading.
TEST_F(SessionLogTest, ASecondWriterIsRefusedAndWritesNothing)
{
    TwoRecords();
    const QByteArray before = FileBytes(path);
    const QString busy = path + QString(" is being written by another program (process %1)").arg(::getpid());
    const std::pair<const char*, std::function<void(SessionLog&)>> starts[] = {
        {"create", [&](SessionLog& s) { s.Create(path, NumberedBlock(8)); }},
        {"continue", [&](SessionLog& s) { s.Continue(path, NumberedBlock(8)); }},
    };
    for (const auto& [what, start] : starts) {
        SCOPED_TRACE(what);
        SessionLog second;
        try {
            start(second);
            ADD_FAILURE() << "a second writer was let in";
        } catch (const ELogBusy& e) {
            EXPECT_EQ(e.Message(), busy);
        }
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_EQ(ReadLogBlock(path, 1).BlockStart, NumberedBlock(1).BlockStart);
    }
    log.Write(NumberedBlock(2));  // the first goes on as if alone
    EXPECT_EQ(FileBytes(path), SerializeLogBlock(NumberedBlock(0)) + SerializeLogBlock(NumberedBlock(2)));

    log.Close();  // a session that has ended lets the next one in
    SessionLog next;
    next.Continue(path, NumberedBlock(3));
    EXPECT_EQ(next.Index(), 2);
    EXPECT_THROW(log.Write(NumberedBlock(4)), HarvixError);
    EXPECT_EQ(FileBytes(path).size(), 3 * kLogRecordSize);
}

TEST(LockHolder, IsTheProcessTheKernelListsForThatFile)
{
    const dev_t device = makedev(0xfe, 0x01);
    const QByteArray list = "1: POSIX  ADVISORY  WRITE 300 fe:01:77 0 EOF\n"
                            "2: FLOCK  ADVISORY  READ 301 fe:01:77 0 EOF\n"
                            "3: FLOCK  ADVISORY  WRITE 302 fe:01:78 0 EOF\n"
                            "4: FLOCK  ADVISORY  WRITE 303 fe:02:77 0 EOF\n"
                            "5: FLOCK  ADVISORY  WRITE 4711 fe:01:77 0 EOF\n"
                            "5: -> FLOCK  ADVISORY  WRITE 4712 fe:01:77 0 EOF\n";
    EXPECT_EQ(LockHolderIn(list, device, 77), 4711);
    EXPECT_EQ(LockHolderIn(list, device, 79), std::nullopt);
    EXPECT_EQ(LockHolderIn(list, makedev(0x103, 0x1a), 77), std::nullopt);
    EXPECT_EQ(LockHolderIn("1: FLOCK  ADVISORY  WRITE 9 103:1a:77 0 EOF\n", makedev(0x103, 0x1a), 77), 9);
}

}  // namespace
