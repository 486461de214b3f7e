#pragma once
// The minutes of a log as CSV (RFC 4180, CR LF line ends), for spreadsheets
// and scripts: a header "time,temperature_c,setpoint_c,block,clock_pass", then
// one row per minute in the order logged (time order unless the computer's
// clock was set back). The time is ISO 8601 local time with its UTC
// offset; the numbers are the stored texts with "." as the decimal mark,
// whatever the region they were written in; a failed sample (or a text that
// is not a number) is an empty field; block is the record the minute was
// taken from, counting from 0; clock_pass counts the times the clock had been
// set back before the minute, so rows of different passes may show the same
// time and none of them is dropped.
#include "TimeRange.h"

#include <QIODevice>
#include <QString>
#include <QTimeZone>

enum class CsvTimes {
    Local,  // the zone's wall-clock time and its offset
    Utc,    // UTC, "+00:00": what LibreOffice Calc 7.4 reads as a date
};

// Writes the minutes of `logPath` (written in `zone`) within `range`. Raises
// EInOutError (code kIoNotRegularFile for anything but a regular file) when the log cannot be read, after
// the rows read before the failure, and EInOutError when `out` refuses a
// write.
void WriteMinuteCsv(const QString& logPath, const TimeRange& range, const QTimeZone& zone, CsvTimes times,
                    QIODevice& out);
