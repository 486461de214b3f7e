/*
 * Keeps one single-shot QTimer armed for the next beat the step needs; the timer's timeout,
 * RunIfDue and RunAhead each run the step and move lastMs_, and BeatAtOrAfter picks beats strictly
 * after it so none runs twice.
 */
#include "BeatTimer.h"

#include <algorithm>
#include <limits>

BeatTimer::BeatTimer(const Clock& clock, int periodMs, std::function<void()> step)
    : clock_(clock), periodMs_(periodMs), step_(std::move(step))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        ++runs_;
        lastMs_ = scheduledMs_;
        step_();
    });
}

void BeatTimer::StartAt(qint64 originMs)
{
    // Setting lastMs_ to the origin makes origin + period the first beat.
    originMs_ = lastMs_ = originMs;
    timer_.stop();
    running_ = true;
}

void BeatTimer::Stop()
{
    running_ = false;
    timer_.stop();
}

void BeatTimer::WakeAt(qint64 dueMs)
{
    if (!running_)
        return;
    const qint64 now = clock_.SteadyMs();
    scheduledMs_ = BeatAtOrAfter(originMs_, periodMs_, dueMs, now, lastMs_);
    timer_.start(static_cast<int>(std::clamp<qint64>(scheduledMs_ - now, 0, 24 * 3600 * 1000)));
}

qint64 BeatTimer::ScheduledMs() const
{
    return running_ && timer_.isActive() ? scheduledMs_ : std::numeric_limits<qint64>::max();
}

qint64 BeatTimer::NextBeatMs() const
{
    const qint64 now = clock_.SteadyMs();
    return lastMs_ > now ? lastMs_ : BeatAtOrAfter(originMs_, periodMs_, now + 1, now, lastMs_);
}

void BeatTimer::RunAhead(qint64 beatMs)
{
    if (!running_)
        return;
    // A timer set for this beat or an earlier one is stopped, so it does not run the step again.
    if (ScheduledMs() <= beatMs)
        timer_.stop();
    lastMs_ = std::max(lastMs_, beatMs);
    step_();
}

bool BeatTimer::RunIfDue()
{
    if (ScheduledMs() > clock_.SteadyMs())
        return false;
    timer_.stop();
    ++runs_;
    lastMs_ = scheduledMs_;
    step_();
    return true;
}

qint64 BeatTimer::BeatAtOrAfter(qint64 originMs, int periodMs, qint64 dueMs, qint64 notBeforeMs, qint64 lastMs)
{
    const qint64 from = std::max({dueMs, notBeforeMs, lastMs + 1, originMs + 1});
    // Rounds up: origin 1000, period 500, due 1700, now 1600, last 1500 gives from 1700, beats 2,
    // beat 2000.
    const qint64 beats = (from - originMs + periodMs - 1) / periodMs;
    return originMs + beats * periodMs;
}
