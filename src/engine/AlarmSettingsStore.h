#pragma once
// Alarm settings in a QSettings group "alarms", the same keys for the
// window's settings file and the recorder's configuration file (the keys,
// bounds and defaults are those of AlarmSettingsSchema.h):
//   high=38.5            the high limit in °C, or off
//   low=35.5             the low limit in °C, or off
//   deviation=1.0        the distance from the setpoint in °C, or off
//   delay=10             minutes a deviation must last
//   communication=5      minutes without a reading, or off
// Numbers are written with "." whatever the region. A key that is missing
// keeps its default; a value that does not read, or lies outside its bounds,
// is refused and keeps the default too.
#include "AlarmSettingsSchema.h"

#include <QSettings>
#include <QString>
#include <QStringList>

// Reads the group into `settings`; the problems found, one text each
// ("alarms/delay: 2000 is out of range (from 0 to 1440 min)"), empty when
// none.
QStringList ReadAlarmSettings(QSettings& store, AlarmSettings& settings);
void WriteAlarmSettings(QSettings& store, const AlarmSettings& settings);

// Keys of the group that no setting has ("alarms/High": a typo that would
// leave an alarm at its default unnoticed).
QStringList UnknownAlarmSettingKeys(QSettings& store);
