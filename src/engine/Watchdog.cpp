/*
 * Records the steady times of life and of lines, and paces countdown lines to every second idle
 * tick.
 */
#include "Watchdog.h"

void Watchdog::SignOfLife(TDateTime wallNow, qint64 steadyNowMs)
{
    LastRxTime = wallNow;
    lastLifeMs_ = steadyNowMs;
}

void Watchdog::LineArrived(TDateTime wallNow, qint64 steadyNowMs)
{
    SignOfLife(wallNow, steadyNowMs);
    lastLineMs_ = steadyNowMs;
}

std::optional<TDateTime> Watchdog::IdleTick(qint64 steadyNowMs)
{
    const bool due = RestartNoticeToggle;
    RestartNoticeToggle = !RestartNoticeToggle;
    if (!due)
        return std::nullopt;
    // Milliseconds left over 86400000, a day's worth, giving a fraction of a day; negative once
    // the restart is overdue.
    return static_cast<double>(kSilenceMs - SilentMs(steadyNowMs)) / 86400000.0;
}
