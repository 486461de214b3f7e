/*
 * Checks the watchdog's timing. SignOfLife stores a wall time and a steady-clock millisecond
 * stamp. RestartDue compares a later stamp with the stored one. IdleTick yields a remaining time
 * only on alternate ticks.
 */
#include "Watchdog.h"

#include "Formats.h"

#include <gtest/gtest.h>

TEST(Watchdog, RestartIsDueAfterMoreThan30SecondsOfSilenceOnTheSteadyClock)
{
    Watchdog w;
    w.SignOfLife(EncodeDateTime(2026, 12, 16, 10, 0, 0), 5000);
    // Exactly 30000 ms of silence is not yet due; one millisecond more is.
    EXPECT_FALSE(w.RestartDue(5000 + 30000));
    EXPECT_TRUE(w.RestartDue(5000 + 30001));
    w.SignOfLife(EncodeDateTime(2026, 12, 16, 10, 0, 31), 35001);
    EXPECT_FALSE(w.RestartDue(35001 + 29999));
    EXPECT_DOUBLE_EQ(w.LastRxTime, EncodeDateTime(2026, 12, 16, 10, 0, 31));
}

TEST(Watchdog, CountdownLinesAreDueOnEverySecondIdleTick)
{
    Watchdog w;
    w.SignOfLife(0, 0);
    std::vector<QString> shown;
    for (qint64 ms = 600; ms <= 3000; ms += 600)
        if (const auto left = w.IdleTick(ms))
            shown.push_back(LongTimeText(*left));
    // Ticks at 0.6 and 1.8 s only flip the toggle; those at 1.2 and 2.4 s show.
    EXPECT_EQ(shown, (std::vector<QString>{"00:00:28", "00:00:27"}));
    EXPECT_TRUE(w.RestartNoticeToggle);
}
