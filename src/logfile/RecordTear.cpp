/*
 * Looks through a record's sample times for a minute that repeats or runs backwards. It reports
 * one only when a disk sector boundary falls between the two time fields.
 */
#include "RecordTear.h"

#include <cmath>

// Rounds to whole milliseconds first, so a time stored at 59999.9999 ms counts as minute 1. The
// floor holds for negative times too.
qint64 StoredMinute(TDateTime value) { return static_cast<qint64>(std::floor(std::round(value * 86400000.0) / 60000.0)); }

std::optional<PossibleTear> FindPossibleTear(qint64 index, const char* record)
{
    namespace L = LogRecordLayout;
    const qint64 recordStart = index * kLogRecordSize;
    int previous = -1;
    qint64 previousMinute = 0;
    for (int i = 0; i < kBlockSlots; ++i) {
        const TDateTime time = ReadLittleEndianDouble(record + L::SampleTimes + 8 * i);
        // Slots skipped here never become `previous`.
        if (static_cast<unsigned char>(record[L::Temperatures + 11 * i]) == 0 || !IsPlausibleLogTime(time))
            continue;
        const qint64 minute = StoredMinute(time);
        if (previous >= 0 && minute <= previousMinute) {
            // The first sector boundary after the previous time's bytes: a
            // tear lies at one, between the two times.
            const qint64 afterPrevious = recordStart + L::SampleTimes + 8 * previous + 8;
            // Rounds up to a multiple of 512: 1000 becomes 1024.
            const qint64 boundary = (afterPrevious + kDiskSectorSize - 1) / kDiskSectorSize * kDiskSectorSize;
            if (boundary <= recordStart + L::SampleTimes + 8 * i)
                return PossibleTear{previous, i, boundary - recordStart, static_cast<int>(minute - previousMinute)};
        }
        previous = i;
        previousMinute = minute;
    }
    return std::nullopt;
}
