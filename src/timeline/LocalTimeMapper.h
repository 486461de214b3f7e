#pragma once
// The log stores local wall-clock times without a zone. This maps them to
// instants in a given zone: a wall-clock time inside the autumn's repeated
// hour has two instants, and one inside the spring's skipped hour has none.
//
// Wall-clock times are given as "local milliseconds": the wall-clock reading
// counted from 1970-01-01 00:00 as if it were UTC.
#include "DateTime.h"
#include "Instant.h"
#include "LogBlock.h"

#include <QTimeZone>
#include <QtGlobal>

// `value` must be plausible; rounded to the millisecond.
qint64 LocalMsFromLogTime(TDateTime value);

class LocalTimeMapper {
public:
    explicit LocalTimeMapper(const QTimeZone& zone);

    // The instants whose wall-clock time is `localMs`, earliest first; their
    // number (0, 1 or 2).
    int Candidates(qint64 localMs, Instant out[2]);

    // The instant of a wall-clock time read after `previous` in the order the
    // samples were taken: in a repeated hour the earliest candidate that
    // comes after `previous` (or the first one, without `previous`; the
    // latest when none comes after it). A time in a skipped hour is taken
    // with the offset in force before the change.
    Instant Resolve(qint64 localMs, const Instant* previous);

    // The zone's offset at an instant.
    Instant AtUtc(qint64 utcMs) const;

private:
    void Compute(qint64 localMs);

    QTimeZone zone_;
    bool fixedOffset_ = false;
    // Wall-clock times in [safeFrom_, safeUntil_) have exactly one instant,
    // with offset safeOffset_: the answer for nearly every call.
    qint64 safeFrom_ = 1, safeUntil_ = 0;
    int safeOffset_ = 0;
    // The last computed answer outside the safe range.
    qint64 lastLocal_ = 0;
    int lastCount_ = -1;
    Instant last_[2];
};
