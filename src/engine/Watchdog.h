#pragma once
// The link's watchdog: a port from which no complete line has come for more
// than 30 seconds is restarted; while the line is silent, a countdown line
// is due on every second idle tick. Silence is measured on the steady clock,
// which setting the wall clock does not move; LastRxTime keeps the wall time
// for what is shown.
#include "DateTime.h"

#include <QtGlobal>
#include <optional>

class Watchdog {
public:
    static constexpr qint64 kSilenceMs = 30000;

    // A complete line arrived, or the port was opened.
    void SignOfLife(TDateTime wallNow, qint64 steadyNowMs);
    // A complete line arrived (besides being a sign of life).
    void LineArrived(TDateTime wallNow, qint64 steadyNowMs);
    // A reopening failed: the next try is due in 30 seconds. What is shown
    // as the last line's time stays.
    void RetryLater(qint64 steadyNowMs) { lastLifeMs_ = steadyNowMs; }
    // No complete line for more than 30 seconds, or none yet: a sample
    // taken now would repeat an old reading as if it were measured.
    bool LineSilent(qint64 steadyNowMs) const
    {
        return !lastLineMs_ || steadyNowMs - *lastLineMs_ > kSilenceMs;
    }
    // More than 30 seconds without a sign of life.
    bool RestartDue(qint64 steadyNowMs) const { return SilentMs(steadyNowMs) > kSilenceMs; }
    // The first steady time at which RestartDue() holds, unless life shows.
    qint64 RestartDueAtMs() const { return lastLifeMs_ + kSilenceMs + 1; }
    // An idle tick: flips the toggle; when it was set, the time left to the
    // restart (which the countdown line shows as a time of day).
    std::optional<TDateTime> IdleTick(qint64 steadyNowMs);
    // Time since the last sign of life.
    qint64 SilentMs(qint64 steadyNowMs) const { return steadyNowMs - lastLifeMs_; }

    // The wall time of the last complete line or opening.
    TDateTime LastRxTime = 0;
    // Flips on every idle tick; countdown lines go on the ticks that find it set.
    bool RestartNoticeToggle = false;

private:
    qint64 lastLifeMs_ = 0;
    std::optional<qint64> lastLineMs_;
};
