/*
 * Turns --from/--to texts into UTC millisecond bounds and tests instants against the half-open
 * range; a time without an offset goes through the mapper to find the instants that wall-clock
 * time names.
 */
#include "TimeRange.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Floors toward minus infinity: -1500 gives -2000, not the -1000 that truncation would.
qint64 FloorToSecond(qint64 ms) { return ms / 1000 * 1000 - (ms % 1000 < 0 ? 1000 : 0); }

qint64 LocalMsOf(const QDate& date, const QTime& time)
{
    // Julian day 2440588 is 1970-01-01, so this counts wall-clock milliseconds from that midnight
    // with no zone applied.
    return (date.toJulianDay() - 2440588) * kMsPerDay + time.msecsSinceStartOfDay();
}

// The wall-clock time in the zone; the first or last of its instants.
qint64 WallClockInstant(qint64 localMs, BoundSide side, LocalTimeMapper& mapper)
{
    Instant c[2];
    // With no candidates Resolve decides; otherwise From takes the first and To the last, which
    // inside a repeated hour are its two passes.
    const int n = mapper.Candidates(localMs, c);
    if (n == 0)
        return mapper.Resolve(localMs, nullptr).utcMs;
    return (side == BoundSide::From ? c[0] : c[n - 1]).utcMs;
}

}  // namespace

bool TimeRange::Contains(const Instant& time) const
{
    const qint64 second = FloorToSecond(time.utcMs);
    return second >= fromMs && second < untilMs;
}

bool TimeRange::IsBounded() const
{
    return fromMs != std::numeric_limits<qint64>::min() && untilMs != std::numeric_limits<qint64>::max();
}

std::optional<qint64> ParseTimeBound(const QString& text, BoundSide side, LocalTimeMapper& mapper)
{
    static const QRegularExpression shape(
        "^(\\d{4})-(\\d{2})-(\\d{2})"
        "(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2}))?(Z|[+-]\\d{2}:\\d{2})?)?$");
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (!m.hasCaptured(4)) {
        // A date alone: From is that day's midnight, To the next day's, so "2026-10-25" as --to
        // ends at the start of 2026-10-26.
        const QDate day = side == BoundSide::From ? date : date.addDays(1);
        return WallClockInstant(LocalMsOf(day, QTime(0, 0)), BoundSide::From, mapper);
    }
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0);
    if (!time.isValid())
        return std::nullopt;
    const qint64 localMs = LocalMsOf(date, time);
    // untilMs is exclusive, so --to adds one second and keeps the named second itself.
    const qint64 end = side == BoundSide::To ? 1000 : 0;
    if (!m.hasCaptured(7))
        return WallClockInstant(localMs, side, mapper) + end;
    const QString zone = m.captured(7);
    int offsetSeconds = 0;
    if (zone != "Z") {
        const int hours = zone.mid(1, 2).toInt(), minutes = zone.mid(4, 2).toInt();
        if (hours > 14 || minutes > 59)
            return std::nullopt;
        // "+01:00" gives 3600 seconds, so 02:30+01:00 becomes 01:30 UTC.
        offsetSeconds = (hours * 60 + minutes) * 60 * (zone[0] == '-' ? -1 : 1);
    }
    return localMs - offsetSeconds * qint64{1000} + end;
}
