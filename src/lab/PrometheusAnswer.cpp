/*
 * Builds the two PromQL queries the lab asks Prometheus and reads their JSON answers. ReadTiles
 * groups an instant vector's samples by their incubator label, gathering the series a tile needs.
 * It then derives each incubator's state and values. ReadMinutes places a range answer's samples
 * into one-minute slots per incubator. Any departure from the expected shape throws Refused, which
 * the two public readers catch: they return nullopt with its text, so a partly bad answer yields
 * nothing at all.
 */
#include "PrometheusAnswer.h"

#include "EngineSnapshot.h"
#include "MetricNames.h"
#include "StatusJsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Thrown only within this file and caught by the two public readers.
struct Refused {
    QString why;
};

// The answer's "result" array of the given type.
QJsonArray Result(const QByteArray& body, const char* resultType)
{
    // The size is checked before parsing, so an oversized body is never parsed; 4 MiB reads
    // "larger than 4 MiB".
    if (body.size() > kMaxPrometheusBytes)
        throw Refused{QString("the answer is larger than %1 MiB").arg(kMaxPrometheusBytes / (1024 * 1024))};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw Refused{"the answer is not a JSON object"};
    const QJsonObject root = document.object();
    // Prometheus's own error text is cut to 200 characters for the header.
    if (root.value("status") != "success")
        throw Refused{"the query failed: " + root.value("error").toString().left(200)};
    const QJsonObject data = root.value("data").toObject();
    // Instant queries must answer "vector" and range queries "matrix"; an answer of the other kind
    // is refused.
    if (data.value("resultType") != QLatin1String(resultType) || !data.value("result").isArray())
        throw Refused{QString("the answer is not a %1").arg(resultType)};
    return data.value("result").toArray();
}

