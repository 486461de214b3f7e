#pragma once
// The integrity checks of a log file. Each finding is one line of text:
//   the size is not a whole number of records (or the file is empty);
//   a text slot's length byte is above 10;
//   a filled sample's temperature or setpoint text is neither a number nor
//     the failed-sample marker;
//   a stored time is NaN, infinite, or outside the years 1900 to 2200
//     (0.0, never set, is allowed);
//   a record's filled samples are in the same minute, or the clock was set
//     back between them (a clock change in the zone is no finding), each
//     named with both times;
//   a record's first sample, unless it repeats one of the previous record
//     (the same stored time and reading),
//     lies before that record's last: the clock was set back in between;
//   a period ends before it starts, or starts before the previous record's
//     period ended;
//   a sample taken after the block started and after the extremes were last
//     reset lies above the record's MaxTemp or below its MinTemp (where they
//     were set);
//   a record possibly torn by a write cut short (PossibleTears.h), named as
//     such instead of as samples in the same minute.
// A gap (samples more than a minute apart: the port was reopened, the
// computer slept or its clock was set forward) is no damage: it goes to the
// notes, which say what happened without counting as findings.
// The slot bytes are read directly: a ten-year log is checked in about the
// time it takes to read it.
#include "LocalTimeMapper.h"
#include "LogBlock.h"

#include <QString>
#include <functional>
#include <vector>

class LogVerifier {
public:
    using FindingSink = std::function<void(const QString& finding)>;

    LogVerifier(const QTimeZone& zone, FindingSink sink, FindingSink notes = {});

    // Checks the file at `path`; returns the number of findings. Raises
    // EInOutError (kIoNotRegularFile for anything but a regular file) when it cannot be read (after the
    // findings made so far).
    qint64 Verify(const QString& path);
    qint64 RecordsChecked() const { return records_; }
    qint64 NotesMade() const { return notes_; }

private:
    // A record's samples as its slots hold them.
    struct RecordSlots {
        double values[kBlockSlots] = {};
        bool hasValue[kBlockSlots] = {};
        double times[kBlockSlots] = {};
        bool filled[kBlockSlots] = {};
    };
    // The checks of one record, in the order they run.
    void CheckRecord(qint64 index, const char* record);
    RecordSlots CheckSlots(qint64 index, const char* record);
    void CheckSampleSteps(qint64 index, const RecordSlots& found);
    // Returns the block's start as stored.
    double CheckPeriod(qint64 index, const char* record);
    void CheckExtremes(qint64 index, const char* record, const RecordSlots& found, double start);
    // Reports a time that is neither 0.0 nor plausible.
    void CheckTime(const QString& where, double value);
    // Two sample times as instants, and the whole minutes from one to the other.
    struct Step {
        Instant from, to;
        qint64 minutes = 0;
    };
    Step StepBetween(qint64 localA, qint64 localB);
    static QString SetBackText(const Step& step);
    void CheckStep(qint64 index, int a, qint64 localA, int b, qint64 localB);
    struct TakenSample {
        double time = 0;
        bool hasValue = false;
        double value = 0;
    };
    void CheckStepFromPreviousRecord(qint64 index, int slot, const TakenSample& taken, qint64 local);
    bool NotBefore(double later, double earlier);
    void Report(const QString& finding);
    void Note(const QString& note);

    LocalTimeMapper mapper_;
    FindingSink sink_;
    FindingSink noteSink_;
    qint64 findings_ = 0;
    qint64 notes_ = 0;
    qint64 records_ = 0;
    int tornSlot_ = -1;  // the first sample past a possible tear in the record being checked
    // The previous record with a period: its index and where that period ends.
    qint64 previousIndex_ = -1;
    double previousEnd_ = 0;
    // The stored times of the last record with taken samples, and its last one.
    std::vector<TakenSample> lastTaken_;
    qint64 lastTakenIndex_ = -1;
    int lastTakenSlot_ = 0;
    qint64 lastTakenLocal_ = 0;
};
