#pragma once
#include "Clock.h"

// A clock that stands still until a test moves it. Advancing it or setting
// it moves the wall clock and the steady clock alike, as time passing does;
// SetWallClock moves the wall clock alone, as a user or a time server
// setting the clock does.
class FakeClock final : public Clock {
public:
    explicit FakeClock(TDateTime start = EncodeDateTime(2026, 12, 16, 9, 0, 0)) : now_(start) {}
    TDateTime Now() const override { return exact_ ? base_ + sinceBaseMs_ / 86400000.0 : now_; }
    qint64 SteadyMs() const override { return static_cast<qint64>(steadyMs_); }
    // Exact only after CountFromHere(); otherwise the advances to come may
    // round differently from one addition.
    TDateTime NowAt(qint64 steadyMs) const override
    {
        if (!exact_)
            return Clock::NowAt(steadyMs);
        return base_ + (sinceBaseMs_ + static_cast<double>(steadyMs - SteadyMs())) / 86400000.0;
    }
    void Set(TDateTime t)
    {
        AdvanceMs((t - Now()) * 86400000.0);
        if (exact_)
            Rebase(t);
    }
    void SetWallClock(TDateTime t)
    {
        now_ = t;
        if (exact_)
            Rebase(t);
    }
    void AdvanceMs(double ms)
    {
        now_ += ms / 86400000.0;
        sinceBaseMs_ += ms;
        steadyMs_ += ms;
    }
    void AdvanceSeconds(double s) { AdvanceMs(s * 1000.0); }
    // From here on the wall time is counted from this moment in whole
    // advances, not added up step by step, so that NowAt() gives to the bit
    // what Now() will show: for comparing a front end that reads the time of
    // a beat ahead with one that reads it at the beat.
    void CountFromHere()
    {
        exact_ = true;
        Rebase(now_);
    }

private:
    void Rebase(TDateTime t)
    {
        base_ = t;
        sinceBaseMs_ = 0;
    }

    TDateTime now_;
    bool exact_ = false;
    TDateTime base_ = 0;
    double sinceBaseMs_ = 0;
    double steadyMs_ = 1e9;
};
