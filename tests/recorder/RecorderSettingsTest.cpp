// The recorder's settings from its command line and configuration file.
#include "EventJournal.h"
#include "RecorderSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Outcome = RecorderCommandLine::Outcome;

// Returns the path whether or not the write worked; the QFile is closed, and so flushed, when it
// goes out of scope on return, before any caller reads the file.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

}  // namespace

TEST(RecorderSettings, TheCommandLineAloneWithItsDefaults)
{
    // Only the two required options are given, so every other setting shows its default: the name
    // comes from the log's file name without its suffix ("/srv/lab/incubator-3.hvx" gives
    // "incubator-3"), and the events path from EventJournal::DefaultPath().
    const RecorderCommandLine c = ParseRecorderCommandLine({"--port", "ttyUSB0", "--log", "/srv/lab/incubator-3.hvx"});
    ASSERT_EQ(c.outcome, Outcome::Run) << c.text.toStdString();
    EXPECT_EQ(c.settings.Port, "ttyUSB0");
    EXPECT_EQ(c.settings.Log, "/srv/lab/incubator-3.hvx");
    EXPECT_EQ(c.settings.Name, "incubator-3");
    EXPECT_EQ(c.settings.Events, EventJournal::DefaultPath());
    EXPECT_TRUE(c.settings.Metrics.isEmpty());
    EXPECT_FALSE(c.settings.Verbose);
    // A default-built AlarmSettings is the reference, so this test follows the defaults wherever
    // they are set instead of repeating their numbers.
    const AlarmSettings defaults;
    EXPECT_EQ(c.settings.Alarms.deviationOn, defaults.deviationOn);
    EXPECT_EQ(c.settings.Alarms.delayMinutes, defaults.delayMinutes);
    EXPECT_EQ(c.settings.Alarms.communicationMinutes, defaults.communicationMinutes);
}

TEST(RecorderSettings, TheCommandLineOverridesTheFile)
{
    QTemporaryDir dir;
    const QString config = WriteFile(dir, "incubator-3.conf",
                                     "[recorder]\n"
                                     "port=/dev/ttyACM1\n"
                                     "log=/var/lib/harvix/incubator-3.hvx\n"
                                     "name=\"Incubator 3, room 2\"\n"  // quoted: a comma would make a list

                                     "metrics=0.0.0.0:9466\n"
                                     "events=/var/lib/harvix/incubator-3.events.log\n"
                                     "[alarms]\n"
                                     "high=38.5\n"
                                     "low=35.5\n"
                                     "delay=15\n"
                                     "communication=off\n");
    // The file alone: giving high=38.5 turns highOn on with it, and communication=off turns
    // communicationOn off.
    RecorderCommandLine c = ParseRecorderCommandLine({"--config", config});
    ASSERT_EQ(c.outcome, Outcome::Run) << c.text.toStdString();
    EXPECT_EQ(c.settings.Port, "/dev/ttyACM1");
    EXPECT_EQ(c.settings.Log, "/var/lib/harvix/incubator-3.hvx");
    EXPECT_EQ(c.settings.Name, "Incubator 3, room 2");
    EXPECT_EQ(c.settings.Metrics, "0.0.0.0:9466");
    EXPECT_EQ(c.settings.Events, "/var/lib/harvix/incubator-3.events.log");
    EXPECT_TRUE(c.settings.Alarms.highOn);
    EXPECT_EQ(c.settings.Alarms.high, 38.5);
    EXPECT_EQ(c.settings.Alarms.low, 35.5);
    EXPECT_EQ(c.settings.Alarms.delayMinutes, 15);
    EXPECT_FALSE(c.settings.Alarms.communicationOn);

    // Options override the file one key at a time: low is given only in the file and stays 35.5,
    // while --comm-timeout 7 both sets the minutes and turns communication back on over the file's
    // off. A bare port such as "9470" is kept as written.
    c = ParseRecorderCommandLine({"--config", config, "--name", "incubator-3", "--metrics", "9470", "--alarm-high",
                                  "off", "--comm-timeout", "7", "--port", "ttyUSB2"});
    ASSERT_EQ(c.outcome, Outcome::Run) << c.text.toStdString();
    EXPECT_EQ(c.settings.Name, "incubator-3");
    EXPECT_EQ(c.settings.Metrics, "9470");
    EXPECT_EQ(c.settings.Port, "ttyUSB2");
    EXPECT_FALSE(c.settings.Alarms.highOn);
    EXPECT_EQ(c.settings.Alarms.low, 35.5);  // from the file still
    EXPECT_TRUE(c.settings.Alarms.communicationOn);
    EXPECT_EQ(c.settings.Alarms.communicationMinutes, 7);
}

