/*
 * Wraps one POSIX file descriptor for log I/O. Opening retries on EINTR and turns any failure into
 * the run-time I/O error for its errno; OpenRegular also opens without blocking and uses fstat to
 * check that the opened file is a regular one. ReadAt and WriteAt loop with pread/pwrite until the
 * whole count is done. WriteAt, SyncData and TruncateRegular then report the finished step to the
 * process-wide observer that SetFileWriteObserver installs. The free functions give a path's
 * device and inode, sync a folder, and sort fdatasync errors.
 */
#include "PosixFile.h"

#include "Errors.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shared by every PosixFile in the process; while it is null, no step is reported.
FileWriteObserver* g_observer = nullptr;

}  // namespace

void SetFileWriteObserver(FileWriteObserver* observer) { g_observer = observer; }

PosixFile PosixFile::Open(const QString& path, int flags)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        // Retried only when a signal interrupts the call; any other failure raises with this errno
        // and the path.
        fd = ::open(native.constData(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        RaiseLastOSError(errno, path);
    return PosixFile(fd, path);
}

namespace {

QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "something other than a regular file";
}

}  // namespace

PosixFile PosixFile::OpenLog(const QString& path, int flags)
{
    return OpenRegular(path, flags, "a log file");
}

PosixFile PosixFile::OpenRegular(const QString& path, int flags, const QString& what)
{
    // Builds the error without throwing it, so the FIFO case and the fstat case give the same
    // message, e.g. "/x is a folder, not a log file".
    const auto notRegular = [&](mode_t mode) {
        return EInOutError(kIoNotRegularFile, QString("%1 is %2, not %3").arg(path, KindOf(mode), what), {});
    };
    std::optional<PosixFile> file;
    try {
        // O_NONBLOCK stays set on the descriptor, but for a regular file it has no effect on reads
        // and writes.
        file.emplace(Open(path, flags | O_NONBLOCK));
    } catch (const EInOutError& e) {
        // A FIFO without a reader refuses a writer that will not wait
        // (ENXIO, "No such device or address"): say what is there.
        struct stat st {};
        // The error code is the errno offset by kIoSystemErrorBase. With no descriptor to use, the
        // path is stat'ed again; if that fails or finds no FIFO, the original error is rethrown.
        if (e.ErrorCode() == kIoSystemErrorBase + ENXIO && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
            S_ISFIFO(st.st_mode))
            throw notRegular(st.st_mode);
        throw;
    }
    struct stat st {};
    // Checks the descriptor rather than the name, so the check holds for the very file that was
    // opened, even if the path changed meanwhile.
    if (::fstat(file->fd_, &st) != 0)
        file->Raise(errno);
    if (!S_ISREG(st.st_mode))
        throw notRegular(st.st_mode);
    // The moved-from object left in the optional has fd_ -1, so its destructor closes nothing.
    return std::move(*file);
}

PosixFile::PosixFile(PosixFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_))
{
    // Only the new object now owns the descriptor, so it is closed once.
    other.fd_ = -1;
}

void PosixFile::Raise(int err) const { RaiseLastOSError(err, path_); }

PosixFile::~PosixFile()
{
    // The data of a write is already synced; a late close error adds nothing.
    if (fd_ >= 0)
        ::close(fd_);
}

qint64 PosixFile::Size() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        Raise(errno);
    return st.st_size;
}

std::pair<dev_t, ino_t> PosixFile::Identity() const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        Raise(errno);
    return {st.st_dev, st.st_ino};
}

// pread leaves the descriptor's offset alone. A short read loops, and 0 means end of file: asking
// for 3648 bytes where 100 remain returns 100.
qint64 PosixFile::ReadAt(char* buffer, qint64 count, qint64 offset) const
{
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, buffer + done, static_cast<size_t>(count - done),
                                  static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Raise(errno);
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void PosixFile::WriteAt(const char* buffer, qint64 count, qint64 offset) const
{
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd_, buffer + done, static_cast<size_t>(count - done),
                                   static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Raise(errno);
        }
        // A write that takes nothing has no room left.
        if (n == 0)
            Raise(ENOSPC);
        done += n;
    }
    // Reported only after every byte is in, with the caller's whole buffer and starting offset.
    if (g_observer)
        g_observer->Wrote(path_, offset, buffer, count);
}

qint64 PosixFile::Append(const char* buffer, qint64 count) const
{
    ssize_t n = 0;
    do
        n = ::write(fd_, buffer, static_cast<size_t>(count));
    while (n < 0 && errno == EINTR);
    if (n < 0)
        Raise(errno);
    return n;
}

void PosixFile::SyncData() const
{
    int rc;
    do {
        rc = ::fdatasync(fd_);
    } while (rc != 0 && errno == EINTR);
    // Errors that SyncErrorIsFailure rejects are swallowed, and the observer is still told of the
    // sync.
    if (rc != 0 && SyncErrorIsFailure(errno))
        Raise(errno);
    if (g_observer)
        g_observer->Synced(path_);
}

void PosixFile::TruncateRegular(qint64 size) const
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        Raise(errno);
    // A non-regular descriptor is never passed to ftruncate. The observer gets the cut in both
    // cases.
    if (S_ISREG(st.st_mode) && ::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        Raise(errno);
    if (g_observer)
        g_observer->Cut(path_, size);
}

bool PosixFile::TryLockExclusive() const
{
    int rc;
    do {
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK rather than wait.
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return true;
    if (errno == EWOULDBLOCK)
        return false;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)
        return true;
    // Raise never returns, so no value is needed after it.
    Raise(errno);
}

std::optional<std::pair<dev_t, ino_t>> FileIdentity(const QString& path)
{
    struct stat st {};
    // Any stat failure gives nothing, not only a missing file.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

void SyncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // An fsync on the folder's own descriptor puts its entries, and so the file's name, on the
    // medium.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool SyncErrorIsFailure(int err) { return err != EINVAL && err != ENOTSUP && err != EOPNOTSUPP; }
