#include "EventJournal.h"

#include "Errors.h"
#include "JournalLine.h"
#include "PosixFile.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <fcntl.h>

QString EventJournal::DefaultPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + "/.local/state";
    return state + "/harvix/events.log";
}

bool EventJournal::Fail(const QString& message)
{
    ++lostLines_;
    const bool firstTime = lastError_.isEmpty();
    lastError_ = message;
    if (firstTime && onFailure_)
        onFailure_(message);
    return false;
}

bool EventJournal::Write(TDateTime localTime, const QString& word, const QString& text)
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const QByteArray line = (JournalLine(localTime, word, text) + '\n').toUtf8();
    try {
        const PosixFile file = PosixFile::OpenRegular(path_, O_WRONLY | O_APPEND | O_CREAT, "an event journal");
        const qint64 before = file.Size();
        // One write of the whole line: lines of two programs never interleave.
        const qint64 written = file.Append(line.constData(), line.size());
        if (written != line.size()) {
            // Only our own part is cut: not when another program has appended
            // behind it in the meantime.
            if (file.Size() == before + written)
                file.TruncateRegular(before);
            return Fail(QString("%1: only %2 of a line's %3 bytes could be written (is the disk full?); "
                                "the part was cut back off and the event is lost")
                            .arg(path_)
                            .arg(written)
                            .arg(line.size()));
        }
        file.SyncData();
    } catch (const EInOutError& e) {
        return Fail(e.ErrorCode() == kIoNotRegularFile ? e.Message() : MessageNamingFile(e));
    }
    lastError_.clear();
    return true;
}
