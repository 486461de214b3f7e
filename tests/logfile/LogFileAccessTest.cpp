// What the operations ask of the file system: reading opens read-only,
// writing needs write access, a full disk fails the write, and a device that
// cannot sync does not.
#include "Errors.h"
#include "LogFile.h"
#include "LogFileTestSupport.h"
#include "PosixFile.h"

#include <QStringList>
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

TEST(LogFileDevices, AFullDiskFailsEveryWrite)
{
    const QString full = "/dev/full";
    const int fd = open("/dev/full", O_WRONLY);
    if (fd < 0)
        GTEST_SKIP() << "/dev/full cannot be opened for writing here";
    close(fd);
    EXPECT_EQ(IoCodeOf([&] { CreateLogFile(full, NumberedBlock(0)); }), 101);
    EXPECT_EQ(IoCodeOf([&] { AppendLogBlock(full, NumberedBlock(0)); }), 101);
    EXPECT_EQ(IoCodeOf([&] { WriteLogBlock(full, 0, NumberedBlock(0)); }), 101);
}

TEST(LogFileDevices, ADeviceThatCannotSyncStillTakesTheWrite)
{
    const int fd = open("/dev/null", O_RDWR);
    ASSERT_GE(fd, 0);
    const int rc = fdatasync(fd);
    const int err = errno;
    close(fd);
    if (rc == 0 || err != EINVAL)
        GTEST_SKIP() << "/dev/null syncs here, so it cannot show a device that cannot";
    EXPECT_EQ(IoCodeOf([] { WriteLogBlock("/dev/null", 0, NumberedBlock(0)); }), 0);
    EXPECT_EQ(IoCodeOf([] { AppendLogBlock("/dev/null", NumberedBlock(0)); }), 0);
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
