#include "RecorderSettings.h"

#include "AlarmSettingsStore.h"
#include "EventJournal.h"
#include "ListenAddress.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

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
        {"events", "FILE", "the event journal (default: $XDG_STATE_HOME/harvix/events.log)"},
        {"config", "FILE", "read settings from this INI file; options given here override it"},
        {"alarm-high", "C|off", "deviation alarm above this temperature (default off)"},
        {"alarm-low", "C|off", "deviation alarm below this temperature (default off)"},
        {"alarm-deviation", "C|off", "deviation alarm this far from the setpoint (default 1.0)"},
        {"alarm-delay", "MIN", "minutes a deviation must last before it alarms (default 10)"},
        {"comm-timeout", "MIN|off", "communication alarm after this many minutes without a reading (default 5)"},
        {"verbose", "", "also print every received line and the watchdog's countdown"},
        {"help", "", "show this text"},
        {"version", "", "show the version"},
    };
    return specs;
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
        text += left.leftJustified(28) + (left.size() >= 28 ? "\n" + QString(28, ' ') : QString()) + o.description + '\n';
    }
    text +=
        "\n"
        "Configuration file: group [recorder] with the keys port, log, name, metrics and\n"
        "events; group [alarms] with high, low, deviation, delay and communication.\n"
        "\n"
        "Signals: SIGTERM, SIGINT and SIGHUP finish the write in progress and stop;\n"
        "SIGUSR1 acknowledges the active alarms.\n"
        "\n"
        "Exit status: 0 stopped by a signal; 1 the log cannot be written or the\n"
        "metrics address cannot be bound; 2 bad usage, a file that is not a log, or a\n"
        "log that another program is writing.\n";
    return text;
}

// One alarm option's value into the settings; the problem, or empty.
QString ApplyAlarmOption(const QString& name, const QString& text, AlarmSettings& s)
{
    const bool mayBeOff = name != "alarm-delay";
    const double minimum = name == "comm-timeout"                                 ? 1
                           : name == "alarm-deviation" || name == "alarm-delay" ? 0
                                                                                  : -1000;
    bool on = true;
    double value = 0;
    if (!ParseAlarmValue(text, on, value) || (!on && !mayBeOff) || (on && value < minimum))
        return QString("--%1: '%2' is not %3").arg(name, text, mayBeOff ? "a number or off" : "a number");
    if (name == "alarm-high") {
        s.highOn = on;
        s.high = on ? value : s.high;
    } else if (name == "alarm-low") {
        s.lowOn = on;
        s.low = on ? value : s.low;
    } else if (name == "alarm-deviation") {
        s.deviationOn = on;
        s.deviation = on ? value : s.deviation;
    } else if (name == "alarm-delay") {
        s.delayMinutes = static_cast<int>(std::lround(value));
    } else {
        s.communicationOn = on;
        s.communicationMinutes = on ? static_cast<int>(std::lround(value)) : s.communicationMinutes;
    }
    return {};
}

// The file's settings into `s`; the problems found.
QStringList ReadConfigFile(const QString& path, RecorderSettings& s)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return {QString("--config: cannot read %1").arg(path)};
    QSettings store(path, QSettings::IniFormat);
    if (store.status() != QSettings::NoError)
        return {QString("--config: %1 is not an INI file").arg(path)};
    QStringList problems;
    const std::pair<QString, QString*> keys[] = {
        {"port", &s.Port}, {"log", &s.Log}, {"name", &s.Name}, {"metrics", &s.Metrics}, {"events", &s.Events}};
    store.beginGroup("recorder");
    for (const QString& key : store.childKeys()) {
        const auto known = std::find_if(std::begin(keys), std::end(keys), [&](const auto& k) { return k.first == key; });
        if (known == std::end(keys)) {
            problems << QString("%1: unknown key recorder/%2").arg(path, key);
            continue;
        }
        const QVariant value = store.value(key);
        // QSettings reads a value with commas as a list.
        *known->second = value.typeId() == QMetaType::QStringList ? value.toStringList().join(',') : value.toString();
    }
    store.endGroup();
    for (const QString& problem : ReadAlarmSettings(store, s.Alarms))
        problems << path + ": " + problem;
    return problems;
}

}  // namespace

RecorderCommandLine ParseRecorderCommandLine(const QStringList& arguments)
{
    RecorderCommandLine result;
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionSpec& o : OptionSpecs())
        parser.addOption(o.valueName.isEmpty() ? QCommandLineOption(o.name, o.description)
                                               : QCommandLineOption(o.name, o.description, o.valueName));
    if (!parser.parse(QStringList{"harvix-recorder"} + arguments)) {
        result.text = parser.errorText() + " (see --help)";
        return result;
    }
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
    QStringList problems;
    if (!parser.positionalArguments().isEmpty())
        problems << QString("unexpected argument '%1' (see --help)").arg(parser.positionalArguments().first());

    RecorderSettings& s = result.settings;
    if (parser.isSet("config"))
        problems << ReadConfigFile(parser.value("config"), s);
    const std::pair<QString, QString*> texts[] = {
        {"port", &s.Port}, {"log", &s.Log}, {"name", &s.Name}, {"metrics", &s.Metrics}, {"events", &s.Events}};
    for (const auto& [name, field] : texts)
        if (parser.isSet(name))
            *field = parser.value(name);
    for (const char* name : {"alarm-high", "alarm-low", "alarm-deviation", "alarm-delay", "comm-timeout"})
        if (parser.isSet(name))
            if (const QString problem = ApplyAlarmOption(name, parser.value(name), s.Alarms); !problem.isEmpty())
                problems << problem;
    s.Verbose = parser.isSet("verbose");

    if (s.Port.isEmpty())
        problems << "no serial port: give --port NAME, or port= in the [recorder] group of --config";
    if (s.Log.isEmpty())
        problems << "no log file: give --log FILE, or log= in the [recorder] group of --config";
    if (s.Name.isEmpty())
        s.Name = QFileInfo(s.Log).completeBaseName();
    if (s.Events.isEmpty())
        s.Events = EventJournal::DefaultPath();
    QString addressProblem;
    if (!s.Metrics.isEmpty() && !ParseListenAddress(s.Metrics, addressProblem))
        problems << "--metrics: " + addressProblem;

    result.text = problems.join('\n');
    if (problems.isEmpty())
        result.outcome = RecorderCommandLine::Outcome::Run;
    return result;
}
