// The lab's reader of a recorder's /status.json: a body from the network.
//
// The input is read twice: as a body, whole; and as the values of an
// incubator's status, which the recorder's own writer turns into a document.
// Beyond not crashing:
// - a document the reader takes gives a tile within its bounds: a name,
//   finite temperatures of this world, at most the recorder's window of
//   minutes; one it refuses says why;
// - whatever the writer writes of a status whose values the reader's
//   bounds allow is read back to the same tile: state, reading, minutes.
#include "FuzzCheck.h"
#include "StatusJsonReader.h"
#include "StatusJsonWriter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>

namespace {

bool InBounds(const std::optional<double>& t) { return !t || (std::isfinite(*t) && *t >= -273.15 && *t <= 1000.0); }

void CheckTile(const TileValues& v)
{
    FUZZ_CHECK(!v.name.trimmed().isEmpty() && v.name.size() <= 200, v.name);
    FUZZ_CHECK(v.state != TileState::NoAnswer, v.name);
    FUZZ_CHECK(InBounds(v.temperature) && InBounds(v.setpoint), v.name);
    FUZZ_CHECK(!v.setpoint || v.temperature, "a setpoint without a reading");
    FUZZ_CHECK(v.minutes.size() <= size_t(kTileMinutes), QString::number(v.minutes.size()));
    for (const std::optional<double>& m : v.minutes)
        FUZZ_CHECK(InBounds(m), "a minute out of bounds");
}

void ReadBody(const std::uint8_t* data, std::size_t size)
{
    QString error;
    const std::optional<TileValues> tile =
        ParseStatusJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), error);
    FUZZ_CHECK(tile.has_value() == error.isEmpty(), error);
    if (tile)
        CheckTile(*tile);
}

// A temperature the writer may be given: usually one the reader allows,
// sometimes none or one it does not.
std::optional<double> Temperature(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return std::nullopt;
    case 1:
        return in.ConsumeFloatingPoint<double>();
    default:
        return in.ConsumeFloatingPointInRange(-273.15, 1000.0);
    }
}

Instant Moment(FuzzedDataProvider& in)
{
    // 2000 to 2100, offsets of real zones.
    return {in.ConsumeIntegralInRange<qint64>(946684800000, 4102444800000),
            in.ConsumeIntegralInRange(-12 * 4, 14 * 4) * 900};
}

void WriteAndRead(FuzzedDataProvider& in)
{
    EngineStatus s;
    s.version = "2.0.0";
    s.name = QString::fromStdString(in.ConsumeRandomLengthString(40));
    s.now = Moment(in);
    s.portName = QString::fromStdString(in.ConsumeRandomLengthString(20));
    s.portOpen = in.ConsumeBool();
    s.loggingOn = in.ConsumeBool();
    s.lineSilent = in.ConsumeBool();
    if (in.ConsumeBool()) {
        const std::optional<double> t = Temperature(in);
        s.reading = StatusReading{Moment(in), t.value_or(37.0), Temperature(in)};
    }
    for (AlarmKind kind : kAlarmKinds) {
        StatusAlarm a;
        a.kind = kind;
        a.active = in.ConsumeBool();
        a.acknowledged = a.active && in.ConsumeBool();
        if (a.active)
            a.since = Moment(in);
        if (a.acknowledged) {
            a.acknowledgedAt = Moment(in);
            a.by = QString::fromStdString(in.ConsumeRandomLengthString(10));
            a.reason = QString::fromStdString(in.ConsumeRandomLengthString(20));
        }
        s.alarms.push_back(a);
    }
    const int minutes = in.ConsumeIntegralInRange(0, kTileMinutes);
    for (int i = 0; i < minutes; ++i)
        s.minutes.push_back({Moment(in), Temperature(in), Temperature(in)});

    // As the engine sets it when it takes its snapshot.
    s.state = OverallState(s);
    const QByteArray document = StatusJson(s);
    QString error;
    const std::optional<TileValues> tile = ParseStatusJson(document, error);

    // What the reader's bounds refuse: a name that is blank or too long,
    // and temperatures out of this world.
    bool allowed = !s.name.trimmed().isEmpty() && s.name.size() <= 200;
    if (s.reading) {
        allowed = allowed && InBounds(s.reading->temperature) && InBounds(s.reading->setpoint);
    }
    for (const StatusMinute& m : s.minutes)
        allowed = allowed && InBounds(m.temperature);
    if (!allowed)
        return;
    FUZZ_CHECK(tile.has_value(), error + ": " + QString::fromUtf8(document));

    FUZZ_CHECK(tile->name == s.name, QString::fromUtf8(document));
    FUZZ_CHECK(TileStateFromName(EngineStateName(s.state)) == tile->state, QString::fromUtf8(document));
    FUZZ_CHECK(tile->temperature.has_value() == s.reading.has_value(), QString::fromUtf8(document));
    if (s.reading) {
        FUZZ_CHECK(tile->temperature == s.reading->temperature, QString::fromUtf8(document));
        FUZZ_CHECK(tile->setpoint == s.reading->setpoint, QString::fromUtf8(document));
    }
    FUZZ_CHECK(tile->minutes.size() == s.minutes.size(), QString::fromUtf8(document));
    for (size_t i = 0; i < s.minutes.size(); ++i)
        FUZZ_CHECK(tile->minutes[i] == s.minutes[i].temperature, QString("minute %1").arg(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadBody(data, size);
    FuzzedDataProvider in(data, size);
    WriteAndRead(in);
    return 0;
}
