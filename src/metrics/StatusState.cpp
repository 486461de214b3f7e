/*
 * Reduces an EngineStatus to one of five states. The conditions are checked in a fixed order and
 * the first that holds wins; StateName gives each state as one lowercase word.
 */
#include "StatusState.h"

#include <algorithm>

StatusState StateOf(const EngineStatus& status)
{
    if (!status.portOpen)
        return StatusState::PortFailed;
    const auto& alarms = status.alarms;
    if (std::any_of(alarms.begin(), alarms.end(), [](const StatusAlarm& a) { return a.active && !a.acknowledged; }))
        return StatusState::Alarm;
    // This is reached only when every active alarm is acknowledged, because any unacknowledged one
    // already returned above.
    if (std::any_of(alarms.begin(), alarms.end(), [](const StatusAlarm& a) { return a.active; }))
        return StatusState::Acknowledged;
    // Alarms outrank a missing reading: an active alarm with no reading still reports an alarm
    // state.
    if (!status.reading || status.lineSilent)
        return StatusState::NoReading;
    return StatusState::Normal;
}

QString StateName(StatusState state)
{
    switch (state) {
    case StatusState::PortFailed:
        return "port-failed";
    case StatusState::Alarm:
        return "alarm";
    case StatusState::Acknowledged:
        return "acknowledged";
    case StatusState::NoReading:
        return "no-reading";
    case StatusState::Normal:
        break;
    }
    return "normal";
}
