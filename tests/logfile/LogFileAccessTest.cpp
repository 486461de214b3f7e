// What the operations ask of the file system: reading opens read-only,
// writing needs write access, a full disk fails the write, and a device that
// cannot sync does not.
#include "Errors.h"
#include "LogFile.h"
#include "LogFileTestSupport.h"
#include "PosixFile.h"
#include "SyncFailure.h"

#include <QStringList>
#include <QTemporaryDir>
#include "IoErrorCode.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Root may write a file whatever its mode, so as root the checks run as the
// unprivileged user "nobody" (the effective user only, so root comes back).
class UnprivilegedScope {
public:
    UnprivilegedScope()
    {
        if (geteuid() != 0)
            return;
        const passwd* nobody = getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        switched_ = seteuid(uid) == 0;
        failed_ = !switched_;
    }
    ~UnprivilegedScope()
    {
        if (switched_ && seteuid(0) != 0)
            std::abort();  // the rest of the run would test the wrong user
    }
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;
    bool Failed() const { return failed_; }

private:
    bool switched_ = false;
    bool failed_ = false;
};

TEST_F(TempFolder, AReadOnlyLogCanBeReadButNotWritten)
{
    const QString path = PathOf("archived.hvx");
    const QByteArray two = SerializeLogBlock(NumberedBlock(0)) + SerializeLogBlock(NumberedBlock(1));
    WriteFileBytes(path, two);
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(chmod(native.constData(), 0444), 0);
    // The temporary folder is private to its owner; the other user must reach the file.
    ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);

    const UnprivilegedScope scope;
    if (scope.Failed())
        GTEST_SKIP() << "running as root and cannot switch to an unprivileged user";
    ASSERT_NE(faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS), 0)
        << "the file must not be writable here";

    QStringList texts;
    EXPECT_NO_THROW(ListLogBlocks(path, texts));
    EXPECT_EQ(texts.size(), 2);
    EXPECT_NO_THROW(ReadLogBlock(path, 1));

    EXPECT_EQ(IoCodeOf([&] { WriteLogBlock(path, 0, NumberedBlock(5)); }), 5);
    EXPECT_EQ(IoCodeOf([&] { AppendLogBlock(path, NumberedBlock(5)); }), 5);
    EXPECT_EQ(IoCodeOf([&] { CreateLogFile(path, NumberedBlock(5)); }), 5);
    EXPECT_EQ(FileBytes(path), two);
}

// A device or a FIFO is no log: refused before anything is read or written,
// and without waiting for a FIFO's writer.
TEST(LogFileDevices, OnlyRegularFilesAreLogs)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.hvx");
    ASSERT_EQ(mkfifo(qPrintable(fifo), 0600), 0);
    for (const QString& path : {QString("/dev/full"), QString("/dev/null"), QString("/dev/zero"), fifo}) {
        SCOPED_TRACE(path.toStdString());
        QStringList texts;
        EXPECT_EQ(IoCodeOf([&] { CreateLogFile(path, NumberedBlock(0)); }), kIoNotRegularFile);
        EXPECT_EQ(IoCodeOf([&] { AppendLogBlock(path, NumberedBlock(0)); }), kIoNotRegularFile);
        EXPECT_EQ(IoCodeOf([&] { WriteLogBlock(path, 0, NumberedBlock(0)); }), kIoNotRegularFile);
        EXPECT_EQ(IoCodeOf([&] { ReadLogBlock(path, 0); }), kIoNotRegularFile);
        EXPECT_EQ(IoCodeOf([&] { ListLogBlocks(path, texts); }), kIoNotRegularFile);
        EXPECT_TRUE(texts.isEmpty());
    }
}

// A file system that cannot sync (EINVAL) still took the write; one that
// failed to (EIO) did not, and says so in its own words.
TEST(LogFileDevices, OnlyASyncThatMayHaveLostTheDataFailsTheWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("run1.hvx");
    CreateLogFile(path, NumberedBlock(0));
    {
        ScopedSyncFailure cannotSync(EINVAL);
        EXPECT_EQ(IoCodeOf([&] { WriteLogBlock(path, 0, NumberedBlock(1)); }), 0);
    }
    ScopedSyncFailure failed(EIO);
    try {
        AppendLogBlock(path, NumberedBlock(2));
        ADD_FAILURE() << "a failed sync went unreported";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Input/output error");
        EXPECT_EQ(e.Path(), path);
    }
}

TEST(LogFileDevices, OnlySyncErrorsThatMayLoseDataFailAWrite)
{
    EXPECT_FALSE(SyncErrorIsFailure(EINVAL));
    EXPECT_FALSE(SyncErrorIsFailure(ENOTSUP));
    EXPECT_FALSE(SyncErrorIsFailure(EOPNOTSUPP));
    // An aborted file system answers EROFS: the data did not reach the disk.
    for (const int err : {EIO, ENOSPC, EDQUOT, EROFS, EBADF})
        EXPECT_TRUE(SyncErrorIsFailure(err)) << err;
}

}  // namespace
