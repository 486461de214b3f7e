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

}  // namespace