// The sample the package ships reads as it says, with the name and journal
// that the service unit adds.
TEST(RecorderSettings, TheShippedSampleConfigurationReads)
{
    // The name and events path are passed as options, as the service unit adds them; everything
    // else asserted here comes from the shipped sample.
    const RecorderCommandLine c = ParseRecorderCommandLine(
        {"--config", PACKAGING_DIR "/systemd/incubator.conf.example", "--name", "incubator-3", "--events",
         "/var/lib/harvix/incubator-3.events.log"});
    ASSERT_EQ(c.outcome, Outcome::Run) << c.text.toStdString();
    EXPECT_EQ(c.settings.Port, "ttyUSB0");
    EXPECT_EQ(c.settings.Log, "/var/lib/harvix/incubator-3.hvx");
    EXPECT_EQ(c.settings.Metrics, "127.0.0.1:9466");
    EXPECT_FALSE(c.settings.Alarms.highOn);
    EXPECT_EQ(c.settings.Alarms.deviation, 1.0);
    EXPECT_EQ(c.settings.Alarms.communicationMinutes, 5);
}

TEST(RecorderSettings, AlarmOptions)
{
    // Each case adds its options to a minimal valid command line, and its predicate checks only
    // the fields that those options touch.
    const struct {
        QStringList args;
        std::function<bool(const AlarmSettings&)> holds;
    } cases[] = {
        {{"--alarm-high", "38.5"}, [](const AlarmSettings& a) { return a.highOn && a.high == 38.5; }},
        {{"--alarm-low", "-5"}, [](const AlarmSettings& a) { return a.lowOn && a.low == -5; }},
        {{"--alarm-deviation", "off"}, [](const AlarmSettings& a) { return !a.deviationOn; }},
        {{"--alarm-deviation", "0.25"}, [](const AlarmSettings& a) { return a.deviationOn && a.deviation == 0.25; }},
        {{"--alarm-delay", "0"}, [](const AlarmSettings& a) { return a.delayMinutes == 0; }},
        {{"--comm-timeout", "OFF"}, [](const AlarmSettings& a) { return !a.communicationOn; }},
        {{"--comm-timeout", "2"}, [](const AlarmSettings& a) { return a.communicationOn && a.communicationMinutes == 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The cases show that "-5" is a valid low limit, that "off" is matched without regard to
        // case ("OFF"), and that an alarm delay of 0 is accepted, whereas a communication timeout
        // of 0 is refused in the next test.
        const RecorderCommandLine r = ParseRecorderCommandLine(QStringList{"--port", "p", "--log", "l.hvx"} + c.args);
        ASSERT_EQ(r.outcome, Outcome::Run) << r.text.toStdString();
        EXPECT_TRUE(c.holds(r.settings.Alarms));
    }
}

TEST(RecorderSettings, BadUsageIsRefusedWithTheReason)
{
    QTemporaryDir dir;
    const QString typo = WriteFile(dir, "typo.conf", "[recorder]\nprot=ttyUSB0\nlog=x.hvx\n");
    const QString badAlarm = WriteFile(dir, "alarm.conf", "[recorder]\nport=p\nlog=x.hvx\n[alarms]\nhigh=hot\n");
    const QString longDelay = WriteFile(dir, "delay.conf", "[recorder]\nport=p\nlog=x.hvx\n[alarms]\ndelay=2000\n");
    // Each case pairs a command line with a piece of the refusal text; the check is contains, so
    // only that piece is pinned and the rest of the message may change.
    const QStringList run{"--port", "p", "--log", "x.hvx"};
    const std::pair<QStringList, QString> cases[] = {
        {{"--bogus"}, "Unknown option 'bogus'"},
        {{"--port"}, "Missing value after '--port'"},
        {run + QStringList{"extra"}, "unexpected argument 'extra'"},
        {{"--log", "x.hvx"}, "no serial port"},
        {{"--port", "ttyUSB0"}, "no log file"},
        {run + QStringList{"--alarm-high", "hot"}, "--alarm-high: 'hot' is not a number or off"},
        {run + QStringList{"--alarm-high", "38,5"}, "--alarm-high: '38,5'"},
        {run + QStringList{"--alarm-delay", "off"}, "--alarm-delay: 'off' is not a number"},
        {run + QStringList{"--alarm-deviation", "-1"}, "--alarm-deviation: -1 is out of range"},
        {run + QStringList{"--comm-timeout", "0"}, "--comm-timeout: 0 is out of range"},
        // Numbers that once wrapped round to "no reading for 0 min" at once.
        {run + QStringList{"--comm-timeout", "1e308"}, "--comm-timeout: 1e308 is out of range"},
        {run + QStringList{"--comm-timeout", "2147483648"}, "--comm-timeout: 2147483648 is out of range"},
        {run + QStringList{"--alarm-delay", "4294967296"}, "--alarm-delay: 4294967296 is out of range"},
        {{"--config", longDelay}, "alarms/delay: 2000 is out of range (from 0 to 1440 min)"},
        {run + QStringList{"--mail-to", "tech@lab.example,bob"}, "--mail-to: 'bob' is not a mail address"},
        {run + QStringList{"--mail-from", "harvix@lab\nBcc: x@y"}, "--mail-from: "},
        {run + QStringList{"--alarm-command", "pager --now"}, "--alarm-command: 'pager --now' is not an absolute path"},
        {run + QStringList{"--metrics", "host:9464"}, "--metrics: 'host:9464' is not an address"},
        {run + QStringList{"--config", dir.filePath("missing.conf")}, "--config: cannot read"},
        {{"--config", typo}, "unknown key recorder/prot"},
        {{"--config", badAlarm}, "alarms/high: 'hot'"},
    };
    // Every case has to end in BadUsage, never Run: a decimal comma ("38,5"), a negative
    // deviation, numbers past the int range and an unknown key in [recorder] are all refusals,
    // while unknown keys under [alarms] only give warnings, as the next test shows.
    for (const auto& [args, reason] : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const RecorderCommandLine r = ParseRecorderCommandLine(args);
        EXPECT_EQ(r.outcome, Outcome::BadUsage);
        EXPECT_TRUE(r.text.contains(reason)) << r.text.toStdString();
    }
}

// A typo in the alarms' group turned an alarm off unnoticed: the recorder
// runs, and names each setting it ignored.
TEST(RecorderSettings, UnknownAlarmKeysAndGroupsAreNamed)
{
    // The keys under [alarms] are matched by case, so "High" is not "high"; a group that is
    // misspelled, and a key that comes before any group, are likewise only reported.
    QTemporaryDir dir;
    const QString config = WriteFile(dir, "typo.conf",
                                     "stray=1\n[recorder]\nport=p\nlog=x.hvx\n[alarms]\nHigh=38\nhi=38\n"
                                     "[alarm]\nhigh=38\n");
    const RecorderCommandLine r = ParseRecorderCommandLine({"--config", config});
    ASSERT_EQ(r.outcome, Outcome::Run) << r.text.toStdString();
    // None of the keys that were written is alarms/high, so the high alarm stays off even though
    // three lines say 38.
    EXPECT_FALSE(r.settings.Alarms.highOn);
    const QStringList expected = {config + ": unknown key alarms/High ignored",
                                  config + ": unknown key alarms/hi ignored",
                                  config + ": unknown group [alarm] ignored",
                                  config + ": key stray outside any group ignored"};
    // The list is compared whole, so both the wording and the order of the warnings count: the
    // unknown keys in [alarms] first, then the unknown group, then the key outside any group.
    EXPECT_EQ(r.warnings, expected) << r.warnings.join('\n').toStdString();
}

TEST(RecorderSettings, WhoIsToldFromTheFileAndTheOptions)
{
    QTemporaryDir dir;
    // The unquoted comma in mail-to makes a list of two addresses, and remind-every=off is read as
    // 0 minutes.
    const QString config = WriteFile(dir, "notify.conf",
                                     "[recorder]\nport=p\nlog=x.hvx\n[notify]\n"
                                     "mail-to=tech@lab.example,night@lab.example\nremind-every=off\n");
    // The options add escalation, a command and a sendmail program on top of the [notify] group
    // from the file.
    const RecorderCommandLine r =
        ParseRecorderCommandLine({"--config", config, "--escalate-to", "head@lab.example", "--escalate-after", "20",
                                  "--alarm-command", "/usr/local/bin/page", "--sendmail", "/usr/bin/msmtp"});
    ASSERT_EQ(r.outcome, Outcome::Run) << r.text.toStdString();
    EXPECT_EQ(r.settings.Notify.mailTo, (QStringList{"tech@lab.example", "night@lab.example"}));
    EXPECT_EQ(r.settings.Notify.escalateTo, QStringList{"head@lab.example"});
    EXPECT_EQ(r.settings.Notify.escalateAfterMinutes, 20);
    EXPECT_EQ(r.settings.Notify.remindEveryMinutes, 0);
    EXPECT_EQ(r.settings.Notify.command, "/usr/local/bin/page");
    EXPECT_EQ(r.settings.Notify.sendmail, "/usr/bin/msmtp");
    // No warnings means that [notify] and each of its keys here are known to the parser.
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join('\n').toStdString();
}

TEST(RecorderSettings, HelpAndVersion)
{
    // The help text has to name the options together with their value placeholders, such as
    // "--port NAME".
    RecorderCommandLine r = ParseRecorderCommandLine({"--help"});
    EXPECT_EQ(r.outcome, Outcome::Help);
    for (const char* option : {"--port NAME", "--log FILE", "--metrics ADDRESS:PORT", "--config FILE", "--comm-timeout"})
        EXPECT_TRUE(r.text.contains(option)) << option;
    r = ParseRecorderCommandLine({"--version"});
    EXPECT_EQ(r.outcome, Outcome::Version);
    // Only the program name and the major number are pinned, so later releases within the same
    // major number still pass.
    EXPECT_TRUE(r.text.startsWith("harvix-recorder 2.")) << r.text.toStdString();
}
