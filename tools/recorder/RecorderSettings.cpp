/*
 * Turns the recorder's command line and optional INI file into RecorderSettings, writes its help
 * text, and lists the settings back as group/key values. One option table drives both the parser
 * and the help, so every option the help lists is accepted, and every accepted option is listed.
 * Parsing reads the --config file first, then lets each option given on the command line overwrite
 * what the file set. Defaults for the name, the journal and the seal key fill in only what both
 * sources left empty. Problems are all gathered and stop the run; warnings about ignored keys and
 * groups are returned beside them and never stop it.
 */
#include "RecorderSettings.h"

#include "WebConfig.h"

#include "AlarmSettingsStore.h"
#include "ControlSocketPath.h"
#include "EventJournal.h"
#include "SealKey.h"
#include "ListenAddress.h"
#include "SettingValues.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <vector>

namespace {

// One row of the option table. An empty valueName makes the option a switch in two places: the
// parser takes it without a value, and the help prints no value word after its name.
struct OptionSpec {
    QString name;
    QString valueName;  // empty for a switch
    QString description;
};

// The recorder's options, in the order the help lists them.
const std::vector<OptionSpec>& OptionSpecs()
{
    static const std::vector<OptionSpec> specs = {
        {"port", "NAME", "the serial port: a name under /dev (ttyUSB0) or a path"},
        {"log", "FILE", "the log file; an existing log is appended to, never emptied"},
        {"name", "NAME", "the incubator's name in the metrics (default: the log file's base name)"},
        {"metrics", "ADDRESS:PORT", "serve GET /metrics for Prometheus; a port alone (9464, :9464) listens on 127.0.0.1"},
        {"web-config", "FILE", "TLS and users for the metrics address, in the Prometheus exporters' web"
                               " configuration format (tls_server_config, basic_auth_users)"},
        {"web-url", "URL", "the address people reach the metrics address at (https://lab-pc.example:9466):"
                           " each alarm mail then carries its recipient's own link that acknowledges the alarm"},
        {"events", "FILE", "the event journal (default: $XDG_STATE_HOME/harvix/events.log)"},
        {"control", "PATH", "harvix-ctl's socket (default: /run/harvix/NAME.sock for the service,"
                            " else $XDG_RUNTIME_DIR/harvix/NAME.sock)"},
        {"seal-key", "FILE", "the key that seals the log's minutes, made there when missing (default:"
                             " $STATE_DIRECTORY/seal.key for the service, else $XDG_STATE_HOME/harvix/seal.key)"},
        {"config", "FILE", "read settings from this INI file; options given here override it"},
    };
    // Built once, on the first call. The order is the fixed options, then one row per alarm
    // setting, then the notify settings that have an option (those with an empty option are left
    // out), and last verbose, help and version.
    static const std::vector<OptionSpec> all = [] {
        std::vector<OptionSpec> options = specs;
        for (const AlarmSettingSpec& alarm : AlarmSettingSpecs())
            options.push_back({alarm.option, alarm.valueName, alarm.description});
        for (const NotifySettingSpec& notify : NotifySettingSpecs())
            if (!notify.option.isEmpty())
                options.push_back({notify.option, notify.valueName, notify.description});
        options.push_back({"verbose", "", "also print every received line and the watchdog's countdown"});
        options.push_back({"help", "", "show this text"});
        options.push_back({"version", "", "show the version"});
        return options;
    }();
    return all;
}

QString HelpText()
{
    QString text =
        "Usage: harvix-recorder --port NAME --log FILE [options]\n"
        "       harvix-recorder --config FILE [options]\n"
        "\n"
        "Logs one incubator's temperature from a serial line into a Harvix log, as the\n"
        "window does, without a desktop: a lost port is tried again every 30 seconds,\n"
        "for ever. Messages go to standard error, events to the event journal.\n"
        "\n"
        "Options:\n";
    for (const OptionSpec& o : OptionSpecs()) {
        const QString left = "  --" + o.name + (o.valueName.isEmpty() ? QString() : ' ' + o.valueName);
        // The left column is padded to 28 characters. A left part of 28 or more is not cut. Its
        // description starts on the next line, after 28 spaces, so the descriptions still line up.
        text += left.leftJustified(28) + (left.size() >= 28 ? "\n" + QString(28, ' ') : QString()) + o.description + '\n';
    }
    // The alarms' keys from their table, so that a new one is never missing.
    QStringList alarmKeys;
    for (const AlarmSettingSpec& alarm : AlarmSettingSpecs())
        alarmKeys << alarm.key;
    // The last key is taken out so that the sentence reads "a, b and c" rather than "a, b, c".
    const QString lastKey = alarmKeys.takeLast();
    text += "\n"
            "Configuration file: group [recorder] with the keys port, log, name, metrics,\n"
            "events, control and seal-key; group [alarms] with " +
            alarmKeys.join(", ") + " and " + lastKey +
            ";\n"
            "group [notify] with mail-to, escalate-to, escalate-after, remind-every,\n"
            "command, sendmail and mail-from.\n"
            "\n";
    text +=
        "Signals: SIGTERM, SIGINT and SIGHUP finish the write in progress and stop;\n"
        "SIGUSR1 acknowledges the active alarms (journaled as by signal).\n"
        "\n"
        "Control: harvix-ctl status NAME and harvix-ctl ack NAME --reason TEXT, through\n"
        "the control socket (mode 0660, group harvix when that group exists). A socket\n"
        "that cannot be made is said, and the recorder logs on without it.\n"
        "\n"
        "Exit status: 0 stopped by a signal; 1 the log cannot be written or the\n"
        "metrics address cannot be bound; 2 bad usage, a file that is not a log, or a\n"
        "log that another program is writing.\n";
    return text;
}

// The file's settings into `s`; the problems found. Keys of the alarms'
// group and groups that no setting has go to `warnings`: a typo there would
// leave an alarm at its default unnoticed.
QStringList ReadConfigFile(const QString& path, RecorderSettings& s, QStringList& warnings)
{
    // A missing path, a directory or an unreadable file gives this one problem. It leaves `s`
    // untouched and checks nothing else.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return {QString("--config: cannot read %1").arg(path)};
    QSettings store(path, QSettings::IniFormat);
    if (store.status() != QSettings::NoError)
        return {QString("--config: %1 is not an INI file").arg(path)};
    QStringList problems;
    // This is the command line's field table without web-url, which the file keeps under [web] as
    // url.
    const std::pair<QString, QString*> keys[] = {
        {"port", &s.Port}, {"log", &s.Log}, {"name", &s.Name}, {"metrics", &s.Metrics}, {"events", &s.Events},
        {"control", &s.Control}, {"seal-key", &s.SealKey}, {"web-config", &s.WebConfig}};
    store.beginGroup("recorder");
    for (const QString& key : store.childKeys()) {
        const auto known = std::find_if(std::begin(keys), std::end(keys), [&](const auto& k) { return k.first == key; });
        // An unknown key in [recorder] is a problem that stops the run. Unknown keys in the other
        // groups only warn.
        if (known == std::end(keys)) {
            problems << QString("%1: unknown key recorder/%2").arg(path, key);
            continue;
        }
        // A key overwrites its field each time it is read. A value such as a,b is joined back with
        // commas, so the field still reads a,b.
        const QVariant value = store.value(key);
        // QSettings reads a value with commas as a list.
        *known->second = value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
    }
    store.endGroup();
    store.beginGroup("web");
    for (const QString& key : store.childKeys()) {
        if (key == "url")
            s.WebUrl = store.value(key).toString();
        else
            warnings << QString("%1: unknown key web/%2 ignored").arg(path, key);
    }
    store.endGroup();
    // The alarm and notify readers' problems get the file's path in front, as the [recorder]
    // problems do.
    for (const QString& problem : ReadAlarmSettings(store, s.Alarms))
        problems << path + ": " + problem;
    for (const QString& problem : ReadNotifySettings(store, s.Notify))
        problems << path + ": " + problem;
    for (const QString& key : UnknownAlarmSettingKeys(store) + UnknownNotifySettingKeys(store))
        warnings << QString("%1: unknown key %2 ignored").arg(path, key);
    // No group is open here, so childGroups and childKeys see the file's top level. The four known
    // groups are skipped.
    for (const QString& group : store.childGroups())
        if (group != "recorder" && group != "alarms" && group != "notify" && group != "web")
            warnings << QString("%1: unknown group [%2] ignored").arg(path, group);
    for (const QString& key : store.childKeys())
        warnings << QString("%1: key %2 outside any group ignored").arg(path, key);
    return problems;
}

}  // namespace

