#pragma once
// The recorder's settings as its last start journaled them, kept in a small
// file in its state folder, so that each start journals only what changed
// since (setting-changed), and the first start all of them (settings).
//
// Why a file of its own and not the journal's last lines: one journal may
// serve the window and every recorder of the PC (its default path is the
// same for all), it grows for years and labs move it away; finding a
// recorder's last settings there would mean reading it backwards and
// parsing values back out of texts meant for people. The file is written
// only after the journal took every line, so what a start compares with is
// what the journal last said; a file that is missing or does not read
// makes the next start journal all its settings again, which loses nothing.
#include "ChangeText.h"
#include "EventJournal.h"

#include <QString>

#include <functional>
#include <optional>

// <state folder>/<name>.settings.json (SealKey.h's DefaultStateFolder).
QString SettingsMemoryPath(const QString& name);

// Nothing when the file is missing or is not one this program wrote.
std::optional<SettingValues> ReadSettingsMemory(const QString& path);
// False, with the reason, when it could not be written whole.
bool WriteSettingsMemory(const QString& path, const SettingValues& values, QString& error);

// At a start: `settings` when the memory holds none, otherwise a
// setting-changed line for each difference (none when nothing changed), by
// `login`; then the memory is brought up to date. Problems go to `say`.
void JournalSettingsAtStart(EventJournal& journal, TDateTime now, const SettingValues& current,
                            const QString& memoryPath, const QString& login,
                            const std::function<void(const QString&)>& say);
