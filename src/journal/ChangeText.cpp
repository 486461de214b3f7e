/*
 * Turns setting values and their changes into the journal's one-line texts. SettingDifferences
 * compares two key-value lists, and the text functions format single changes, whole settings, and
 * program start and stop lines, each naming the login.
 */
#include "ChangeText.h"

#include "JournalWords.h"

#include <QStringList>

#include <algorithm>

namespace {

// An empty value is shown, so that "mail-to:  -> a@lab" cannot be misread.
QString Shown(const QString& value) { return value.isEmpty() ? QString("\"\"") : value; }

const QString* Find(const SettingValues& values, const QString& key)
{
    // Linear search that returns the first entry with the key, so a later duplicate key is never
    // found.
    const auto it = std::find_if(values.begin(), values.end(), [&](const SettingValue& v) { return v.key == key; });
    return it == values.end() ? nullptr : &it->value;
}

}  // namespace

std::vector<SettingChange> SettingDifferences(const SettingValues& before, const SettingValues& after)
{
    std::vector<SettingChange> changes;
    for (const SettingValue& now : after) {
        const QString* was = Find(before, now.key);
        // A key missing before counts as empty, so a new key with an empty value is no change.
        const QString old = was ? *was : QString();
        if (old != now.value)
            changes.push_back({now.key, old, now.value});
    }
    // Dropped keys are reported only if they had a value: before {a: 1} with after {} gives a: 1
    // -> "", while before {a: ""} gives nothing.
    for (const SettingValue& was : before)
        if (!Find(after, was.key) && !was.value.isEmpty())
            changes.push_back({was.key, was.value, {}});
    return changes;
}

QString SettingChangedText(const SettingChange& change, const QString& login)
{
    // Example: key mail-to, before empty, after a@lab, login op gives: mail-to: "" -> a@lab by op.
    return QString("%1: %2 -> %3 by %4").arg(change.key, Shown(change.before), Shown(change.after), login);
}

QString SettingsText(const SettingValues& values, const QString& login)
{
    QStringList parts;
    for (const SettingValue& v : values)
        parts << v.key + ": " + Shown(v.value);
    return parts.join("; ") + " by " + login;
}

QString ProgramStartedText(const QString& program, const QString& version, const QString& login)
{
    return QString("%1 %2 by %3").arg(program, version, login);
}

QString ProgramStoppedText(const QString& program, const QString& version, const QString& login,
                           const QString& reason)
{
    return QString("%1 %2 by %3: %4").arg(program, version, login, reason);
}

bool IsChangeWord(const QString& word)
{
    // True only for a word listed in JournalWord::Changes, compared exactly.
    return std::find(std::begin(JournalWord::Changes), std::end(JournalWord::Changes), word) !=
           std::end(JournalWord::Changes);
}
