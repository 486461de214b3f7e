/*
 * Copies the engine's snapshot into the control protocol's status answer. The state and alarm
 * kinds become names, and the reading's time becomes local ISO text; name and port come from the
 * caller.
 */
#include "StatusAnswer.h"

#include "IsoTime.h"

RecorderStatus RecorderStatusOf(const EngineSnapshot& snapshot, const QString& name, const QString& port)
{
    RecorderStatus status;
    status.name = name;
    status.port = port;
    status.state = EngineStateName(snapshot.state);
    status.portOpen = snapshot.portOpen;
    status.logging = snapshot.loggingOn;
    status.log = snapshot.logName;
    // With no reading yet, lastReading is left untouched.
    if (snapshot.reading)
        status.lastReading = RecorderStatus::Reading{IsoLocalTime(snapshot.reading->time),
                                                     snapshot.reading->temperature, snapshot.reading->setpoint};
    // One entry per alarm, in the snapshot's order, keeping its active and acknowledged flags.
    for (const AlarmSnapshot& alarm : snapshot.alarms)
        status.alarms.push_back({AlarmKindName(alarm.kind), alarm.active, alarm.acknowledged});
    status.clockSynchronized = snapshot.clockSynchronized;
    return status;
}
