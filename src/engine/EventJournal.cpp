/*
 * Formats journal lines and appends them to the journal file. JournalLine renders the local time
 * with its UTC offset and flattens the text onto one line. Write makes the folder, opens the file
 * for appending, writes the line in one call and syncs it to disk before closing, keeping the last
 * failure in lastError_ and clearing it on success.
 */
#include "EventJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QString JournalLine(TDateTime localTime, const QString& word, const QString& text)
{
    const QDateTime when = ToQDateTime(localTime);
    const int offset = when.offsetFromUtc();
    // The offset is turned into whole minutes with its sign kept apart: -5400 seconds gives 90
    // minutes, written "-01:30".
    const int minutes = std::abs(offset) / 60;
    const QString zone = QString("%1%2:%3")
                             .arg(offset < 0 ? '-' : '+')
                             .arg(minutes / 60, 2, 10, QChar('0'))
                             .arg(minutes % 60, 2, 10, QChar('0'));
    QString clean = text;
    clean.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
    return when.toString("yyyy-MM-ddTHH:mm:ss") + zone + '\t' + word + '\t' + clean;
}

QString EventJournal::DefaultPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable gives an empty path, which is not absolute, so it falls back to the home
    // folder just as a relative path does.
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + "/.local/state";
    return state + "/harvix/events.log";
}

bool EventJournal::Write(TDateTime localTime, const QString& word, const QString& text)
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const QByteArray line = (JournalLine(localTime, word, text) + '\n').toUtf8();
    // O_APPEND puts every write at the end even with other writers; the file is opened and closed
    // for each event, so no descriptor is held between events.
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        lastError_ = QString("%1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // One write of the whole line: lines of two programs never interleave.
    const ssize_t n = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
    // errno is saved here because fdatasync below may overwrite it.
    const int err = errno;
    // EINVAL from fdatasync is accepted, so a file that cannot be synced does not count as a
    // failed write.
    const bool synced = ::fdatasync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    if (n != line.size() || !synced) {
        // A short write or a failed sync has no saved errno of its own, so both are reported as
        // EIO.
        lastError_ = QString("%1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(n < 0 ? err : EIO)));
        return false;
    }
    lastError_.clear();
    return true;
}
