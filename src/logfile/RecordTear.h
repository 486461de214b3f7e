#pragma once
// A record torn by a power cut, as it shows without a sidecar. A minute's
// rewrite shifts the record's window of 120 samples by one slot, and a disk
// puts a write on the medium sector by sector: a cut can leave some of the
// record's sectors new and some old. Where a cut falls among the sample
// times, the minute at the cut is there twice (new sectors before the cut,
// old after) or is missing (old before, new after), exactly at a sector
// boundary, which a logging session never leaves otherwise.
//
// A cut between whole fields (all temperatures new, all times old) leaves a
// field one minute ahead of its times, every text still a number and every
// time still a minute after the one before: nothing in the record shows
// that. Only the sidecar (RecordSidecar.h) can mend it.
#include "LogBlock.h"

#include <optional>

constexpr qint64 kDiskSectorSize = 512;

struct RecordTear {
    int previousSlot = 0;  // the last sample before the cut
    int firstSlot = 0;     // the first sample after it
    qint64 offset = 0;     // the cut's byte offset in the record
    int minutesApart = 0;  // 0: the minute repeated; 2: a minute skipped
};

// The tear of record `index` of a log (its kLogRecordSize bytes), if one
// shows.
std::optional<RecordTear> FindRecordTear(qint64 index, const char* record);

// The minute of a stored time: whole minutes since the date origin.
qint64 StoredMinute(TDateTime value);

// A torn block as the windows show it: the samples from the cut on are
// failed samples (`failedText`, the marker as the session writes it), so no
// graph or table presents them as readings. Returns the tear, if any.
std::optional<RecordTear> MarkTornSamplesFailed(TLogBlock& block, qint64 index, const QString& failedText);
