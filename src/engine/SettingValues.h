#pragma once
// The alarm and notify settings as the change trail compares them: each key
// as the settings file names it ("alarms/high", "notify/mail-to"), its value
// as the file holds it, in the tables' order (AlarmSettingsSchema.h,
// NotifySettings.h), so that a setting added there is compared without a
// word here.
#include "Alarms.h"
#include "ChangeText.h"
#include "EventJournal.h"
#include "NotifySettings.h"

SettingValues AlarmAndNotifyValues(const AlarmSettings& alarms, const NotifySettings& notify);

// One setting-changed line for each change, by this process's user. False
// when a line could not be written.
bool JournalSettingChanges(EventJournal& journal, TDateTime now, const std::vector<SettingChange>& changes);
