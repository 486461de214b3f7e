#pragma once
// Alarm settings in a QSettings group "alarms", the same keys for the
// window's settings file and the recorder's configuration file:
//   high=38.5            the high limit in °C, or off
//   low=35.5             the low limit in °C, or off
//   deviation=1.0        the distance from the setpoint in °C, or off
//   delay=10             minutes a deviation must last
//   communication=5      minutes without a reading, or off
// Numbers are written with "." whatever the region. A key that is missing
// keeps its default; a value that does not read is an error.
#include "Alarms.h"

#include <QSettings>
#include <QString>
#include <QStringList>

// Reads the group into `settings`; the problems found, one text each
// ("alarms/high: 'hot' is not a temperature or off"), empty when none.
QStringList ReadAlarmSettings(QSettings& store, AlarmSettings& settings);
void WriteAlarmSettings(QSettings& store, const AlarmSettings& settings);

// One value as the keys take it: a number of °C or minutes, or "off".
// False when the text is neither (an empty text is neither).
bool ParseAlarmValue(const QString& text, bool& on, double& value);
