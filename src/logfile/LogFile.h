#pragma once
// The log file: a plain sequence of TLogBlock records, record k at byte
// kLogRecordSize * k. Reading takes a record whose rewrite a crash cut short
// as it was to be, from the log's sidecar (RecordSidecar.h); nothing is
// written for it. Every operation opens the file, does its work and closes
// it again; every failure raises EInOutError, after the file is closed. Only
// regular files are opened, without blocking (kIoNotRegularFile otherwise).
//
// Codes beside those of the system errors (Errors.h):
//  100 "Read beyond end of file": a record read that gets less than a whole
//      record, and a write at an index past the end of the file's whole
//      records (another program shortened or replaced the file): such a
//      write is refused so the file never grows over a gap.
//  131 "I/O error 131": a negative record index, the platform's code for a
//      seek before the start of a file.
#include "LogBlock.h"

#include <QString>
#include <QStringList>

#include <functional>

constexpr int kIoReadBeyondEnd = 100;
constexpr int kIoNegativeSeek = 131;
// A list in memory has a bound: a log of more blocks than 50 years of
// logging fills is refused with this code before anything is read.
constexpr int kIoTooManyRecords = 151;
constexpr qint64 kMaxListedRecords = 220000;

// Creates the file, or empties an existing one, and writes `block` as record 0.
void CreateLogFile(const QString& path, const TLogBlock& block);
// Writes `block` behind the file's whole records (over a trailing partial
// record, if any); a missing file is created with `block` as record 0.
void AppendLogBlock(const QString& path, const TLogBlock& block);
// Rewrites record `index` of an existing file. An index up to the number of
// whole records is written (at that number it appends); beyond it: code 100.
void WriteLogBlock(const QString& path, int index, const TLogBlock& block);
// Opened read-only, so archived read-only logs can be viewed.
TLogBlock ReadLogBlock(const QString& path, int index);
// Calls `period` with the period text of each whole record, in file order,
// as it reads them, in constant memory however long the file; fails as
// ListLogBlocks does, after the periods read before the failure.
void ForEachLogBlockPeriod(const QString& path, const std::function<void(const QString&)>& period);
// Appends the period text of each whole record to `texts`, in file order;
// on a failure the texts read so far stay in `texts` and the EInOutError is
// thrown. Record 0 is read before the first end test, so a file without a
// whole record fails with code 100. Opened read-only. A file of more than
// kMaxListedRecords records fails with kIoTooManyRecords.
void ListLogBlocks(const QString& path, QStringList& texts);
// Whether the log file can be opened for reading (a regular file that exists
// and may be read); nothing is read.
bool LogFileOpens(const QString& path);
// "dd/mm/yy hh:nn:ss   to   dd/mm/yy hh:nn:ss" of BlockStart and BlockEnd, in
// the regional separators in force.
QString BlockPeriodText(const TLogBlock& block);
