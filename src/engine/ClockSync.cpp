#include "ClockSync.h"

#include <sys/timex.h>

std::optional<bool> SystemClockSync::Synchronized()
{
    timex now{};  // modes 0: read only, no privilege needed
    const int state = ::adjtimex(&now);
    if (state == -1)
        return std::nullopt;
    return state != TIME_ERROR && (now.status & STA_UNSYNC) == 0;
}
