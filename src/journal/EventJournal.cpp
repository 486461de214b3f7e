#include "EventJournal.h"

#include "Errors.h"
#include "JournalChain.h"
#include "JournalLine.h"
#include "JournalReader.h"
#include "PosixFile.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <fcntl.h>

#include <algorithm>

QString EventJournal::DefaultPath()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + "/.local/state";
    return state + "/harvix/events.log";
}

namespace {

// The field the journal's last line ends in, read from the file's end: a few
// hundred bytes hold a line, and no line is longer than a reader takes. The
// chain starts anew after a line without a field (an earlier version's) and
// in an empty journal.
QByteArray LastChainField(const PosixFile& file, qint64 size)
{
    for (const qint64 want : {qint64{1024}, qint64{JournalReader::kMaxLineBytes} + 1}) {
        const qint64 count = std::min(size, want);
        QByteArray tail(count, Qt::Uninitialized);
        tail.resize(file.ReadAt(tail.data(), count, size - count));
        if (tail.endsWith('\n'))
            tail.chop(1);
        const qsizetype lineStart = tail.lastIndexOf('\n') + 1;
        if (lineStart > 0 || count == size)
            return JournalChain::FieldAfter(QByteArrayView(tail).sliced(lineStart));
    }
    return JournalChain::kStart;
}

}  // namespace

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
    return WriteFollowing(localTime, word, [&text](QByteArrayView) { return text; });
}

bool EventJournal::WriteFollowing(TDateTime localTime, const QString& word,
                                  const std::function<QString(QByteArrayView previousField)>& text)
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    try {
        // Read and write: the last line's field is read at every opening, so
        // lines another program appended in between are chained to as well.
        const PosixFile file = PosixFile::OpenRegular(path_, O_RDWR | O_APPEND | O_CREAT, "an event journal");
        const qint64 before = file.Size();
        const QByteArray previous = LastChainField(file, before);
        const QByteArray body = JournalLine(localTime, word, text(previous)).toUtf8();
        const QByteArray line = body + '\t' + JournalChain::NextField(previous, body) + '\n';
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
