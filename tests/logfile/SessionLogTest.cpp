// The session's log file: written only while it is still the file the
// session created, holding the record the session last wrote.
#include "IoErrorCode.h"
#include "LogFile.h"
#include "LogFileTestSupport.h"
#include "SessionLog.h"
#include "SyncFailure.h"

#include <QDir>
#include <cerrno>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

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

TEST_F(SessionLogTest, AnAppendThatFindsNoRoomIsRetriedInPlace)
{
    log.Create(path, NumberedBlock(0));
    {
        ScopedFileSizeLimit full(kLogRecordSize + 1000);  // part of a record fits
        EXPECT_NE(IoCodeOf([&] { log.Append(TLogBlock{}); }), 0);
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
