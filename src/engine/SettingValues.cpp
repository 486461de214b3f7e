/*
 * Builds the key-and-text list of every alarm and notify setting from their spec tables, and
 * journals each setting change under this process's user.
 */
#include "SettingValues.h"

#include "AlarmSettingsSchema.h"
#include "JournalWords.h"
#include "SystemUser.h"

SettingValues AlarmAndNotifyValues(const AlarmSettings& alarms, const NotifySettings& notify)
{
    SettingValues values;
    for (const AlarmSettingSpec& entry : AlarmSettingSpecs())
        values.push_back({"alarms/" + entry.key, AlarmSettingText(entry, alarms)});
    for (const NotifySettingSpec& entry : NotifySettingSpecs())
        values.push_back({"notify/" + entry.key, entry.text(notify)});
    return values;
}

bool JournalSettingChanges(EventJournal& journal, TDateTime now, const std::vector<SettingChange>& changes)
{
    const QString login = ThisUserName();
    bool all = true;
    // Write runs before &&, so a failed line neither stops the loop nor skips the later changes.
    for (const SettingChange& change : changes)
        all = journal.Write(now, JournalWord::SettingChanged, SettingChangedText(change, login)) && all;
    return all;
}
