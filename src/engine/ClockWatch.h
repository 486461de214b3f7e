#pragma once
// Watches the computer's clock at the sampler's steps: a wall clock that
// moved against the steady clock by more than a minute has been set (by
// hand, or stepped by a time server), and the system's word on whether it
// keeps the clock synchronized, which the engine asks once a minute.
#include "DateTime.h"
#include "Instant.h"

#include <optional>
#include <vector>

class ClockWatch {
public:
    static constexpr qint64 kJumpMs = 60000;

    struct Jump {
        Instant from;  // where the wall clock was expected to be
        Instant to;    // where it is
    };
    // The wall clock and the steady clock now; a jump since the last look.
    // The zone's own changes (summer time) are no jump: the wall clock is
    // followed as an instant, whose local time the zone gives.
    std::optional<Jump> Look(TDateTime wall, qint64 steadyMs);

    enum class SyncChange { None, Lost, Back };
    // The system's answer (nothing when it cannot say, which changes
    // nothing). The clock counts as synchronized until it is said not to be.
    SyncChange Synchronized(std::optional<bool> answer);
    bool IsSynchronized() const { return synchronized_; }

private:
    // The wall clock at the last look as the instants it can be (two in a
    // repeated hour); none before the first look.
    std::vector<qint64> instants_;
    qint64 steadyMs_ = 0;
    bool synchronized_ = true;
};
