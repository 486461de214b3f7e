/*
 * Decides whom a control socket can be trusted with. IsRecorderUser accepts root, this process's
 * real or effective user, or the uid of the service account. UntrustedServerProblem applies that
 * test to the peer the kernel reports for a connected socket. UnsafeSocketFolderProblem checks the
 * owner and write bits of a folder and of each folder above it, up to the root. Each of the two
 * problem functions returns an empty string when nothing is wrong.
 */
#include "ControlSocketTrust.h"

#include "SystemUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kServiceUser[] = "harvix";

}  // namespace

bool IsRecorderUser(uid_t uid)
{
    if (uid == 0 || uid == ::geteuid() || uid == ::getuid())
        return true;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    // A failed lookup, a missing account or a buffer too small (ERANGE) all give false, so only
    // root and this process's own users are then accepted.
    return ::getpwnam_r(kServiceUser, &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_uid == uid;
}

QString UnsafeSocketFolderProblem(const QString& folder)
{
    const uid_t me = ::geteuid();
    QString path = QDir::cleanPath(QDir().absoluteFilePath(folder));
    for (bool first = true;; first = false) {
        struct stat st {};
        // lstat looks at a symbolic link itself, not at what it points to, and a path that cannot
        // be looked at is reported at once.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return QString("cannot look at %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        if (st.st_uid != 0 && st.st_uid != me)
            return QString("%1 belongs to %2, not to this user or root: that user could put a socket of their "
                           "own in its place")
                .arg(path, UserNameOf(st.st_uid));
        const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // Above the socket's own folder a sticky bit keeps others from
        // renaming what is ours (as in /tmp); in the folder itself they
        // could still take the socket's name first.
        if (othersWrite && (first || !(st.st_mode & S_ISVTX)))
            return QString("%1 may be written by other users (mode %2): they could put a socket of their own in "
                           "its place")
                .arg(path)
                .arg(st.st_mode & 07777, 4, 8, QChar('0'));
        // The walk goes upward and ends after "/" is checked; for example "/a/b" checks /a/b, then
        // /a, then /. Only the first folder is refused for write bits even when its sticky bit is
        // set.
        if (path == "/")
            return {};
        path = QFileInfo(path).path();
    }
}

QString UntrustedServerProblem(int fd)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return QString("cannot tell who serves the socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    if (IsRecorderUser(peer.uid))
        return {};
    return QString("the socket is served by %1 (process %2), who runs no recorder of this machine's: refusing to "
                   "speak to it")
        .arg(UserNameOf(peer.uid))
        .arg(peer.pid);
}
