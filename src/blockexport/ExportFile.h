#pragma once
// The export of a shown block: a tab-separated text file beside the log file
// for the spreadsheet program, one byte per character (Windows-1252), lines
// ended by CR LF.
#include "BlockTable.h"
#include "DateTime.h"

#include <QByteArray>
#include <QString>

// The log file's path without its extension: the last four characters go
// only when they are a dot and three characters that are not path separators,
// and the dot does not start a file name (".abc" has no extension).
QString LogPathWithoutExtension(const QString& logPath);

// "<log path without extension> <hhnnss>.txt", in the log file's folder.
QString ExportFilePath(const QString& logPath, TDateTime now);

// Line 1 "Incubator Log " and the period text; then every row of the table,
// each cell followed by a TAB.
QByteArray ExportFileBytes(const QString& periodText, const TableCellReader& cell,
                           int colCount = kBlockTableCols, int rowCount = kBlockTableRows);

// How a symbolic link at the export's name is treated: a name the user
// typed is followed where it leads (/dev/stdout); the window's own name,
// predictable in the log's folder, never is, so a link planted there cannot
// steer the export onto another file.
enum class ExportLinks { Follow, Refuse };

// Creates or replaces the file and writes `bytes`; a failure raises the
// run-time I/O error of its cause ("File access denied", "Disk full"), and
// what was written before it stays. Refused, with nothing written: the log
// `logPath` itself under any name (a hard link included), and, with
// ExportLinks::Refuse, a symbolic link at `path`.
void WriteExportFile(const QString& path, const QByteArray& bytes, const QString& logPath,
                     ExportLinks links);
