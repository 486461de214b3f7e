#pragma once
// TDateTime: days since 30 December 1899 00:00 local time, time of day in the
// fraction. 0 means "never set".
#include <QDateTime>

using TDateTime = double;

struct DateTimeParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// False when the fields do not make a date from year 1 to 9999 and a time of day.
bool TryEncodeDateTime(const DateTimeParts& parts, TDateTime& out);
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                         int second = 0, int msec = 0);

// The time of day is rounded to the millisecond; a value that rounds to midnight
// carries into the next day. Values that are not finite or lie outside years
// 1 to 9999 decode to all-zero fields, so stray bytes from disk never trap.
DateTimeParts DecodeDateTime(TDateTime value);

TDateTime FromQDateTime(const QDateTime& local);
QDateTime ToQDateTime(TDateTime value);
