/*
 * Reads one recorder's status.json into TileValues. The body must be at most kMaxStatusBytes and a
 * JSON object with format 1. It must hold a non-blank name and a known state, and a reading that
 * is null or holds temperature and setpoint. It must also hold a list of at most kTileMinutes
 * minutes. The first check that fails throws Refused, which ParseStatusJson turns into its error
 * text. TileStateOf and TileStateFromName map the recorder's engine states onto tile states.
 */
#include "StatusJsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// A longer name is no incubator's: it would only stretch the tile.
constexpr qsizetype kMaxNameLength = 200;

// Refusals travel as exceptions inside this file only: each check is one
// line, and ParseStatusJson turns the first into its error text.
struct Refused {
    QString why;
};

// A missing key is refused with where it was looked for, as in: the document has no "name".
QJsonValue Member(const QJsonObject& object, const char* key, const QString& where)
{
    const auto it = object.constFind(QLatin1String(key));
    if (it == object.constEnd())
        throw Refused{QString("%1 has no \"%2\"").arg(where, key)};
    return *it;
}

QJsonObject ObjectOf(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        throw Refused{what + " is not an object"};
    return value.toObject();
}

// A temperature as a controller can send it; JSON cannot carry NaN, but a
// number too large for a double reads as infinite.
std::optional<double> Temperature(const QJsonValue& value, const QString& what, bool nullable)
{
    // Only a nullable value may be null. Any number must lie between -273.15 and 1000.
    if (nullable && value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        throw Refused{what + (nullable ? " is neither a number nor null" : " is not a number")};
    const double t = value.toDouble();
    if (!std::isfinite(t) || t < -273.15 || t > 1000.0)
        throw Refused{QString("%1 %2 is not a temperature").arg(what).arg(t)};
    return t;
}

TileValues Read(const QByteArray& body)
{
    // The size is checked before parsing.
    if (body.size() > kMaxStatusBytes)
        throw Refused{QString("larger than %1 KiB").arg(kMaxStatusBytes / 1024)};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw Refused{"not JSON: " + parseError.errorString()};
    if (!document.isObject())
        throw Refused{"not a JSON object"};
    const QJsonObject root = document.object();
    const QString doc = "the document";

    const QJsonValue format = Member(root, "format", doc);
    // The format must be the number 1; a text "1" is refused.
    if (!format.isDouble() || format.toDouble() != 1.0)
        throw Refused{"format is not 1"};

    TileValues v;
    const QJsonValue name = Member(root, "name", doc);
    // A blank name is refused, but the name is kept untrimmed.
    if (!name.isString() || name.toString().trimmed().isEmpty())
        throw Refused{"name is not a text"};
    if (name.toString().size() > kMaxNameLength)
        throw Refused{QString("name is longer than %1 characters").arg(kMaxNameLength)};
    v.name = name.toString();

    const QJsonValue state = Member(root, "state", doc);
    const std::optional<TileState> known = TileStateFromName(state.toString());
    if (!state.isString() || !known)
        throw Refused{"state is not one of normal, alarm, acknowledged, no-reading, port-failed"};
    v.state = *known;

    const QJsonValue reading = Member(root, "reading", doc);
    // A null reading leaves both temperatures empty; otherwise the temperature must be a number
    // and the setpoint may be null.
    if (!reading.isNull()) {
        const QJsonObject r = ObjectOf(reading, "reading");
        v.temperature = Temperature(Member(r, "temperature", "reading"), "reading's temperature", false);
        v.setpoint = Temperature(Member(r, "setpoint", "reading"), "reading's setpoint", true);
    }

    const QJsonValue minutes = Member(root, "minutes", doc);
    if (!minutes.isArray())
        throw Refused{"minutes is not an array"};
    const QJsonArray list = minutes.toArray();
    // Fewer minutes than kTileMinutes are accepted and drawn at the right of the sparkline.
    if (list.size() > kTileMinutes)
        throw Refused{QString("minutes holds %1 entries, more than %2").arg(list.size()).arg(kTileMinutes)};
    v.minutes.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The index names the bad entry, as in "minute 3's temperature is not a number".
        const QString where = QString("minute %1").arg(i);
        const QJsonObject m = ObjectOf(list[i], where);
        v.minutes.push_back(Temperature(Member(m, "temperature", where), where + "'s temperature", true));
    }
    return v;
}

}  // namespace

TileState TileStateOf(EngineState state)
{
    switch (state) {
    case EngineState::Normal: return TileState::Normal;
    case EngineState::Alarm: return TileState::Alarm;
    case EngineState::Acknowledged: return TileState::Acknowledged;
    case EngineState::NoReading: return TileState::NoReading;
    // PortFailed, like any value the switch does not list, reaches the final return.
    case EngineState::PortFailed: break;
    }
    return TileState::PortFailed;
}

std::optional<TileState> TileStateFromName(const QString& name)
{
    const std::optional<EngineState> state = EngineStateFromName(name);
    // A name that is no engine state gives nullopt.
    return state ? std::optional(TileStateOf(*state)) : std::nullopt;
}

std::optional<TileValues> ParseStatusJson(const QByteArray& body, QString& error)
{
    try {
        return Read(body);
    } catch (const Refused& r) {
        error = r.why;
        return std::nullopt;
    }
}
