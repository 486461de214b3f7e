#pragma once
#include "Clock.h"

// A clock that stands still until a test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(TDateTime start = EncodeDateTime(2026, 12, 16, 9, 0, 0)) : now_(start) {}
    TDateTime Now() const override { return now_; }
    void Set(TDateTime t) { now_ = t; }
    void AdvanceMs(double ms) { now_ += ms / 86400000.0; }
    void AdvanceSeconds(double s) { AdvanceMs(s * 1000.0); }

private:
    TDateTime now_;
};
