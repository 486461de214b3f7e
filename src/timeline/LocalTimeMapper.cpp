/*
 * Maps between UTC and wall-clock milliseconds for one time zone. AtUtc attaches the zone's offset
 * to a UTC time. Candidates finds the one or two UTC instants that a wall-clock time can name, and
 * caches both the last answer and a wall-clock range where one offset surely holds. Resolve picks
 * among the candidates, using the previous instant for a repeated hour and the earlier offset for
 * a skipped one.
 */
#include "LocalTimeMapper.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 as a TDateTime
// No zone is further than this from UTC; the search window is wider.
constexpr qint64 kMaxOffsetMs = 15 * qint64{3600000};
constexpr qint64 kWindowMs = 40 * kMsPerDay;

QDateTime Utc(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()); }

}  // namespace

qint64 LocalMsFromLogTime(TDateTime value)
{
    // Example: 25570.5 gives 1.5 days, so 129600000 ms, rounded to the nearest millisecond.
    return std::llround((value - kUnixEpochDays) * static_cast<double>(kMsPerDay));
}

LocalTimeMapper::LocalTimeMapper(const QTimeZone& zone) : zone_(zone)
{
    // A zone without transitions has one offset everywhere; its safe range covers every value, so
    // Compute is never reached.
    fixedOffset_ = !zone_.hasTransitions();
    if (fixedOffset_) {
        safeOffset_ = zone_.offsetFromUtc(Utc(0));
        safeFrom_ = std::numeric_limits<qint64>::min();
        safeUntil_ = std::numeric_limits<qint64>::max();
    }
}

Instant LocalTimeMapper::AtUtc(qint64 utcMs) const
{
    if (fixedOffset_)
        return {utcMs, safeOffset_};
    return {utcMs, zone_.offsetFromUtc(Utc(utcMs))};
}

int LocalTimeMapper::Candidates(qint64 localMs, Instant out[2])
{
    // Fast path: the range comes from a fixed zone or from the last Compute that found a single
    // answer.
    if (localMs >= safeFrom_ && localMs < safeUntil_) {
        out[0] = {localMs - safeOffset_ * qint64{1000}, safeOffset_};
        return 1;
    }
    // Recomputed unless the same wall-clock time was asked last.
    if (lastCount_ < 0 || localMs != lastLocal_)
        Compute(localMs);
    std::copy(last_, last_ + lastCount_, out);
    return lastCount_;
}

void LocalTimeMapper::Compute(qint64 localMs)
{
    // The offset periods around the wall-clock time: [from, until) in UTC.
    struct Period {
        qint64 from, until;
        int offset;
        bool realFrom, realUntil;  // bounded by a transition, not the window
    };
    // The wall-clock value, read as UTC, sits inside a window of 40 days on each side, which holds
    // any instant within 15 hours of it.
    const qint64 lo = localMs - kWindowMs, hi = localMs + kWindowMs;
    std::vector<Period> periods;
    qint64 from = lo;
    bool realFrom = false;
    int offset = zone_.offsetFromUtc(Utc(lo));
    // Starts just after lo, because the offset in force at lo was already taken above.
    for (const QTimeZone::OffsetData& t : zone_.transitions(Utc(lo + 1), Utc(hi))) {
        const qint64 at = t.atUtc.toMSecsSinceEpoch();
        periods.push_back({from, at, offset, realFrom, true});
        from = at;
        realFrom = true;
        offset = t.offsetFromUtc;
    }
    periods.push_back({from, hi, offset, realFrom, false});

    lastLocal_ = localMs;
    lastCount_ = 0;
    int found = -1;
    for (size_t i = 0; i < periods.size(); ++i) {
        const Period& p = periods[i];
        // Each period is tried with its own offset: an autumn's repeated hour matches two periods,
        // and a spring gap matches none.
        const qint64 utc = localMs - p.offset * qint64{1000};
        if (utc >= p.from && utc < p.until && lastCount_ < 2) {
            last_[lastCount_++] = {utc, p.offset};
            found = static_cast<int>(i);
        }
    }
    // Only a single answer sets a safe range; otherwise the old range stays.
    if (lastCount_ != 1)
        return;
    // Remember where the same single answer holds: the period's wall-clock
    // range, less what it shares with its neighbours.
    const Period& p = periods[static_cast<size_t>(found)];
    const qint64 own = p.offset * qint64{1000};
    safeOffset_ = p.offset;
    if (p.realFrom)
        safeFrom_ = p.from + std::max(own, periods[static_cast<size_t>(found) - 1].offset * qint64{1000});
    else
        safeFrom_ = p.from + kMaxOffsetMs;
    if (p.realUntil)
        safeUntil_ = p.until + std::min(own, periods[static_cast<size_t>(found) + 1].offset * qint64{1000});
    else
        safeUntil_ = p.until - kMaxOffsetMs;
}

Instant LocalTimeMapper::Resolve(qint64 localMs, const Instant* previous)
{
    Instant c[2];
    const int n = Candidates(localMs, c);
    if (n == 1)
        return c[0];
    if (n == 2) {
        // The first candidate has the earlier UTC, and it is taken unless it is not later than the
        // previous instant; this keeps successive times from running backwards.
        if (previous == nullptr || c[0].utcMs > previous->utcMs)
            return c[0];
        return c[1];
    }
    // Skipped by the spring change: the clock that stamped it had not moved yet.
    const Instant before = AtUtc(localMs - kMaxOffsetMs - kMsPerDay);
    const qint64 utc = localMs - before.offsetSeconds * qint64{1000};
    return AtUtc(utc);
}
