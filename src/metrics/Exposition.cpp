#include "Exposition.h"

#include <QLocale>

namespace {

// The format's numbers are Go's: "." whatever the region, and the shortest
// text that reads back as the same double.
QByteArray Number(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1(); }
QByteArray Flag(bool on) { return on ? "1" : "0"; }

class ExpositionWriter {
public:
    explicit ExpositionWriter(const QString& incubator) : incubator_("incubator=\"" + EscapeLabelValue(incubator) + '"')
    {
    }

    void Family(const char* name, const char* type, const char* help)
    {
        text_ += QByteArray("# HELP ") + name + ' ' + help + '\n';
        text_ += QByteArray("# TYPE ") + name + ' ' + type + '\n';
    }
    // `labels`: further labels after the incubator, already written out.
    void Sample(const char* name, const QByteArray& value, const QByteArray& labels = {})
    {
        text_ += name + ('{' + incubator_) + (labels.isEmpty() ? QByteArray() : ',' + labels) + "} " + value + '\n';
    }
    // A gauge or counter with one sample.
    void One(const char* name, const char* type, const char* help, const QByteArray& value)
    {
        Family(name, type, help);
        Sample(name, value);
    }
    void Alarms(const char* name, const char* help, bool EngineMetrics::AlarmFlags::*flag,
                const EngineMetrics& engine)
    {
        Family(name, "gauge", help);
        for (const auto& [kind, flags] : {std::pair{AlarmKind::Deviation, engine.Deviation},
                                          std::pair{AlarmKind::Communication, engine.Communication},
                                          std::pair{AlarmKind::Clock, engine.Clock}})
            Sample(name, Flag(flags.*flag), "kind=\"" + EscapeLabelValue(AlarmKindName(kind)) + '"');
    }
    QByteArray Text() const { return text_; }

private:
    QByteArray incubator_;
    QByteArray text_;
};

}  // namespace

QByteArray EscapeLabelValue(const QString& value)
{
    QByteArray out;
    for (const char c : value.toUtf8()) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

QByteArray ExpositionText(const QString& incubator, const std::optional<EngineMetrics>& engine)
{
    ExpositionWriter w(incubator);
    w.One("harvix_port_open", "gauge", "Whether the serial port is open (1) or not (0).",
          Flag(engine && engine->PortOpen));
    if (!engine)
        return w.Text();
    const EngineMetrics& e = *engine;
    w.One("harvix_logging", "gauge", "Whether a logging session is writing the log file (1) or not (0).",
          Flag(e.LoggingOn));
    if (e.TemperatureCelsius)
        w.One("harvix_temperature_celsius", "gauge", "Temperature of the last reading that read.",
              Number(*e.TemperatureCelsius));
    if (e.SetpointCelsius)
        w.One("harvix_setpoint_celsius", "gauge", "Setpoint of the last reading whose setpoint read.",
              Number(*e.SetpointCelsius));
    if (e.LastReadingUnixSeconds)
        w.One("harvix_last_reading_timestamp_seconds", "gauge",
              "When the last reading that read arrived, in seconds since the Unix epoch.",
              QByteArray::number(*e.LastReadingUnixSeconds, 'f', 3));
    w.One("harvix_readings_total", "counter", "Lines received whose temperature read.",
          QByteArray::number(e.Counts.ReadingsTotal));
    w.One("harvix_lines_rejected_total", "counter",
          "Complete lines whose temperature did not read, and overlong lines dropped.",
          QByteArray::number(e.Counts.LinesRejectedTotal));
    w.One("harvix_log_writes_total", "counter", "Logged minutes written to the log file.",
          QByteArray::number(e.Counts.LogWritesTotal));
    w.One("harvix_log_write_errors_total", "counter", "Logged minutes whose write to the log file failed.",
          QByteArray::number(e.Counts.LogWriteErrorsTotal));
    w.One("harvix_clock_synchronized", "gauge",
          "Whether the system says its clock is synchronized (1) or not (0), as asked once a minute.",
          Flag(e.ClockSynchronized));
    w.Alarms("harvix_alarm_active", "Whether the alarm of this kind is active: raised and not yet cleared (1).",
             &EngineMetrics::AlarmFlags::Active, e);
    w.Alarms("harvix_alarm_acknowledged", "Whether the active alarm of this kind has been acknowledged (1).",
             &EngineMetrics::AlarmFlags::Acknowledged, e);
    return w.Text();
}
