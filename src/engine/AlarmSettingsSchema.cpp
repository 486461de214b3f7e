/*
 * Holds the one table of alarm settings and the functions that find an entry, read a text value
 * into AlarmSettings and write it back as text. Each entry carries three function pointers (is it
 * on, its value, set it), so parsing and rendering need no code of their own per setting.
 * ApplyAlarmSetting checks a text against its entry's words, bounds and wholeness before it calls
 * the entry's setter. AlarmSettingText is its reverse, for the settings file.
 */
#include "AlarmSettingsSchema.h"

#include <cmath>

namespace {

// Positional fields follow AlarmSettingSpec: key, option, value name, description, unit, minimum,
// maximum, mayBeOff, wholeNumber, then isOn, value and set; the two-word entries add onOrOff and,
// for clock-sync, their own on and off words.
const AlarmSettingSpec kSpecs[] = {
    {"high", "alarm-high", "C|off", "deviation alarm above this temperature (default off)", "°C", -50, 150, true,
     false, [](const AlarmSettings& s) { return s.highOn; }, [](const AlarmSettings& s) { return s.high; },
     [](AlarmSettings& s, bool on, double v) {
         s.highOn = on;
         // Off leaves the number untouched, so turning the limit on again by number replaces it,
         // and AlarmSettingText still writes "off".
         if (on)
             s.high = v;
     }},
    {"low", "alarm-low", "C|off", "deviation alarm below this temperature (default off)", "°C", -50, 150, true, false,
     [](const AlarmSettings& s) { return s.lowOn; }, [](const AlarmSettings& s) { return s.low; },
     [](AlarmSettings& s, bool on, double v) {
         s.lowOn = on;
         if (on)
             s.low = v;
     }},
    {"deviation", "alarm-deviation", "C|off", "deviation alarm this far from the setpoint (default 1.0)", "°C", 0,
     50, true, false, [](const AlarmSettings& s) { return s.deviationOn; },
     [](const AlarmSettings& s) { return s.deviation; },
     [](AlarmSettings& s, bool on, double v) {
         s.deviationOn = on;
         if (on)
             s.deviation = v;
     }},
    {"delay", "alarm-delay", "MIN", "minutes a deviation must last before it alarms (default 10)", "min", 0, 1440,
     false, true, [](const AlarmSettings&) { return true; },
     [](const AlarmSettings& s) { return double(s.delayMinutes); },
     [](AlarmSettings& s, bool, double v) { s.delayMinutes = static_cast<int>(v); }},
    {"communication", "comm-timeout", "MIN|off",
     "communication alarm after this many minutes without a reading (default 5)", "min", 1, 1440, true, true,
     [](const AlarmSettings& s) { return s.communicationOn; },
     [](const AlarmSettings& s) { return double(s.communicationMinutes); },
     [](AlarmSettings& s, bool on, double v) {
         // The int cast is exact: wholeNumber makes ApplyAlarmSetting refuse 2.5 before this
         // setter is called.
         s.communicationOn = on;
         if (on)
             s.communicationMinutes = static_cast<int>(v);
     }},
    {"clock", "alarm-clock", "on|off", "clock alarm when the computer's clock jumps (default on)", "", 0, 0, true,
     false, [](const AlarmSettings& s) { return s.clockOn; }, [](const AlarmSettings&) { return 0.0; },
     [](AlarmSettings& s, bool on, double) { s.clockOn = on; }, true},
    {"clock-sync", "alarm-clock-sync", "notice|alarm",
     "a clock the system does not keep synchronized is a notice (default), or an alarm of the clock alarm's",
     "", 0, 0, true, false, [](const AlarmSettings& s) { return s.clockSyncAlarm; },
     [](const AlarmSettings&) { return 0.0; }, [](AlarmSettings& s, bool on, double) { s.clockSyncAlarm = on; },
     true, "alarm", "notice"},
};

// Up to 10 significant digits without trailing zeros: 38.5 gives "38.5", 1440 gives "1440", always
// with ".".
QString Number(double v) { return QString::number(v, 'g', 10); }

}  // namespace

std::span<const AlarmSettingSpec> AlarmSettingSpecs() { return kSpecs; }

// A linear, case-sensitive match on the key: "High" finds nothing and gives nullptr, which
// UnknownAlarmSettingKeys reports.
const AlarmSettingSpec* FindAlarmSetting(const QString& key)
{
    for (const AlarmSettingSpec& entry : kSpecs)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

QString ApplyAlarmSetting(const AlarmSettingSpec& entry, const QString& name, const QString& text,
                          AlarmSettings& settings)
{
    // Leading and trailing spaces are ignored when comparing and parsing; the word and number
    // errors still quote the text as given.
    const QString t = text.trimmed();
    // Two-word settings accept only their two words, case-insensitively: for clock-sync "ALARM"
    // sets clockSyncAlarm, "notice" clears it, anything else is refused; their setters ignore the
    // 0.
    if (entry.onOrOff) {
        const bool on = t.compare(entry.onWord, Qt::CaseInsensitive) == 0;
        if (!on && t.compare(entry.offWord, Qt::CaseInsensitive) != 0)
            return QString("%1: '%2' is not %3 or %4").arg(name, text, entry.onWord, entry.offWord);
        entry.set(settings, on, 0);
        return {};
    }
    // "off" is tried before any number; for delay, which may not be off, it is refused as not a
    // number.
    if (t.compare("off", Qt::CaseInsensitive) == 0) {
        if (!entry.mayBeOff)
            return QString("%1: '%2' is not a number").arg(name, text);
        entry.set(settings, false, 0);
        return {};
    }
    bool ok = false;
    const double v = t.toDouble(&ok);  // "." whatever the region
    // Any comparison with NaN is false, so without isfinite a NaN would pass the range check
    // below.
    if (!ok || !std::isfinite(v))
        return QString("%1: '%2' is not %3").arg(name, text, entry.mayBeOff ? "a number or off" : "a number");
    // For example "from 0 to 1440 min", or "from -50 to 150 °C" for the limits.
    const QString range = QString("from %1 to %2 %3").arg(Number(entry.minimum), Number(entry.maximum), entry.unit);
    if (v < entry.minimum || v > entry.maximum)
        return QString("%1: %2 is out of range (%3)").arg(name, t, range);
    // Bounds come first: "2000.5" for delay is out of range, "2.5" is not whole, "10.0" is taken
    // as 10.
    if (entry.wholeNumber && v != std::floor(v))
        return QString("%1: %2 is not a whole number of minutes").arg(name, t);
    // Any accepted number turns the setting on, so "38" on a high limit that was off enables it.
    entry.set(settings, true, v);
    return {};
}

QString AlarmSettingText(const AlarmSettingSpec& entry, const AlarmSettings& settings)
{
    if (entry.onOrOff)
        return entry.isOn(settings) ? entry.onWord : entry.offWord;
    // An off setting writes "off", not the number it keeps.
    if (!entry.isOn(settings))
        return "off";
    return Number(entry.value(settings));
}
