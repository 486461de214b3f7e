// The lab reads what a recorder writes: the status document of an engine in
// each state, written by the recorder's own writer, read back into a tile
// with the same values.
#include "StatusJsonReader.h"
#include "StatusJsonWriter.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>

namespace {

// 2026-12-16 09:00:30 in Berlin, and minutes from it.
Instant At(int minute)
{
    // The UTC time 08:00:30 is 09:00:30 in Berlin in December, and 3600, one hour in seconds, is
    // the gap between the two.
    const qint64 utc = QDateTime(QDate(2026, 12, 16), QTime(8, 0, 30), QTimeZone::utc()).toMSecsSinceEpoch();
    // Each minute moves the instant by 60 000 ms, so At(-2) is 120 000 ms before At(0); the qint64
    // factor keeps the product out of int.
    return {utc + minute * qint64{60'000}, 3600};
}

// A recorder on an open port, logging, with a fresh reading and three
// minutes, no alarm.
EngineStatus Running()
{
    EngineStatus s;
    s.version = "2.0.0";
    // The quotes and the non-ASCII ü make the writer escape and the reader unescape the name,
    // which is then compared exactly.
    s.name = QString::fromUtf8("Brutschrank 3 \"Süd\"");
    s.now = At(0);
    s.portName = "ttyUSB0";
    s.portOpen = true;
    s.loggingOn = true;
    s.logName = "/var/lib/harvix/incubator-3.hvx";
    s.reading = StatusReading{At(0), 37.12, 37.0};
    s.lineSilent = false;
    // One entry per alarm kind, none raised; the cases below overwrite alarms[0] and alarms[1] in
    // place, so the list needs at least two kinds.
    for (AlarmKind kind : kAlarmKinds)
        s.alarms.push_back({kind, false, false, {}, {}, {}, {}});
    // The last minute carries the same values as the current reading.
    s.minutes = {{At(-2), 37.05, 37.0}, {At(-1), 36.98, 37.0}, {At(0), 37.12, 37.0}};
    return s;
}

TEST(StatusJsonRoundTrip, TheLabReadsWhatTheRecorderWrites)
{
    struct Case {
        const char* what;
        std::function<void(EngineStatus&)> change;
        TileState state;
    } cases[] = {
        {"all well", [](EngineStatus&) {}, TileState::Normal},
        {"a deviation raised",
         [](EngineStatus& s) { s.alarms[0] = {AlarmKind::Deviation, true, false, At(-10), {}, {}, {}}; },
         TileState::Alarm},
        {"a deviation acknowledged, with who and why",
         [](EngineStatus& s) {
             // The newline in the reason has to survive the JSON escaping for the document to
             // parse at all.
             s.alarms[0] = {AlarmKind::Deviation, true, true, At(-10), At(-3), "ana", "door open\nfor loading"};
         },
         TileState::Acknowledged},
        {"one alarm acknowledged, another not",
         [](EngineStatus& s) {
             // The expected state is Alarm: a raised alarm that nobody acknowledged outweighs one
             // that was acknowledged.
             s.alarms[0] = {AlarmKind::Deviation, true, true, At(-10), At(-3), "ana", {}};
             s.alarms[1] = {AlarmKind::Communication, true, false, At(-1), {}, {}, {}};
         },
         TileState::Alarm},
        {"no reading yet after the opening",
         [](EngineStatus& s) {
             // With no reading the tile must carry neither a temperature nor a setpoint, as the
             // checks below expect.
             s.reading.reset();
             s.lineSilent = true;
             s.minutes.clear();
         },
         TileState::NoReading},
        {"the line silent with an old reading", [](EngineStatus& s) { s.lineSilent = true; }, TileState::NoReading},
        {"failed minutes: no temperature, or no setpoint",
         [](EngineStatus& s) {
             // Minute 0 loses both values and minute 1 only its setpoint; the tile keeps
             // temperatures alone, so minute 0 must come back empty and minute 1 with its value.
             s.minutes[0].temperature.reset();
             s.minutes[0].setpoint.reset();
             s.minutes[1].setpoint.reset();
         },
         TileState::Normal},
        {"a reading without a setpoint", [](EngineStatus& s) { s.reading->setpoint.reset(); }, TileState::Normal},
        {"the port closed, an alarm raised before",
         [](EngineStatus& s) {
             // A closed port gives PortFailed even though an alarm is raised.
             s.portOpen = false;
             s.alarms[1] = {AlarmKind::Communication, true, false, At(-1), {}, {}, {}};
         },
         TileState::PortFailed},
        {"two full hours of minutes",
         [](EngineStatus& s) {
             s.minutes.clear();
             // 120 minutes, m from -119 to 0, with temperatures rising from 36.5 to 37.69 by 0.01
             // a minute, so no two entries are alike and a shifted list shows.
             for (int m = -119; m <= 0; ++m)
                 s.minutes.push_back({At(m), 36.5 + (m + 119) / 100.0, 37.0});
         },
         TileState::Normal},
    };
    for (const Case& c : cases) {
        EngineStatus s = Running();
        c.change(s);
        // As the engine sets it when it takes its snapshot.
        s.state = OverallState(s);
        const QByteArray document = StatusJson(s);
        QString error;
        // On failure the reader returns no value and leaves its reason in error, which the
        // assertion prints together with the document.
        const std::optional<TileValues> tile = ParseStatusJson(document, error);
        ASSERT_TRUE(tile) << c.what << ": " << error.toStdString() << "\n" << document.toStdString();
        EXPECT_EQ(tile->name, s.name) << c.what;
        EXPECT_EQ(tile->state, c.state) << c.what;
        EXPECT_EQ(tile->temperature, s.reading ? std::optional(s.reading->temperature) : std::nullopt) << c.what;
        EXPECT_EQ(tile->setpoint, s.reading ? s.reading->setpoint : std::nullopt) << c.what;
        // ASSERT ends this case before the loop below could index past the shorter list.
        ASSERT_EQ(tile->minutes.size(), s.minutes.size()) << c.what;
        for (size_t i = 0; i < s.minutes.size(); ++i)
            EXPECT_EQ(tile->minutes[i], s.minutes[i].temperature) << c.what << ", minute " << i;
    }
}

}  // namespace
