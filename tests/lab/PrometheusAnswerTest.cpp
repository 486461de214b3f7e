// The Prometheus server's answers read into tiles: the state each incubator
// would give itself from its metrics, the minutes in their slots, and
// answers that are not the API's shape refused.
#include "PrometheusAnswer.h"

#include <gtest/gtest.h>

namespace {

// One sample of an instant vector at t = 1000.
QByteArray Sample(const char* name, const char* incubator, const char* value, const char* kind = nullptr)
{
    // Empty unless `kind` is given. For example, kind "deviation" adds ,"kind":"deviation" to the
    // labels, which is how the two alarm kinds of one metric are told apart.
    QByteArray kindLabel = kind ? QByteArray(",\"kind\":\"") + kind + '"' : QByteArray();
    // Every sample carries the same instance and job labels and the time 1000. Its value is a
    // quoted text, as the Prometheus HTTP API gives it.
    return QByteArray("{\"metric\":{\"__name__\":\"") + name + "\",\"incubator\":\"" + incubator +
           "\",\"instance\":\"127.0.0.1:9466\",\"job\":\"harvix\"" + kindLabel + "},\"value\":[1000," + '"' + value +
           "\"]}";
}

QByteArray Vector(const QList<QByteArray>& samples)
{
    // Wraps the samples in a successful instant-vector answer.
    return R"({"status":"success","data":{"resultType":"vector","result":[)" + samples.join(',') + "]}}";
}

// The samples of an incubator whose port is open and whose last reading is
// `age` seconds old, with its alarms as given.
QList<QByteArray> Incubator(const char* name, const char* age, const char* devActive, const char* devAck,
                            const char* portOpen = "1")
{
    // The last reading's timestamp is 1000 minus the age: an age of "61" gives 939, which is 61 s
    // before the sample time.
    const QByteArray last = QByteArray::number(1000 - QByteArray(age).toDouble());
    // The cases below vary the port sample, the reading's age and the deviation alarm's active and
    // acknowledged pair. The communication alarm stays off throughout.
    return {Sample("harvix_temperature_celsius", name, "36.5"),
            Sample("harvix_setpoint_celsius", name, "37"),
            Sample("harvix_port_open", name, portOpen),
            Sample("harvix_last_reading_timestamp_seconds", name, last.constData()),
            Sample("harvix_alarm_active", name, devActive, "deviation"),
            Sample("harvix_alarm_acknowledged", name, devAck, "deviation"),
            Sample("harvix_alarm_active", name, "0", "communication"),
            Sample("harvix_alarm_acknowledged", name, "0", "communication")};
}

}  // namespace

TEST(PrometheusAnswer, EachIncubatorsStateFromItsMetrics)
{
    struct Case {
        const char* name;
        QList<QByteArray> samples;
        TileState state;
    };
    // Each case changes one thing from the normal one. A reading 2 s old counts as fresh and one
    // 61 s old as stale. An incubator with only a port sample has never read.
    const Case cases[] = {
        {"normal", Incubator("normal", "2", "0", "0"), TileState::Normal},
        {"alarm", Incubator("alarm", "2", "1", "0"), TileState::Alarm},
        {"acknowledged", Incubator("acknowledged", "2", "1", "1"), TileState::Acknowledged},
        {"port-failed", Incubator("port-failed", "2", "0", "0", "0"), TileState::PortFailed},
        // As the recorder's own status says it: a port that is not open first.
        {"alarm-and-port", Incubator("alarm-and-port", "2", "1", "0", "0"), TileState::PortFailed},
        {"stale", Incubator("stale", "61", "0", "0"), TileState::NoReading},
        {"never-read", {Sample("harvix_port_open", "never-read", "1")}, TileState::NoReading},
    };
    // All incubators arrive in one vector, so the reader must group the samples by their incubator
    // label.
    QList<QByteArray> all;
    for (const Case& c : cases)
        all += c.samples;
    QString error;
    const auto tiles = ReadTilesAnswer(Vector(all), error);
    ASSERT_TRUE(tiles) << error.toStdString();
    // One tile per incubator label, seven in all.
    ASSERT_EQ(tiles->size(), static_cast<qsizetype>(std::size(cases)));
    for (const Case& c : cases) {
        // value() gives a default tile for a missing name, so a missing incubator fails the name
        // check instead of crashing.
        const PrometheusTile t = tiles->value(c.name);
        EXPECT_EQ(t.values.name, c.name);
        EXPECT_EQ(t.values.state, c.state) << c.name;
        // Taken from the sample's instance label.
        EXPECT_EQ(t.instance, "127.0.0.1:9466");
    }
    EXPECT_EQ(tiles->value("normal").values.temperature, 36.5);
    EXPECT_EQ(tiles->value("normal").values.setpoint, 37.0);
    // Without a temperature sample the tile has no temperature at all, rather than zero.
    EXPECT_FALSE(tiles->value("never-read").values.temperature);
}

