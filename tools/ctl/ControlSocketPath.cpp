/*
 * Builds control socket paths from a folder and a name. A recorder puts its own socket under the
 * first folder in $RUNTIME_DIRECTORY, else under the user's runtime folder; a client probes the
 * service folder and then the user folder with stat. SocketNameProblem is a separate check that
 * callers run on a name first: none of the path functions check the name themselves.
 */
#include "ControlSocketPath.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace {

QString SocketIn(const QString& folder, const QString& name) { return folder + '/' + name + ".sock"; }

}  // namespace

QString ServiceSocketFolder() { return "/run/harvix"; }

QString UserSocketFolder() { return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/harvix"; }

QString SocketNameProblem(const QString& name)
{
    if (name.isEmpty())
        return "the name is empty";
    if (name.contains('/'))
        return QString("the name '%1' has a '/'").arg(name);
    if (name.startsWith('.'))
        return QString("the name '%1' starts with '.'").arg(name);
    return {};
}

QString RecorderSocketPath(const QString& name)
{
    // systemd gives the folders of RuntimeDirectory= as absolute paths,
    // separated by colons when there are several.
    const QString given = qEnvironmentVariable("RUNTIME_DIRECTORY").section(':', 0, 0);
    // Only the first colon-separated entry counts, and only when it is absolute: an unset variable
    // or a relative entry such as "run/x" falls back to the user's folder.
    return SocketIn(given.startsWith('/') ? given : UserSocketFolder(), name);
}

QString ClientSocketPath(const QString& name)
{
    const QString service = SocketIn(ServiceSocketFolder(), name);
    struct stat info {};
    // EACCES means a folder on the way cannot be searched. The service path is then kept, so
    // connecting reports the denied permission instead of turning to the user's folder.
    if (::stat(QFile::encodeName(service).constData(), &info) == 0 || errno == EACCES)
        return service;
    const QString user = SocketIn(UserSocketFolder(), name);
    if (::stat(QFile::encodeName(user).constData(), &info) == 0)
        return user;
    return ::stat(QFile::encodeName(ServiceSocketFolder()).constData(), &info) == 0 ? service : user;
}
