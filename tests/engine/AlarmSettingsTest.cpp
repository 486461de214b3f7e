// The alarm settings' one table of keys, bounds and "off": what a settings
// file may hold. The window's store, its dialog and the recorder all read
// through it (the recorder's and the dialog's own tests check their side).
#include "AlarmSettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList ReadFromFile(const QByteArray& ini, AlarmSettings& settings, QStringList* unknown = nullptr)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("harvix.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(ini);
    f.close();
    QSettings store(path, QSettings::IniFormat);
    if (unknown)
        *unknown = UnknownAlarmSettingKeys(store);
    return ReadAlarmSettings(store, settings);
}

TEST(AlarmSettingsSchema, EachKeyTakesWhatItsBoundsAllowAndRefusesTheRest)
{
    const struct {
        const char* key;
        const char* value;
        const char* problem;  // empty: taken
    } cases[] = {
        {"high", "38.5", ""},
        {"high", "off", ""},
        {"high", "-50", ""},
        {"high", "150.01", "alarms/high: 150.01 is out of range (from -50 to 150 °C)"},
        {"high", "38,5", "alarms/high: '38,5' is not a number or off"},
        {"low", "1e308", "alarms/low: 1e308 is out of range"},
        {"deviation", "0", ""},
        {"deviation", "-1", "alarms/deviation: -1 is out of range"},
        {"delay", "0", ""},
        {"delay", "1440", ""},
        {"delay", "2000", "alarms/delay: 2000 is out of range (from 0 to 1440 min)"},
        {"delay", "off", "alarms/delay: 'off' is not a number"},
        {"delay", "2.5", "alarms/delay: 2.5 is not a whole number of minutes"},
        {"communication", "OFF", ""},
        {"communication", "0", "alarms/communication: 0 is out of range (from 1 to 1440 min)"},
        // Numbers that once wrapped round to an alarm raised at once.
        {"communication", "2147483648", "alarms/communication: 2147483648 is out of range"},
        {"communication", "4294967296", "alarms/communication: 4294967296 is out of range"},
        {"communication", "1e308", "alarms/communication: 1e308 is out of range"},
        {"communication", "inf", "alarms/communication: 'inf' is not a number or off"},
        {"communication", "", "alarms/communication: '' is not a number or off"},
        // The clock alarm has no value: on or off only.
        {"clock", "off", ""},
        {"clock", "On", ""},
        {"clock", "1", "alarms/clock: '1' is not on or off"},
        {"clock", "", "alarms/clock: '' is not on or off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        AlarmSettings settings;
        const QStringList problems =
            ReadFromFile(QByteArray("[alarms]\n") + c.key + "=" + c.value + "\n", settings);
        if (*c.problem == '\0') {
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
            // What was taken is written back as it was read.
            const AlarmSettingSpec& entry = *FindAlarmSetting(c.key);
            AlarmSettings again;
            EXPECT_TRUE(ApplyAlarmSetting(entry, "x", AlarmSettingText(entry, settings), again).isEmpty());
            EXPECT_EQ(entry.isOn(again), entry.isOn(settings));
            EXPECT_EQ(entry.value(again), entry.value(settings));
        } else {
            ASSERT_EQ(problems.size(), 1);
            EXPECT_TRUE(problems[0].startsWith(QString::fromUtf8(c.problem))) << problems[0].toStdString();
            // A refused value keeps the default: nothing is clamped.
            const AlarmSettings defaults;
            const AlarmSettingSpec& entry = *FindAlarmSetting(c.key);
            EXPECT_EQ(entry.isOn(settings), entry.isOn(defaults));
            EXPECT_EQ(entry.value(settings), entry.value(defaults));
        }
    }
}

TEST(AlarmSettingsSchema, TypedKeysAreNamedAsUnknown)
{
    AlarmSettings settings;
    QStringList unknown;
    EXPECT_TRUE(ReadFromFile("[alarms]\nHigh=38\nhi=38\nlow=35\n", settings, &unknown).isEmpty());
    EXPECT_EQ(unknown, (QStringList{"alarms/High", "alarms/hi"}));
    EXPECT_FALSE(settings.highOn);
    EXPECT_TRUE(settings.lowOn);
}

}  // namespace
