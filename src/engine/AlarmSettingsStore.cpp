#include "AlarmSettingsStore.h"

#include <cmath>

bool ParseAlarmValue(const QString& text, bool& on, double& value)
{
    const QString t = text.trimmed();
    if (t.compare("off", Qt::CaseInsensitive) == 0) {
        on = false;
        return true;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);  // "." whatever the region
    if (!ok || !std::isfinite(v))
        return false;
    on = true;
    value = v;
    return true;
}

namespace {

QString Text(bool on, double value) { return on ? QString::number(value) : QString("off"); }

// Reads `key` when present; appends a problem when it does not read.
void ReadKey(QSettings& store, const QString& key, bool mayBeOff, bool& on, double& value,
             double minimum, QStringList& problems)
{
    if (!store.contains(key))
        return;
    const QString text = store.value(key).toString();
    bool keyOn = on;
    double keyValue = value;
    if (!ParseAlarmValue(text, keyOn, keyValue) || (!keyOn && !mayBeOff) || (keyOn && keyValue < minimum)) {
        problems << QString("alarms/%1: '%2' is not %3").arg(key, text,
                                                               mayBeOff ? "a number or off" : "a number");
        return;
    }
    on = keyOn;
    value = keyValue;
}

}  // namespace

QStringList ReadAlarmSettings(QSettings& store, AlarmSettings& settings)
{
    QStringList problems;
    store.beginGroup("alarms");
    ReadKey(store, "high", true, settings.highOn, settings.high, -1000, problems);
    ReadKey(store, "low", true, settings.lowOn, settings.low, -1000, problems);
    ReadKey(store, "deviation", true, settings.deviationOn, settings.deviation, 0, problems);
    bool delayOn = true;
    double delay = settings.delayMinutes;
    ReadKey(store, "delay", false, delayOn, delay, 0, problems);
    settings.delayMinutes = static_cast<int>(std::lround(delay));
    double communication = settings.communicationMinutes;
    ReadKey(store, "communication", true, settings.communicationOn, communication, 1, problems);
    settings.communicationMinutes = static_cast<int>(std::lround(communication));
    store.endGroup();
    return problems;
}

void WriteAlarmSettings(QSettings& store, const AlarmSettings& settings)
{
    store.beginGroup("alarms");
    store.setValue("high", Text(settings.highOn, settings.high));
    store.setValue("low", Text(settings.lowOn, settings.low));
    store.setValue("deviation", Text(settings.deviationOn, settings.deviation));
    store.setValue("delay", settings.delayMinutes);
    store.setValue("communication", Text(settings.communicationOn, settings.communicationMinutes));
    store.endGroup();
    store.sync();
}
