/*
 * Builds the export's path beside the log file and its tab-separated bytes, then writes them. A
 * caller computes the path and the bytes first and hands both to WriteExportFile.
 */
#include "ExportFile.h"

#include "Formats.h"
#include "PosixFile.h"
#include "TextCodec.h"

#include <QDir>
#include <fcntl.h>

namespace {

bool IsPathSeparator(QChar c) { return c == u'/' || c == QDir::separator(); }

}  // namespace

QString LogPathWithoutExtension(const QString& logPath)
{
    // Strips only a three-character extension: the dot must be fourth from the end, with no
    // separator just before it or among the three characters after it. "C:/logs/a.hvx" gives
    // "C:/logs/a", while "/x/.hvx", "ab.c/d" and ".hvx" stay whole.
    const qsizetype n = logPath.size();
    if (n < 5 || logPath[n - 4] != u'.' || IsPathSeparator(logPath[n - 5]))
        return logPath;
    for (qsizetype i = n - 3; i < n; ++i)
        if (IsPathSeparator(logPath[i]))
            return logPath;
    return logPath.left(n - 4);
}

QString ExportFilePath(const QString& logPath, TDateTime now)
{
    // A log at "C:/logs/a.hvx" exported at 14:05:09 goes to "C:/logs/a 140509.txt". Exports made
    // in the same second share that name.
    return LogPathWithoutExtension(logPath) + u' ' + FormatDateTime("hhnnss", now) + ".txt";
}

QByteArray ExportFileBytes(const QString& periodText, const TableCellReader& cell, int colCount,
                           int rowCount)
{
    // A heading line comes first, then one CRLF-ended line per grid row. Every cell is followed by
    // a tab, so each row ends in a tab before its CRLF.
    QByteArray out = EncodeWindows1252("Incubator Log " + periodText);
    out += "\r\n";
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < colCount; ++c) {
            out += EncodeWindows1252(cell(c, r));
            out += '\t';
        }
        out += "\r\n";
    }
    return out;
}

void WriteExportFile(const QString& path, const QByteArray& bytes)
{
    // O_TRUNC drops any older file's tail, so a shorter export leaves no stale bytes behind it.
    const PosixFile file = PosixFile::Open(path, O_WRONLY | O_CREAT | O_TRUNC);
    file.WriteAt(bytes.constData(), bytes.size(), 0);
    // A file system that allocates late reports a full disk only here; the
    // spreadsheet program must not be started on a file that lost its end.
    file.SyncData();
}
