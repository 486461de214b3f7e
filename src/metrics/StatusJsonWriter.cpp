/*
 * Serializes an EngineStatus into one compact JSON object for programs. The object holds the
 * latest reading, every alarm, the sampled minutes, and the port, logging and clock facts. The
 * reading, alarm and minute parts are built first and then placed into the document. A number that
 * is absent, NaN or infinite becomes null rather than being dropped, and so does a time or text
 * that is absent, so every key appears in every document.
 */
#include "StatusJsonWriter.h"

#include "IsoTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// An absent instant becomes JSON null; a present one becomes its ISO local text.
QJsonValue Time(const std::optional<Instant>& instant)
{
    return instant ? QJsonValue(IsoLocalTime(*instant)) : QJsonValue(QJsonValue::Null);
}

// JSON has no NaN or infinity; a value that is neither is no reading.
QJsonValue Number(std::optional<double> value)
{
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// The caller decides presence; alarms pass "acknowledged and not empty", so a name or reason left
// on an unacknowledged alarm still comes out as null.
QJsonValue TextOrNull(const QString& text, bool present)
{
    return present ? QJsonValue(text) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QByteArray StatusJson(const EngineStatus& s)
{
    QJsonObject reading;
    // The object is only filled when a reading exists; without one, the document carries null in
    // its place, not an empty object.
    if (s.reading)
        reading = {{"time", IsoLocalTime(s.reading->time)},
                   {"temperature", Number(s.reading->temperature)},
                   {"setpoint", Number(s.reading->setpoint)}};

    QJsonArray alarms;
    // Every alarm is listed, whether active or not; the HTML page shows only the active ones.
    for (const StatusAlarm& a : s.alarms)
        alarms.append(QJsonObject{{"kind", AlarmKindName(a.kind)},
                                  {"active", a.active},
                                  {"acknowledged", a.acknowledged},
                                  {"since", Time(a.since)},
                                  {"acknowledgedAt", Time(a.acknowledgedAt)},
                                  {"by", TextOrNull(a.by, a.acknowledged && !a.by.isEmpty())},
                                  {"reason", TextOrNull(a.reason, a.acknowledged && !a.reason.isEmpty())}});

    QJsonArray minutes;
    for (const StatusMinute& m : s.minutes)
        minutes.append(QJsonObject{{"time", IsoLocalTime(m.time)},
                                   {"temperature", Number(m.temperature)},
                                   {"setpoint", Number(m.setpoint)}});

    const QJsonObject document{
        {"format", kStatusJsonFormat},
        {"version", s.version},
        {"name", s.name},
        {"time", IsoLocalTime(s.now)},
        {"state", EngineStateName(s.state)},
        {"port", QJsonObject{{"name", s.portName}, {"open", s.portOpen}}},
        {"logging", QJsonObject{{"on", s.loggingOn}, {"log", s.logName}}},
        {"reading", s.reading ? QJsonValue(reading) : QJsonValue(QJsonValue::Null)},
        {"alarms", alarms},
        {"minutes", minutes},
        {"clockSynchronized", s.clockSynchronized},
    };
    // Compact output has no indentation or line breaks, so each response is a single line of JSON.
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}
