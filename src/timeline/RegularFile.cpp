/*
 * Refuses anything but a regular file before a long read, naming in its error what the path turned
 * out to be.
 */
#include "RegularFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void RequireRegularFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        // O_NONBLOCK keeps open from waiting on a FIFO with no writer; an open interrupted by a
        // signal is tried again.
        fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        RaiseLastOSError(errno);
    struct stat st {};
    const int rc = ::fstat(fd, &st);
    // errno is saved before close, which may change it; fstat checks the very file that was
    // opened, not the path again.
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        RaiseLastOSError(err);
    if (!S_ISREG(st.st_mode))
        throw NotARegularFileError(QString("%1 is %2, not a log file").arg(path, KindOf(st.st_mode)));
}
