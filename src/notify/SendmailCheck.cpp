/*
 * Checks through the file system whether a named program could be started, and words a failure of
 * the configured sendmail so that it says how to fix it. MailSetupProblem asks ProgramStartProblem
 * only when some mail list is set.
 */
#include "SendmailCheck.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

QString ProgramStartProblem(const QString& program)
{
    const QString cannot = QString("cannot start %1: ").arg(program);
    // Caught before stat so the message says no program was named, not that no such file exists.
    if (program.isEmpty())
        return "cannot start the mail program: none is named";
    const QByteArray path = QFile::encodeName(program);
    // stat follows links: a link left dangling by a removed mail package
    // is as missing as no file.
    struct stat info {};
    // errno is read at once, before another call can change it; ENOTDIR covers a path that runs
    // through something that is not a folder.
    if (::stat(path.constData(), &info) != 0)
        return cannot + (errno == ENOENT || errno == ENOTDIR ? QString("no such file")
                                                             : QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISDIR(info.st_mode))
        return cannot + "it is a folder";
    if (!S_ISREG(info.st_mode))
        return cannot + "not a regular file";
    // access tests execute permission for the real user and group IDs, so the program can still
    // fail when it actually runs.
    if (::access(path.constData(), X_OK) != 0)
        return cannot + "not executable";
    return {};
}

QString MailSetupProblem(const NotifySettings& settings)
{
    // With no list set, no mail output is built, so a missing sendmail is no problem.
    if (settings.mailTo.isEmpty() && settings.escalateTo.isEmpty())
        return {};
    const QString problem = ProgramStartProblem(settings.sendmail);
    if (problem.isEmpty())
        return {};
    return QString("alarm mails cannot go out: %1 (install a mail transfer agent such as msmtp-mta, "
                   "or name the program with sendmail=)")
        .arg(problem);
}
