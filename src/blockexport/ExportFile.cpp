/*
 * Builds the export's path and bytes and writes them to disk. The path drops the log's
 * three-character extension and adds the time of day; the bytes hold a heading line and every
 * table row in Windows-1252 with CR LF. The writer opens without truncating, refuses the log
 * itself by file identity, and only then truncates, writes and syncs.
 */
#include "ExportFile.h"

#include "Errors.h"
#include "Formats.h"
#include "PosixFile.h"
#include "TextCodec.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>

namespace {

bool IsPathSeparator(QChar c) { return c == u'/' || c == QDir::separator(); }

}  // namespace

QString LogPathWithoutExtension(const QString& logPath)
{
    const qsizetype n = logPath.size();
    // "/data/run.log" becomes "/data/run"; "/data/.abc" and any path shorter than five characters,
    // such as "a.bc", stay as they are.
    if (n < 5 || logPath[n - 4] != u'.' || IsPathSeparator(logPath[n - 5]))
        return logPath;
    for (qsizetype i = n - 3; i < n; ++i)
        if (IsPathSeparator(logPath[i]))
            return logPath;
    return logPath.left(n - 4);
}

QString ExportFilePath(const QString& logPath, TDateTime now)
{
    // For "run.log" at 09:05:07 this gives "run 090507.txt".
    return LogPathWithoutExtension(logPath) + u' ' + FormatDateTime("hhnnss", now) + ".txt";
}

QByteArray ExportFileBytes(const QString& periodText, const TableCellReader& cell, int colCount,
                           int rowCount)
{
    QByteArray out = EncodeWindows1252("Incubator Log " + periodText);
    out += "\r\n";
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < colCount; ++c) {
            // Every cell, the last included, is followed by a TAB, so each row ends in TAB CR LF.
            out += EncodeWindows1252(cell(c, r));
            out += '\t';
        }
        out += "\r\n";
    }
    return out;
}

void WriteExportFile(const QString& path, const QByteArray& bytes, const QString& logPath,
                     ExportLinks links)
{
    // Not truncated on opening: whether this is the log is known only once
    // it is open.
    const int noFollow = links == ExportLinks::Refuse ? O_NOFOLLOW : 0;
    const PosixFile file = [&] {
        try {
            return PosixFile::Open(path, O_WRONLY | O_CREAT | noFollow);
        } catch (const EInOutError& e) {
            // Only that ELOOP gets its own message; every other failure is rethrown as it came.
            if (noFollow && e.ErrorCode() == IoCodeFromErrno(ELOOP))
                throw EInOutError(e.ErrorCode(),
                                  QString("The export file %1 is a symbolic link; nothing was written")
                                      .arg(path),
                                  {});
            throw;
        }
    }();
    // Comparing identities after opening catches the log under any name, a hard link included.
    if (file.Identity() == FileIdentity(logPath))
        throw EInOutError(kIoExportIsTheLog,
                          QString("The export file %1 is the log file %2 itself; nothing was written")
                              .arg(path, logPath),
                          {});
    // Truncating only after the identity check keeps a refused log intact.
    file.TruncateRegular(0);
    file.WriteAt(bytes.constData(), bytes.size(), 0);
    // A file system that allocates late reports a full disk only here; the
    // spreadsheet program must not be started on a file that lost its end.
    file.SyncData();
}
