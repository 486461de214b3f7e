#pragma once
// The alarm settings, each written down once: its key in the [alarms] group
// of a settings file, its option on the recorder's command line, its
// default, its bounds and whether it may be "off". The window's settings
// store, its dialog and the recorder's options all read this table, so they
// cannot disagree on what a value means or whether it is allowed.
#include "Alarms.h"

#include <QString>

#include <span>

struct AlarmSettingSpec {
    QString key;          // in the [alarms] group: "delay"
    QString option;       // on the recorder's command line: "alarm-delay"
    QString valueName;    // for --help: "MIN"
    QString description;  // for --help
    QString unit;         // "°C" or "min"
    double minimum = 0, maximum = 0;
    bool mayBeOff = false;
    bool wholeNumber = false;  // minutes
    // The setting in AlarmSettings: whether it is on (always, when it may
    // not be off) and its value. Setting "off" keeps the value.
    bool (*isOn)(const AlarmSettings&) = nullptr;
    double (*value)(const AlarmSettings&) = nullptr;
    void (*set)(AlarmSettings&, bool on, double value) = nullptr;
    // Only two words, no value (the clock alarm: "on" or "off").
    bool onOrOff = false;
    QString onWord = "on";
    QString offWord = "off";
};

// high, low, deviation, delay, communication, clock, clock-sync, in that order.
std::span<const AlarmSettingSpec> AlarmSettingSpecs();
const AlarmSettingSpec* FindAlarmSetting(const QString& key);

// Reads one value into `settings`: a number (with "." whatever the region)
// within the bounds, or "off" where allowed; one of its two words for a
// setting that has no value. The problem, named after
// `name` ("alarms/delay", "--alarm-delay"), or empty when it was taken.
QString ApplyAlarmSetting(const AlarmSettingSpec& entry, const QString& name, const QString& text,
                          AlarmSettings& settings);

// The value as a settings file holds it: "38.5", "off", or one of its words.
QString AlarmSettingText(const AlarmSettingSpec& entry, const AlarmSettings& settings);
