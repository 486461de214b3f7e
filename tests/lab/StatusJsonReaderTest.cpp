// A recorder's /status.json read into a tile, and every way a document from
// the network can be wrong refused with a reason, never half-read.
#include "StatusJsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// A complete document as a recorder serves it: a failed minute between two
// that read.
QJsonObject Document()
{
    // Three minutes, the middle one failed: its temperature and its setpoint are JSON null.
    QJsonArray minutes;
    minutes.append(QJsonObject{{"time", "2026-12-16T08:58:00+01:00"}, {"temperature", 37.05}, {"setpoint", 37.0}});
    minutes.append(QJsonObject{{"time", "2026-12-16T08:59:00+01:00"}, {"temperature", QJsonValue()}, {"setpoint", QJsonValue()}});
    minutes.append(QJsonObject{{"time", "2026-12-16T09:00:00+01:00"}, {"temperature", 37.12}, {"setpoint", 37.0}});
    // Every key here is present and of the right type, so each refusal case below can change
    // exactly one of them.
    return QJsonObject{
        {"format", 1},
        {"version", "2.0.0"},
        {"name", "incubator-3"},
        {"time", "2026-12-16T09:00:30+01:00"},
        {"state", "acknowledged"},
        {"port", QJsonObject{{"name", "ttyUSB0"}, {"open", true}}},
        {"logging", QJsonObject{{"on", true}, {"log", "/var/lib/harvix/incubator-3.hvx"}}},
        {"reading", QJsonObject{{"time", "2026-12-16T09:00:28+01:00"}, {"temperature", 37.12}, {"setpoint", 37.0}}},
        {"alarms", QJsonArray{QJsonObject{{"kind", "deviation"}, {"active", true}, {"acknowledged", true},
                                          {"since", "2026-12-16T08:40:00+01:00"}, {"acknowledgedAt", QJsonValue()},
                                          {"by", "ana"}, {"reason", "door"}}}},
        {"minutes", minutes},
    };
}

// Compact output, so the sizes reckoned below count no indentation.
QByteArray Bytes(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

}  // namespace

TEST(StatusJson, ReadsTheTileOfACompleteDocument)
{
    QString error;
    // The test prints `error` only when nothing comes back.
    const std::optional<TileValues> v = ParseStatusJson(Bytes(Document()), error);
    ASSERT_TRUE(v) << error.toStdString();
    EXPECT_EQ(v->name, "incubator-3");
    EXPECT_EQ(v->state, TileState::Acknowledged);
    EXPECT_EQ(v->temperature, 37.12);
    EXPECT_EQ(v->setpoint, 37.0);
    // The failed minute stays in its place as an empty value, between the two minutes that read.
    const std::vector<std::optional<double>> minutes{37.05, std::nullopt, 37.12};
    EXPECT_EQ(v->minutes, minutes);
}

TEST(StatusJson, ReadsEveryStateAndANullReadingOrSetpoint)
{
    // The five state texts a recorder sends, each mapped to its own tile state.
    const std::pair<const char*, TileState> states[] = {{"normal", TileState::Normal},
                                                        {"alarm", TileState::Alarm},
                                                        {"acknowledged", TileState::Acknowledged},
                                                        {"no-reading", TileState::NoReading},
                                                        {"port-failed", TileState::PortFailed}};
    for (const auto& [text, state] : states) {
        QJsonObject d = Document();
        // Only the state differs from the complete document.
        d["state"] = text;
        QString error;
        const std::optional<TileValues> v = ParseStatusJson(Bytes(d), error);
        ASSERT_TRUE(v) << text << ": " << error.toStdString();
        EXPECT_EQ(v->state, state) << text;
    }
    // A null reading and no minutes are accepted: a recorder that has not read yet still gets a
    // tile, without temperature, setpoint or sparkline.
    QJsonObject d = Document();
    d["reading"] = QJsonValue();
    d["minutes"] = QJsonArray();
    QString error;
    std::optional<TileValues> v = ParseStatusJson(Bytes(d), error);
    ASSERT_TRUE(v) << error.toStdString();
    EXPECT_FALSE(v->temperature);
    EXPECT_FALSE(v->setpoint);
    EXPECT_TRUE(v->minutes.empty());

    // A reading without a time and with a null setpoint is accepted, while the cases below refuse
    // a null temperature.
    d = Document();
    d["reading"] = QJsonObject{{"temperature", 20.5}, {"setpoint", QJsonValue()}};
    // `error` is reused here, since only success is checked.
    v = ParseStatusJson(Bytes(d), error);
    ASSERT_TRUE(v) << error.toStdString();
    EXPECT_EQ(v->temperature, 20.5);
    EXPECT_FALSE(v->setpoint);
}

