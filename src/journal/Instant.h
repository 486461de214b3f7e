#pragma once
// A moment as UTC milliseconds together with the zone's offset from UTC at
// that moment: enough to write it as local time with its offset, and to tell
// the two passes through an autumn's repeated hour apart.
#include "DateTime.h"

#include <QtGlobal>

struct Instant {
    qint64 utcMs = 0;
    int offsetSeconds = 0;  // the zone's offset from UTC at that instant
    qint64 LocalMs() const { return utcMs + offsetSeconds * qint64{1000}; }
};

// A local wall-clock time of this system's zone as an instant. In a repeated
// hour the zone's own choice is taken; the moment was "now" when it is
// journaled, so the choice is the one the clock had.
Instant InstantOfLocalTime(TDateTime localTime);
