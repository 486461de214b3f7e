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

    // The beat counts from now; nothing runs until WakeAt().
    void Start();
    // Nothing runs until the next Start(), whatever wakes it.
    void Stop();
    // Runs the step at the first beat at or after `dueMs` (steady time) that
    // has not run yet, instead of whenever it was to run.
    void WakeAt(qint64 dueMs);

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
    qint64 lastMs_ = 0;       // the last beat run
    bool running_ = false;
};