TEST(StatusJson, RefusesHostileDocumentsWithAReason)
{
    // QJsonValue::Undefined removes the key; any other value replaces it in the complete document.
    const auto with = [](const char* key, const QJsonValue& value) {
        QJsonObject d = Document();
        if (value.isUndefined())
            d.remove(key);
        else
            d[key] = value;
        return Bytes(d);
    };
    // One minute more than the 120 allowed.
    QJsonArray tooManyMinutes;
    for (int i = 0; i < 121; ++i)
        tooManyMinutes.append(QJsonObject{{"temperature", 37.0}});
    // Each {"temperature":37} takes about 19 bytes with its comma, so 20,000 of them make some
    // 380,000 bytes, past 256 KiB (262,144). The expected reason shows that size is refused before
    // the count of minutes is looked at.
    QJsonArray hugeMinutes;
    for (int i = 0; i < 20000; ++i)
        hugeMinutes.append(QJsonObject{{"temperature", 37.0}});
    struct Case {
        const char* what;
        QByteArray body;
        const char* reason;  // a part of the error said
    };
    // Each case makes the document wrong in one way. The failed-sample marker -1000 is refused as
    // a temperature, while a number too large for a double, or nesting 100,000 deep, fails as not
    // JSON.
    const Case cases[] = {
        {"empty body", "", "not JSON"},
        {"not JSON", "<html>It works!</html>", "not JSON"},
        {"cut short", Bytes(Document()).left(100), "not JSON"},
        {"an array", "[1,2,3]", "not a JSON object"},
        {"a bare string", "\"normal\"", "not JSON"},
        {"no format", with("format", QJsonValue::Undefined), "no \"format\""},
        {"format 2", with("format", 2), "format is not 1"},
        {"format as text", with("format", "1"), "format is not 1"},
        {"no name", with("name", QJsonValue::Undefined), "no \"name\""},
        {"name a number", with("name", 3), "name is not a text"},
        {"name blank", with("name", "   "), "name is not a text"},
        {"name of 10,000 characters", with("name", QString(10000, 'x')), "longer than 200"},
        {"no state", with("state", QJsonValue::Undefined), "no \"state\""},
        {"unknown state", with("state", "on-fire"), "state is not one of"},
        {"state a boolean", with("state", true), "state is not one of"},
        {"no reading", with("reading", QJsonValue::Undefined), "no \"reading\""},
        {"reading a number", with("reading", 37.1), "reading is not an object"},
        {"temperature as text", with("reading", QJsonObject{{"temperature", "37.1"}, {"setpoint", 37.0}}),
         "temperature is not a number"},
        {"temperature missing", with("reading", QJsonObject{{"setpoint", 37.0}}), "no \"temperature\""},
        {"temperature null", with("reading", QJsonObject{{"temperature", QJsonValue()}, {"setpoint", 37.0}}),
         "temperature is not a number"},
        {"setpoint an object", with("reading", QJsonObject{{"temperature", 37.0}, {"setpoint", QJsonObject()}}),
         "setpoint is neither"},
        {"the failed-sample marker as a temperature",
         with("reading", QJsonObject{{"temperature", -1000.0}, {"setpoint", 37.0}}), "is not a temperature"},
        {"a number beyond a double", R"({"format":1,"name":"a","state":"normal","minutes":[],)"
                                          R"("reading":{"temperature":1e999,"setpoint":null}})",
         "not JSON"},
        {"no minutes", with("minutes", QJsonValue::Undefined), "no \"minutes\""},
        {"minutes an object", with("minutes", QJsonObject()), "minutes is not an array"},
        {"121 minutes", with("minutes", tooManyMinutes), "more than 120"},
        {"a minute a number", with("minutes", QJsonArray{37.0}), "minute 0 is not an object"},
        {"a minute's temperature as text", with("minutes", QJsonArray{QJsonObject{{"temperature", "x"}}}),
         "minute 0's temperature"},
        {"a body beyond 256 KiB", with("minutes", hugeMinutes), "larger than 256 KiB"},
        {"deep nesting", QByteArray(100000, '['), "not JSON"},
    };
    for (const Case& c : cases) {
        // A fresh `error` for each case, so a reason left from an earlier case cannot pass the
        // check.
        QString error;
        // Refused means nothing comes back at all, rather than a tile filled in part.
        EXPECT_FALSE(ParseStatusJson(c.body, error)) << c.what;
        EXPECT_TRUE(error.contains(c.reason)) << c.what << ": " << error.toStdString();
    }
}