RecorderCommandLine ParseRecorderCommandLine(const QStringList& arguments)
{
    RecorderCommandLine result;
    QCommandLineParser parser;
    // A single-dash word such as -port is read as --port, not as the letters p, o, r and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionSpec& o : OptionSpecs())
        parser.addOption(o.valueName.isEmpty() ? QCommandLineOption(o.name, o.description)
                                               : QCommandLineOption(o.name, o.description, o.valueName));
    // parse() treats the first entry as the program's name, so one is put in front of the
    // arguments.
    if (!parser.parse(QStringList{"harvix-recorder"} + arguments)) {
        result.text = parser.errorText() + " (see --help)";
        return result;
    }
    // Help is checked before version, so giving both shows the help. Both return before any
    // setting is checked, so bad settings alongside them are not reported.
    if (parser.isSet("help")) {
        result.outcome = RecorderCommandLine::Outcome::Help;
        result.text = HelpText();
        return result;
    }
    if (parser.isSet("version")) {
        result.outcome = RecorderCommandLine::Outcome::Version;
        result.text = "harvix-recorder " HARVIX_VERSION "\n";
        return result;
    }
    // From here on, problems are gathered instead of returning at the first one, so a single run
    // reports them all.
    QStringList problems;
    if (!parser.positionalArguments().isEmpty())
        problems << QString("unexpected argument '%1' (see --help)").arg(parser.positionalArguments().first());

    RecorderSettings& s = result.settings;
    // The file is read before the options below. Any option given on the command line therefore
    // replaces what the file set.
    if (parser.isSet("config"))
        problems << ReadConfigFile(parser.value("config"), s, result.warnings);
    const std::pair<QString, QString*> texts[] = {
        {"port", &s.Port}, {"log", &s.Log}, {"name", &s.Name}, {"metrics", &s.Metrics}, {"events", &s.Events},
        {"control", &s.Control}, {"seal-key", &s.SealKey}, {"web-config", &s.WebConfig}, {"web-url", &s.WebUrl}};
    // Whether the option is set decides, not whether its value is empty. --port '' empties a port
    // the file set, and the port check below then reports it.
    for (const auto& [name, field] : texts)
        if (parser.isSet(name))
            *field = parser.value(name);
    // Each problem is labelled with the option as typed, with its two dashes, so the message names
    // what the user wrote.
    for (const AlarmSettingSpec& alarm : AlarmSettingSpecs())
        if (parser.isSet(alarm.option))
            if (const QString problem = ApplyAlarmSetting(alarm, "--" + alarm.option, parser.value(alarm.option), s.Alarms);
                !problem.isEmpty())
                problems << problem;
    for (const NotifySettingSpec& notify : NotifySettingSpecs())
        if (!notify.option.isEmpty() && parser.isSet(notify.option))
            if (const QString problem = notify.apply("--" + notify.option, parser.value(notify.option), s.Notify);
                !problem.isEmpty())
                problems << problem;
    // Only the command line sets verbose; the file has no key for it.
    s.Verbose = parser.isSet("verbose");

    if (s.Port.isEmpty())
        problems << "no serial port: give --port NAME, or port= in the [recorder] group of --config";
    if (s.Log.isEmpty())
        problems << "no log file: give --log FILE, or log= in the [recorder] group of --config";
    // This runs after both sources, so a name from the file or from --name wins. completeBaseName
    // drops only the last suffix: a log at /data/bay.2.hlog gives the name bay.2.
    if (s.Name.isEmpty())
        s.Name = QFileInfo(s.Log).completeBaseName();
    if (s.Events.isEmpty())
        s.Events = EventJournal::DefaultPath();
    if (s.SealKey.isEmpty())
        s.SealKey = DefaultSealKeyPath();
    QString addressProblem;
    // The metrics address is checked only when one was given. An empty one means no metrics are
    // served.
    if (!s.Metrics.isEmpty() && !ParseListenAddress(s.Metrics, addressProblem))
        problems << "--metrics: " + addressProblem;
    // A web URL is checked first. It is only accepted together with a metrics address, which is
    // where it is served.
    if (!s.WebUrl.isEmpty()) {
        if (const QString problem = WebUrlProblem(s.WebUrl); !problem.isEmpty())
            problems << problem;
        else if (s.Metrics.isEmpty())
            problems << "web url needs metrics: the address it serves on";
    }

    // The text holds the problems, one per line. The outcome becomes Run only when there are none.
    result.text = problems.join('\n');
    if (problems.isEmpty())
        result.outcome = RecorderCommandLine::Outcome::Run;
    return result;
}

SettingValues RecorderSettingValues(const RecorderSettings& s)
{
    // Keys are written as group/key, following the configuration file's layout. When no control
    // path was set, the entry shows RecorderSocketPath of the name rather than an empty value.
    SettingValues values = {
        {"recorder/port", s.Port},
        {"recorder/log", s.Log},
        {"recorder/name", s.Name},
        {"recorder/metrics", s.Metrics},
        {"recorder/events", s.Events},
        {"recorder/control", s.Control.isEmpty() ? RecorderSocketPath(s.Name) : s.Control},
        {"recorder/seal-key", s.SealKey},
        {"recorder/web-config", s.WebConfig},
        {"web/url", s.WebUrl},
    };
    // The alarm and notify values follow, after the recorder's own values.
    for (SettingValue& v : AlarmAndNotifyValues(s.Alarms, s.Notify))
        values.push_back(std::move(v));
    return values;
}