// A sample's value: Prometheus writes it as a text, "NaN" and "+Inf" among them.
std::optional<double> SampleValue(const QJsonValue& pair)
{
    const QJsonArray p = pair.toArray();
    if (p.size() != 2 || !p[0].isDouble() || !p[1].isString())
        throw Refused{"a sample is not [time, \"value\"]"};
    bool ok = false;
    const double v = p[1].toString().toDouble(&ok);
    // A value that does not parse, or is NaN or infinite, reads as no value rather than refusing
    // the answer.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString Label(const QJsonObject& metric, const char* name) { return metric.value(name).toString(); }

// One incubator's latest samples. `at` is the latest sample time seen, against which the last
// reading's age is measured.
struct Gathered {
    QString instance;
    std::optional<double> temperature, setpoint, portOpen, lastReading;
    double at = 0;  // the query's moment
    // The recorder's own word, from harvix_state.
    std::optional<EngineState> state;
    QMap<QString, bool> active, acknowledged;
};

// The state the recorder gives itself. A recorder older than harvix_state
// does not say it: its state is then made from its other series by the same
// order, except that "no reading" can only be a last reading older than
// kStaleReadingSeconds (Prometheus does not see the line fall silent).
TileState StateOf(const Gathered& g)
{
    if (g.state)
        return TileStateOf(*g.state);
    if (!g.portOpen || *g.portOpen == 0)
        return TileState::PortFailed;
    bool active = false, unacknowledged = false;
    // A missing or zero port series means PortFailed before any alarm is looked at. An alarm with
    // no acknowledged series counts as unacknowledged, since value() gives false.
    for (auto it = g.active.cbegin(); it != g.active.cend(); ++it)
        if (it.value()) {
            active = true;
            unacknowledged = unacknowledged || !g.acknowledged.value(it.key());
        }
    if (unacknowledged)
        return TileState::Alarm;
    if (active)
        return TileState::Acknowledged;
    // For example, at = 1000 and lastReading = 930 give 70 > 60 s, hence NoReading; a missing
    // temperature gives the same.
    if (!g.temperature || !g.lastReading || g.at - *g.lastReading > kStaleReadingSeconds)
        return TileState::NoReading;
    return TileState::Normal;
}

bool Is(const QString& name, const MetricFamily& family) { return name == QLatin1String(family.name); }

QMap<QString, PrometheusTile> ReadTiles(const QByteArray& body)
{
    QMap<QString, Gathered> byIncubator;
    for (const QJsonValue& entry : Result(body, "vector")) {
        const QJsonObject metric = entry["metric"].toObject();
        const QString incubator = Label(metric, kIncubatorLabel);
        // Series without the incubator label belong to no tile and are skipped.
        if (incubator.isEmpty())
            continue;
        // The cap is checked only for a new incubator, so further series of incubators already
        // counted still pass.
        if (!byIncubator.contains(incubator) && byIncubator.size() >= kMaxPrometheusIncubators)
            throw Refused{QString("the answer names more than %1 incubators").arg(kMaxPrometheusIncubators)};
        Gathered& g = byIncubator[incubator];
        const std::optional<double> value = SampleValue(entry["value"]);
        // SampleValue above has already checked the pair's shape, so at(0) is a number here.
        g.at = std::max(g.at, entry["value"].toArray().at(0).toDouble());
        // The first instance label seen is kept.
        if (g.instance.isEmpty())
            g.instance = Label(metric, "instance");
        const QString name = Label(metric, "__name__");
        if (Is(name, Metric::Temperature))
            g.temperature = value;
        else if (Is(name, Metric::Setpoint))
            g.setpoint = value;
        else if (Is(name, Metric::PortOpen))
            g.portOpen = value;
        else if (Is(name, Metric::LastReading))
            g.lastReading = value;
        else if (Is(name, Metric::AlarmActive))
            g.active[Label(metric, Metric::AlarmActive.label)] = value.value_or(0) != 0;
        else if (Is(name, Metric::AlarmAcknowledged))
            g.acknowledged[Label(metric, Metric::AlarmAcknowledged.label)] = value.value_or(0) != 0;
        else if (Is(name, Metric::State) && value.value_or(0) != 0) {
            const std::optional<EngineState> state = EngineStateFromName(Label(metric, Metric::State.label));
            if (!state)
                throw Refused{"harvix_state names a state that is none of the recorder's"};
            g.state = state;
        }
    }
    // Only name, state, temperature and setpoint are filled here; the minutes come from
    // ReadMinutes.
    QMap<QString, PrometheusTile> tiles;
    for (auto it = byIncubator.cbegin(); it != byIncubator.cend(); ++it) {
        PrometheusTile& t = tiles[it.key()];
        t.instance = it->instance;
        t.values.name = it.key();
        t.values.state = StateOf(*it);
        t.values.temperature = it->temperature;
        t.values.setpoint = it->setpoint;
    }
    return tiles;
}

QMap<QString, std::vector<std::optional<double>>> ReadMinutes(const QByteArray& body, qint64 end)
{
    // Slot 0 is kTileMinutes - 1 minutes before `end`, and the last slot is `end` itself.
    const qint64 start = end - 60 * (kTileMinutes - 1);
    QMap<QString, std::vector<std::optional<double>>> minutes;
    for (const QJsonValue& entry : Result(body, "matrix")) {
        const QString incubator = Label(entry["metric"].toObject(), kIncubatorLabel);
        if (incubator.isEmpty())
            continue;
        if (!minutes.contains(incubator) && minutes.size() >= kMaxPrometheusIncubators)
            throw Refused{QString("the answer names more than %1 incubators").arg(kMaxPrometheusIncubators)};
        std::vector<std::optional<double>>& line = minutes[incubator];
        // Minutes without a sample stay empty.
        line.resize(kTileMinutes);
        for (const QJsonValue& pair : entry["values"].toArray()) {
            const std::optional<double> value = SampleValue(pair);
            const double at = pair.toArray().at(0).toDouble();
            // Rounding to the nearest minute: a sample 89 s after start falls in slot 1 and one 91
            // s after in slot 2. Samples outside the window are dropped.
            const double slot = std::round((at - static_cast<double>(start)) / 60.0);
            if (slot >= 0 && slot < kTileMinutes)
                line[static_cast<size_t>(slot)] = value;
        }
    }
    return minutes;
}

}  // namespace

// One selector matching every family by a regex on __name__, the seven names joined by '|'.
QString TilesQuery()
{
    QStringList names;
    for (const MetricFamily& family : {Metric::Temperature, Metric::Setpoint, Metric::PortOpen, Metric::LastReading,
                                       Metric::AlarmActive, Metric::AlarmAcknowledged, Metric::State})
        names << QString::fromLatin1(family.name);
    return QString("{__name__=~\"%1\"}").arg(names.join('|'));
}

QString MinutesQuery()
{
    // The temperature series is kept, matched by incubator label and instance, only where the last
    // reading is at most kStaleReadingSeconds old at that step. Older minutes therefore return no
    // sample and stay empty.
    return QString("%1 and on(%2, instance) (time() - %3 <= %4)")
        .arg(QLatin1String(Metric::Temperature.name), QLatin1String(kIncubatorLabel),
             QLatin1String(Metric::LastReading.name))
        .arg(kStaleReadingSeconds);
}

std::optional<QMap<QString, PrometheusTile>> ReadTilesAnswer(const QByteArray& body, QString& error)
{
    try {
        return ReadTiles(body);
    } catch (const Refused& r) {
        error = r.why;
        return std::nullopt;
    }
}

std::optional<QMap<QString, std::vector<std::optional<double>>>> ReadMinutesAnswer(const QByteArray& body,
                                                                                    qint64 endUnixSeconds,
                                                                                    QString& error)
{
    try {
        return ReadMinutes(body, endUnixSeconds);
    } catch (const Refused& r) {
        error = r.why;
        return std::nullopt;
    }
}
