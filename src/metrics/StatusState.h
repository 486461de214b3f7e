#pragma once
// The one word a status gives for an incubator at a glance. Where several
// hold, the first of these wins: the port not open, an alarm nobody has
// acknowledged, alarms all acknowledged but still active, no reading yet or
// the line silent, all well.
#include "EngineStatus.h"

#include <QString>

enum class StatusState { PortFailed, Alarm, Acknowledged, NoReading, Normal };

StatusState StateOf(const EngineStatus& status);
// "port-failed", "alarm", "acknowledged", "no-reading", "normal".
QString StateName(StatusState state);
