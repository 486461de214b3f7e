#pragma once
// A record that a power cut may have torn, as it shows without a sidecar. A
// minute's rewrite shifts the record's window of 120 samples by one slot, and
// a disk puts a write on the medium sector by sector: a cut can leave some of
// the record's sectors new and some old. New sectors before the cut and old
// ones after leave the minute at the cut there twice, exactly at a sector
// boundary.
//
// That is only a suspicion, never a reason to change what a reader shows: a
// clock set back leaves the same trace, and the opposite cut (old sectors,
// then new) leaves a minute missing, which a session leaves too whenever a
// reopened port's first tick falls in a new minute. So a skipped minute is
// never taken for a tear, and a repeated or backward one is named by the
// integrity check as a possible tear while every reader shows the stored
// readings. The sidecar (RecordSidecar.h) is what mends real cut writes.
//
// A cut between whole fields (all temperatures new, all times old) leaves a
// field one minute ahead of its times, every text still a number and every
// time still a minute after the one before: nothing in the record shows
// that.
#include "LogBlock.h"

#include <optional>

constexpr qint64 kDiskSectorSize = 512;

struct PossibleTear {
    int previousSlot = 0;  // the last sample before the boundary
    int firstSlot = 0;     // the first sample after it
    qint64 offset = 0;     // the boundary's byte offset in the record
    int minutesApart = 0;  // 0: the minute repeated; below 0: the times run backwards
};

// Where the sample times of record `index` (its kLogRecordSize bytes) repeat
// a minute or run backwards exactly at a disk sector boundary, if anywhere.
std::optional<PossibleTear> FindPossibleTear(qint64 index, const char* record);

// The minute of a stored time: whole minutes since the date origin.
qint64 StoredMinute(TDateTime value);
