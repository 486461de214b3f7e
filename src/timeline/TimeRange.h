#pragma once
// A period of whole seconds, and the --from/--to texts that give one.
#include "LocalTimeMapper.h"

#include <QString>
#include <limits>
#include <optional>

struct TimeRange {
    qint64 fromMs = std::numeric_limits<qint64>::min();   // UTC, inclusive
    qint64 untilMs = std::numeric_limits<qint64>::max();  // UTC, exclusive
    // By the time shown for it: the instant cut to the whole second.
    bool Contains(const Instant& time) const;
    bool IsBounded() const;
};

enum class BoundSide { From, To };

// An ISO 8601 date ("2026-10-25") or date and time ("2026-10-25T02:30",
// seconds optional, a blank in place of the "T" accepted), optionally with
// "Z" or a UTC offset ("+01:00"). A time without an offset is wall-clock time
// in the mapper's zone: inside a repeated hour --from takes its first pass
// and --to its second, so the range covers both. --from gives the first
// instant of the range; --to the instant just after it (the end of the given
// second, or of the given day for a date alone). Nothing for a text of any
// other form or a date or time that does not exist.
std::optional<qint64> ParseTimeBound(const QString& text, BoundSide side, LocalTimeMapper& mapper);
