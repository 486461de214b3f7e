/*
 * Reads, writes and audits the "alarms" group of a QSettings store through the spec table, so
 * every settings file shares the keys and rules. Each function enters the group and leaves it
 * before returning.
 */
#include "AlarmSettingsStore.h"

namespace {
const QString kGroup = "alarms";
}

QStringList ReadAlarmSettings(QSettings& store, AlarmSettings& settings)
{
    QStringList problems;
    store.beginGroup(kGroup);
    for (const AlarmSettingSpec& entry : AlarmSettingSpecs()) {
        // A missing key leaves that field as the caller passed it in, so the defaults are those of
        // the given AlarmSettings.
        if (!store.contains(entry.key))
            continue;
        // QSettings reads a value with a comma as a list: "38,5" must be
        // refused as what it is, not as an empty text.
        const QVariant value = store.value(entry.key);
        // Joining with ',' brings "38,5" back whole, so ApplyAlarmSetting refuses it as not a
        // number.
        const QString text = value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
        const QString problem = ApplyAlarmSetting(entry, kGroup + '/' + entry.key, text, settings);
        if (!problem.isEmpty())
            problems << problem;
    }
    store.endGroup();
    return problems;
}

void WriteAlarmSettings(QSettings& store, const AlarmSettings& settings)
{
    store.beginGroup(kGroup);
    for (const AlarmSettingSpec& entry : AlarmSettingSpecs())
        store.setValue(entry.key, AlarmSettingText(entry, settings));
    store.endGroup();
    // Writes the file now rather than at some later point.
    store.sync();
}

QStringList UnknownAlarmSettingKeys(QSettings& store)
{
    QStringList unknown;
    store.beginGroup(kGroup);
    for (const QString& key : store.childKeys())
        if (!FindAlarmSetting(key))
            unknown << kGroup + '/' + key;
    store.endGroup();
    return unknown;
}
