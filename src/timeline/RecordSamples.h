#pragma once
// The samples of one record as they lie in its bytes.
#include "DateTime.h"
#include "LogBlock.h"
#include "StoredNumber.h"

#include <QtGlobal>
#include <array>

using RawSlot = decltype(TextSlot::Raw);

struct StoredSample {
    int slot = 0;           // 0 oldest .. 119 newest
    TDateTime time = 0;
    qint64 localMs = 0;     // the time as local milliseconds (LocalTimeMapper.h)
    StoredNumber temperature, setpoint;
    RawSlot temperatureText{}, setpointText{};
};

using RecordSampleArray = std::array<StoredSample, 120>;

// The samples of `record` (kLogRecordSize bytes) that were taken, in slot
// order: a temperature text present (length byte above 0) and a time that
// can be a sample time. Slots never sampled (time 0.0) and times that are
// not finite or outside the years 1900 to 2200 are left out. Returns their
// number.
int ReadTakenSamples(const char* record, RecordSampleArray& out);
