/*
 * Keeps the settings that a start journaled in a small JSON file, so the next start can compare
 * against them. JournalSettingsAtStart reads the file with ReadSettingsMemory. It journals every
 * setting when the file gives nothing, and otherwise only the differences. It then rewrites the
 * file with WriteSettingsMemory only if every journal write succeeded and something changed, so
 * the file never runs ahead of the journal. SettingsMemoryPath places the file in the state folder
 * under the recorder's name.
 */
#include "SettingsMemory.h"

#include "JournalWords.h"
#include "SealKey.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {
// A JSON file without exactly this string counts as not written by this program and reads as
// nothing.
const QString kFormat = "harvix-recorder settings 1";
// A larger file is cut at 1 MiB, and the cut JSON does not parse, so it reads as nothing.
constexpr qint64 kMaxBytes = 1024 * 1024;
}  // namespace

QString SettingsMemoryPath(const QString& name)
{
    // A name is only a name: no separator may lead it out of the folder.
    QString file = name;
    // For example, "../x" becomes "_.._x.settings.json": slashes become underscores and a leading
    // dot gets an underscore, so the name cannot reach the parent folder or make a hidden file.
    file.replace('/', '_');
    if (file.startsWith('.'))
        file.prepend('_');
    return QDir(DefaultStateFolder()).filePath(file + ".settings.json");
}

std::optional<SettingValues> ReadSettingsMemory(const QString& path)
{
    QFile file(path);
    // A missing path, a directory or an unreadable file all give nothing, and the next start then
    // journals every setting.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxBytes));
    if (!document.isObject() || document.object().value("format").toString() != kFormat)
        return std::nullopt;
    SettingValues values;
    // A file that has the format but no "settings" array reads as an empty list, not as nothing.
    for (const QJsonValue& entry : document.object().value("settings").toArray()) {
        const QJsonObject pair = entry.toObject();
        // A single malformed pair, or an entry that is not an object, rejects the whole file.
        if (!pair.value("key").isString() || !pair.value("value").isString())
            return std::nullopt;
        values.push_back({pair.value("key").toString(), pair.value("value").toString()});
    }
    return values;
}

bool WriteSettingsMemory(const QString& path, const SettingValues& values, QString& error)
{
    QJsonArray settings;
    for (const SettingValue& v : values)
        settings.append(QJsonObject{{"key", v.key}, {"value", v.value}});
    const QByteArray bytes = QJsonDocument(QJsonObject{{"format", kFormat}, {"settings", settings}}).toJson();
    // The mkpath result is not checked; a missing folder shows up as the open failing below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed write leaves the earlier memory as
    // it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QString("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void JournalSettingsAtStart(EventJournal& journal, TDateTime now, const SettingValues& current,
                            const QString& memoryPath, const QString& login,
                            const std::function<void(const QString&)>& say)
{
    const std::optional<SettingValues> before = ReadSettingsMemory(memoryPath);
    bool journaled = true;
    if (!before) {
        journaled = journal.Write(now, JournalWord::Settings, SettingsText(current, login));
    } else {
        // The write comes before `&& journaled`, so every difference is still written after one
        // fails, and the failure is kept.
        for (const SettingChange& change : SettingDifferences(*before, current))
            journaled = journal.Write(now, JournalWord::SettingChanged, SettingChangedText(change, login)) && journaled;
    }
    // A change the journal did not take is said again at the next start.
    if (!journaled || (before && *before == current))
        return;
    // A failed write means the next start compares against the older file, or journals everything
    // again if there is none.
    QString error;
    if (!WriteSettingsMemory(memoryPath, current, error))
        say("Settings not remembered for the next start's comparison: " + error);
}
