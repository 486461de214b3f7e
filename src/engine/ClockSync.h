#pragma once
// Whether the system keeps its clock synchronized (a time server, a radio
// clock). A record is only as good as its times: an unsynchronized clock may
// drift for days unseen. The engine asks once a minute; tests give answers
// of their own.
#include <optional>

class ClockSyncSource {
public:
    virtual ~ClockSyncSource() = default;
    // False when the system says its clock is not synchronized; nothing when
    // it cannot say.
    virtual std::optional<bool> Synchronized() = 0;
};

// The kernel's own word (adjtimex(2) reading, changing nothing): not
// synchronized while STA_UNSYNC is set or it answers TIME_ERROR.
class SystemClockSync final : public ClockSyncSource {
public:
    std::optional<bool> Synchronized() override;
};
