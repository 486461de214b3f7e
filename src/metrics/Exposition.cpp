/*
 * Writes one incubator's metrics as Prometheus exposition text. ExpositionWriter accumulates the
 * text: each family first gets its HELP and TYPE lines, then its samples, each carrying the
 * escaped incubator label and, for a labelled family, one more label. ExpositionText writes the
 * families in the order of kMetricFamilies and stops after port and state when there is no engine.
 * Temperature and last reading appear only with a reading, and setpoint only when that reading has
 * one.
 */
#include "Exposition.h"

#include "MetricNames.h"

#include <QLocale>

namespace {

// The format's numbers are Go's: "." whatever the region, and the shortest
// text that reads back as the same double.
QByteArray Number(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1(); }
// Boolean gauges are written as 1 or 0.
QByteArray Flag(bool on) { return on ? "1" : "0"; }

class ExpositionWriter {
public:
    // Built once, e.g. incubator="A" for name A, and placed first in every sample's labels.
    explicit ExpositionWriter(const QString& incubator)
        : incubator_(QByteArray(kIncubatorLabel) + "=\"" + EscapeLabelValue(incubator) + '"')
    {
    }

    void Family(const MetricFamily& family)
    {
        text_ += QByteArray("# HELP ") + family.name + ' ' + family.help + '\n';
        text_ += QByteArray("# TYPE ") + family.name + ' ' + family.type + '\n';
    }
    // `labelValue`: the value of the family's own label, when it has one.
    void Sample(const MetricFamily& family, const QByteArray& value, const QString& labelValue = {})
    {
        QByteArray labels = incubator_;
        // A labelled family's sample reads name{incubator="A",kind="..."} value.
        if (family.label)
            labels += QByteArray(",") + family.label + "=\"" + EscapeLabelValue(labelValue) + '"';
        text_ += family.name + ('{' + labels) + "} " + value + '\n';
    }
    // A family with one sample.
    void One(const MetricFamily& family, const QByteArray& value)
    {
        Family(family);
        Sample(family, value);
    }
    // `flag` is a pointer to member, so one routine writes both the active and the acknowledged
    // family, with one sample per alarm in the snapshot, labelled by its kind.
    void Alarms(const MetricFamily& family, bool AlarmSnapshot::*flag, const EngineSnapshot& engine)
    {
        Family(family);
        for (const AlarmSnapshot& alarm : engine.alarms)
            Sample(family, Flag(alarm.*flag), AlarmKindName(alarm.kind));
    }
    // One sample per state in kEngineStates: the present state is 1 and every other state is 0.
    void State(EngineState present)
    {
        Family(Metric::State);
        for (const EngineState state : kEngineStates)
            Sample(Metric::State, Flag(state == present), EngineStateName(state));
    }
    QByteArray Text() const { return text_; }

private:
    QByteArray incubator_;
    QByteArray text_;
};

}  // namespace

// Works on UTF-8 bytes, so multi-byte characters pass through, since none of their bytes equals
// the three escaped ASCII bytes; e.g. a"b becomes a\"b.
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

QByteArray ExpositionText(const QString& incubator, const std::optional<EngineSnapshot>& engine)
{
    ExpositionWriter w(incubator);
    w.One(Metric::PortOpen, Flag(engine && engine->portOpen));
    // Without an engine the state is port-failed, matching the closed port written just above.
    w.State(engine ? engine->state : EngineState::PortFailed);
    if (!engine)
        return w.Text();
    const EngineSnapshot& e = *engine;
    w.One(Metric::Logging, Flag(e.loggingOn));
    if (e.reading) {
        w.One(Metric::Temperature, Number(e.reading->temperature));
        if (e.reading->setpoint)
            w.One(Metric::Setpoint, Number(*e.reading->setpoint));
        // Milliseconds become seconds with three decimals, e.g. 1234 ms gives 1.234.
        w.One(Metric::LastReading, QByteArray::number(static_cast<double>(e.reading->time.utcMs) / 1000.0, 'f', 3));
    }
    w.One(Metric::Readings, QByteArray::number(e.counts.ReadingsTotal));
    w.One(Metric::LinesRejected, QByteArray::number(e.counts.LinesRejectedTotal));
    w.One(Metric::LogWrites, QByteArray::number(e.counts.LogWritesTotal));
    w.One(Metric::LogWriteErrors, QByteArray::number(e.counts.LogWriteErrorsTotal));
    w.One(Metric::ClockSynchronized, Flag(e.clockSynchronized));
    w.Alarms(Metric::AlarmActive, &AlarmSnapshot::active, e);
    w.Alarms(Metric::AlarmAcknowledged, &AlarmSnapshot::acknowledged, e);
    return w.Text();
}
