#pragma once
#include "Clock.h"

// A clock that stands still until a test moves it. Advancing it or setting
// it moves the wall clock and the steady clock alike, as time passing does;
// SetWallClock moves the wall clock alone, as a user or a time server
// setting the clock does.
class FakeClock final : public Clock {
public:
    explicit FakeClock(TDateTime start = EncodeDateTime(2026, 12, 16, 9, 0, 0)) : now_(start) {}
    TDateTime Now() const override { return now_; }
    qint64 SteadyMs() const override { return static_cast<qint64>(steadyMs_); }
    void Set(TDateTime t) { AdvanceMs((t - now_) * 86400000.0); }
    void SetWallClock(TDateTime t) { now_ = t; }
    void AdvanceMs(double ms)
    {
        now_ += ms / 86400000.0;
        steadyMs_ += ms;
    }
    void AdvanceSeconds(double s) { AdvanceMs(s * 1000.0); }

private:
    TDateTime now_;
    double steadyMs_ = 1e9;
};
