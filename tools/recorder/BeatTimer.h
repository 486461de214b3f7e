#pragma once
// A step on a fixed beat, as a repeating timer runs it, that wakes only at
// the beats where the step can act: the first beat at or after the time the
// step is due. A recorder runs for months on a machine shared with others;
// between those beats it sleeps, and waking up is most of what it costs.
#include "Clock.h"

#include <QTimer>

#include <functional>

class BeatTimer {
public:
    BeatTimer(const Clock& clock, int periodMs, std::function<void()> step);

    // The beat counts from now (or from `originMs`, steady time, so that two
    // beats keep in step); nothing runs until WakeAt().
    void Start() { StartAt(clock_.SteadyMs()); }
    void StartAt(qint64 originMs);
    // Nothing runs until the next Start(), whatever wakes it.
    void Stop();
    bool Running() const { return running_; }
    // Runs the step at the first beat at or after `dueMs` (steady time) that
    // has not run yet, instead of whenever it was to run.
    void WakeAt(qint64 dueMs);
    // The beat the step is set to run at; none (the largest time) before
    // WakeAt() or once it has run.
    qint64 ScheduledMs() const;
    // The beat that takes what is wanted now: the first after now, or the
    // one already run ahead of its time (RunAhead), which it joins. A beat
    // at this very moment counts as gone.
    qint64 NextBeatMs() const;
    // Runs the step now in place of the beat at `beatMs`, which then counts
    // as run; the step sets its next beat as usual.
    void RunAhead(qint64 beatMs);
    // What the event loop does when the beat the step is set for has come;
    // tests on a fake clock call it at every beat. True when the step ran.
    bool RunIfDue();
    // The last beat run, at its time or ahead of it.
    qint64 LastBeatMs() const { return lastMs_; }
    // Beats run at their time, each a wake-up (not those run ahead).
    qint64 Runs() const { return runs_; }

    // The first beat (originMs + k * periodMs, k >= 1) that is at or after
    // both `dueMs` and `notBeforeMs`, and later than `lastMs`.
    static qint64 BeatAtOrAfter(qint64 originMs, int periodMs, qint64 dueMs, qint64 notBeforeMs, qint64 lastMs);

private:
    const Clock& clock_;
    const int periodMs_;
    std::function<void()> step_;
    QTimer timer_;
    qint64 originMs_ = 0;
    qint64 scheduledMs_ = 0;  // the beat the timer is set for
    qint64 lastMs_ = 0;       // the last beat run, or run ahead
    bool running_ = false;
    qint64 runs_ = 0;
};