TEST(PrometheusAnswer, MinutesFallInTheirSlotsWithGapsBetween)
{
    // 1,700,000,040 is 28,333,334 × 60.
    const qint64 end = 1'700'000'040;  // a whole minute
    // The window spans 120 minutes, from start (slot 0) to end (slot 119); a sample at start +
    // 60·k falls in slot k.
    const qint64 start = end - 119 * 60;
    const QByteArray body =
        QString(R"({"status":"success","data":{"resultType":"matrix","result":[)"
                R"({"metric":{"__name__":"harvix_temperature_celsius","incubator":"a"},)"
                R"("values":[[%1,"36.9"],[%2,"37.1"],[%3,"NaN"],[%4,"37.2"],[%5,"99"]]}]}})")
            .arg(start)
            .arg(start + 60)
            .arg(start + 120)
            .arg(end)
            .arg(end + 60)  // past the window: not drawn
            .toUtf8();
    QString error;
    // Slots are counted back from `end`. The sample at start + 120 holds "NaN" and so stays empty,
    // slot 60 had no sample, and end + 60 would be slot 120, outside the line.
    const auto minutes = ReadMinutesAnswer(body, end, error);
    ASSERT_TRUE(minutes) << error.toStdString();
    // Lines are keyed by the incubator label.
    const std::vector<std::optional<double>> line = minutes->value("a");
    ASSERT_EQ(line.size(), 120u);
    EXPECT_EQ(line[0], 36.9);
    EXPECT_EQ(line[1], 37.1);
    EXPECT_FALSE(line[2]);
    EXPECT_FALSE(line[60]);
    EXPECT_EQ(line[119], 37.2);
}

TEST(PrometheusAnswer, RefusesAnswersNotOfTheApisShape)
{
    QList<QByteArray> many;
    // Indices 0 to kMaxPrometheusIncubators inclusive give one incubator more than the limit,
    // which the reason names as 500.
    for (int i = 0; i <= kMaxPrometheusIncubators; ++i)
        many << Sample("harvix_port_open", QByteArray::number(i).constData(), "1");
    // Each body fails at a different check; the expected text is part of the error, not all of it.
    const std::pair<QByteArray, const char*> cases[] = {
        {"", "not a JSON object"},
        {"<html>", "not a JSON object"},
        {R"({"status":"error","errorType":"bad_data","error":"parse error"})", "the query failed: parse error"},
        {R"({"status":"success","data":{"resultType":"matrix","result":[]}})", "not a vector"},
        {R"({"status":"success","data":{"resultType":"vector","result":{}}})", "not a vector"},
        {Vector({R"({"metric":{"incubator":"a"},"value":"37"})"}), "not [time, \"value\"]"},
        {Vector({R"({"metric":{"incubator":"a"},"value":[1000,37]})"}), "not [time, \"value\"]"},
        {Vector(many), "more than 500 incubators"},
        {QByteArray(kMaxPrometheusBytes + 1, ' '), "larger than 4 MiB"},
    };
    for (const auto& [body, reason] : cases) {
        QString error;
        EXPECT_FALSE(ReadTilesAnswer(body, error)) << body.left(80).toStdString();
        EXPECT_TRUE(error.contains(reason)) << body.left(80).toStdString() << ": " << error.toStdString();
    }
    QString error;
    // An instant vector where a range matrix is due is refused as well.
    EXPECT_FALSE(ReadMinutesAnswer(Vector({}), 0, error));
    EXPECT_TRUE(error.contains("not a matrix")) << error.toStdString();
}
