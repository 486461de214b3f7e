#pragma once
// The clock the recorder's engine reads. A step that the recorder runs ahead
// of its beat (bytes have arrived, and nothing else can happen before the
// beat) stands for the step of that beat: while it runs, both clocks read as
// they will at the beat, so that what it stamps and every duration it starts
// are those of the window, which takes the same bytes at the same beat.
#include "Clock.h"

#include <optional>

class StepClock final : public Clock {
public:
    explicit StepClock(const Clock& clock) : clock_(clock) {}

    TDateTime Now() const override { return beatMs_ ? clock_.NowAt(*beatMs_) : clock_.Now(); }
    qint64 SteadyMs() const override { return beatMs_ ? *beatMs_ : clock_.SteadyMs(); }
    TDateTime NowAt(qint64 steadyMs) const override { return clock_.NowAt(steadyMs); }

    // Runs `step` with the clocks reading as at steady time `beatMs`.
    template <typename Step>
    void RunAt(qint64 beatMs, Step&& step)
    {
        struct Restore {
            std::optional<qint64>& at;
            ~Restore() { at.reset(); }
        } restore{beatMs_};
        beatMs_ = beatMs;
        step();
    }

private:
    const Clock& clock_;
    std::optional<qint64> beatMs_;
};
