#pragma once
// The integrity checks of a log file. Each finding is one line of text:
//   the size is not a whole number of records (or the file is empty);
//   a text slot's length byte is above 10;
//   a filled sample's temperature or setpoint text is neither a number nor
//     the failed-sample marker;
//   a stored time is NaN, infinite, or outside the years 1900 to 2200
//     (0.0, never set, is allowed);
//   a record's filled samples are not one minute apart (a gap, the same
//     minute twice, or time going back; a clock change in the zone is no
//     finding);
//   a period ends before it starts, or starts before the previous record's
//     period ended;
//   a sample taken after the block started lies above the record's MaxTemp
//     or below its MinTemp (where they were set);
//   a record torn by a write cut short (TornRecords.h), named as such
//     instead of as samples not one minute apart.
// The slot bytes are read directly: a ten-year log is checked in about the
// time it takes to read it.
#include "LocalTimeMapper.h"

#include <QString>
#include <functional>

class LogVerifier {
public:
    using FindingSink = std::function<void(const QString& finding)>;

    LogVerifier(const QTimeZone& zone, FindingSink sink);

    // Checks the file at `path`; returns the number of findings. Raises
    // EInOutError (kIoNotRegularFile for anything but a regular file) when it cannot be read (after the
    // findings made so far).
    qint64 Verify(const QString& path);
    qint64 RecordsChecked() const { return records_; }

private:
    void CheckRecord(qint64 index, const char* record);
    // Reports a time that is neither 0.0 nor plausible.
    void CheckTime(const QString& where, double value);
    void CheckStep(qint64 index, int a, qint64 localA, int b, qint64 localB);
    bool NotBefore(double later, double earlier);
    void Report(const QString& finding);

    LocalTimeMapper mapper_;
    FindingSink sink_;
    qint64 findings_ = 0;
    qint64 records_ = 0;
    int tornSlot_ = -1;  // the first sample past a tear in the record being checked
    // The previous record with a period: its index and where that period ends.
    qint64 previousIndex_ = -1;
    double previousEnd_ = 0;
};
