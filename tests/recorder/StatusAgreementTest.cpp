// Every reader of an incubator's status says the same of it: /metrics,
// status.json, harvix-ctl status through the control socket's answer, and
// the lab's tiles read from status.json and from Prometheus, after each
// history of one alarm (raised, acknowledged, cleared, in each order) driven
// through the engine's own steps.
#include "Acquisition.h"
#include "ControlProtocol.h"
#include "EngineStatus.h"
#include "Exposition.h"
#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "PrometheusAnswer.h"
#include "StatusAnswer.h"
#include "StatusJsonReader.h"
#include "StatusJsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>

namespace {

const QString kName = "incubator-3";

// An engine on a fake line and clock, with alarms that need no waiting: a
// deviation raised at its first reading, the communication alarm after a
// minute without one.
struct Rig {
    FakeClock clock{EncodeDateTime(2026, 12, 16, 10, 0, 0)};
    std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
    Acquisition engine{clock, FakePortFactory(line)};
    AcquisitionView view;

    Rig()
    {
        AlarmSettings settings;
        settings.delayMinutes = 0;
        settings.communicationMinutes = 1;
        engine.SetAlarmSettings(settings);
        EXPECT_TRUE(engine.OpenPort("ttyUSB0", view).Opened);
        Line("T37.00S37.00");
    }

    // A line arrives and both timers run, as the front ends run them; a
    // port the watchdog gave up on is reopened first.
    void Line(const char* text)
    {
        clock.AdvanceMs(600);
        if (engine.ReceiverTick(view))
            engine.OpenPort("ttyUSB0", view, Acquisition::OpenedBy::Watchdog);
        line->Send(QByteArray(text) + "\r\n");
        clock.AdvanceMs(600);
        engine.ReceiverTick(view);
        engine.SamplerTick(view);
    }

    // 'R': the kind's condition begins (and its alarm is raised); 'C': the
    // condition goes; 'A': someone acknowledges.
    void Step(AlarmKind kind, char step)
    {
        if (step == 'A') {
            engine.AcknowledgeAlarms(view, {"alice", "door open"});
            return;
        }
        const bool begins = step == 'R';
        switch (kind) {
        case AlarmKind::Deviation:
            Line(begins ? "T34.00S37.00" : "T37.00S37.00");
            break;
        case AlarmKind::Communication:
            if (begins) {
                clock.AdvanceSeconds(61);
                engine.SamplerTick(view);
            } else {
                Line("T37.00S37.00");
            }
            break;
        case AlarmKind::Clock:
            // Set back, so that the last reading stays fresh on the wall
            // clock; a jump holds until the next sampler step.
            if (begins)
                clock.SetWallClock(clock.Now() - 10.0 / 1440);
            clock.AdvanceSeconds(1);
            engine.SamplerTick(view);
            break;
        }
    }
};

struct Said {
    bool active = false, acknowledged = false;
    bool operator==(const Said&) const = default;
};

void PrintTo(const Said& s, std::ostream* os) { *os << "active " << s.active << ", acknowledged " << s.acknowledged; }

// The samples of an exposition text by name and labels, as Prometheus stores them.
struct Sample {
    QString name;
    std::map<QString, QString> labels;
    QString value;
};

std::vector<Sample> Samples(const QByteArray& exposition)
{
    static const QRegularExpression sampleLine(R"(^(\w+)\{(.*)\} (\S+)$)");
    static const QRegularExpression label(R"re((\w+)="((?:[^"\\]|\\.)*)")re");
    std::vector<Sample> samples;
    for (const QByteArray& raw : exposition.split('\n')) {
        const QString text = QString::fromUtf8(raw);
        if (text.isEmpty() || text.startsWith('#'))
            continue;
        const QRegularExpressionMatch m = sampleLine.match(text);
        EXPECT_TRUE(m.hasMatch()) << text.toStdString();
        Sample s{m.captured(1), {}, m.captured(3)};
        for (const QRegularExpressionMatch& l : label.globalMatch(m.captured(2)))
            s.labels[l.captured(1)] = l.captured(2);
        samples.push_back(s);
    }
    return samples;
}

QString ValueOf(const std::vector<Sample>& samples, const QString& name, const QString& labelName = {},
                const QString& labelValue = {})
{
    for (const Sample& s : samples)
        if (s.name == name && (labelName.isEmpty() || (s.labels.count(labelName) && s.labels.at(labelName) == labelValue)))
            return s.value;
    return {};
}

// An instant query's answer from a Prometheus that scraped `exposition` at
// `at`, leaving out the families named in `without`.
QByteArray PrometheusAnswerOf(const QByteArray& exposition, double at, const QStringList& without = {})
{
    QJsonArray result;
    for (const Sample& s : Samples(exposition)) {
        if (without.contains(s.name))
            continue;
        QJsonObject metric{{"__name__", s.name}, {"instance", "127.0.0.1:9466"}, {"job", "harvix"}};
        for (const auto& [k, v] : s.labels)
            metric.insert(k, v);
        result.append(QJsonObject{{"metric", metric}, {"value", QJsonArray{at, s.value}}});
    }
    const QJsonObject answer{{"status", "success"},
                             {"data", QJsonObject{{"resultType", "vector"}, {"result", result}}}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// What each reader says of the engine now: one alarm's flags and the state.
struct Readings {
    std::map<std::string, Said> alarm;
    std::map<std::string, QString> state;
};

Readings ReadEverything(Rig& rig, AlarmKind kind)
{
    Readings r;
    const QString kindName = AlarmKindName(kind);

    const QByteArray exposition = ExpositionText(kName, rig.engine.Snapshot());
    const std::vector<Sample> samples = Samples(exposition);
    r.alarm["/metrics"] = {ValueOf(samples, "harvix_alarm_active", "kind", kindName) == "1",
                           ValueOf(samples, "harvix_alarm_acknowledged", "kind", kindName) == "1"};
    for (const EngineState state : kEngineStates)
        if (ValueOf(samples, "harvix_state", "state", EngineStateName(state)) == "1")
            r.state["/metrics"] += EngineStateName(state);

    EngineStatus status = StatusOf(&rig.engine, rig.clock);
    status.name = kName;
    const QByteArray json = StatusJson(status);
    const QJsonObject document = QJsonDocument::fromJson(json).object();
    for (const QJsonValue a : document["alarms"].toArray())
        if (a["kind"].toString() == kindName)
            r.alarm["status.json"] = {a["active"].toBool(), a["acknowledged"].toBool()};
    r.state["status.json"] = document["state"].toString();

    const ControlAnswer control = ReadControlAnswer(
        WriteStatusAnswer(RecorderStatusOf(rig.engine.Snapshot(), kName, "ttyUSB0")), ControlRequest::Command::Status);
    EXPECT_TRUE(control.status) << control.error.toStdString();
    if (control.status) {
        for (const RecorderStatus::AlarmState& a : control.status->alarms)
            if (a.kind == kindName)
                r.alarm["harvix-ctl status"] = {a.active, a.acknowledged};
        r.state["harvix-ctl status"] = control.status->state;
    }

    const auto tileState = [](TileState t) {
        for (const EngineState state : kEngineStates)
            if (TileStateOf(state) == t)
                return EngineStateName(state);
        return QString("not a recorder's state");
    };
    QString error;
    const std::optional<TileValues> fromJson = ParseStatusJson(json, error);
    EXPECT_TRUE(fromJson) << error.toStdString();
    r.state["lab over status.json"] = fromJson ? tileState(fromJson->state) : error;

    const double at = static_cast<double>(status.now.utcMs) / 1000.0;
    for (const auto& [what, without] : {std::pair{"lab over Prometheus", QStringList{}},
                                        std::pair{"lab over Prometheus, without harvix_state", QStringList{"harvix_state"}}}) {
        const auto tiles = ReadTilesAnswer(PrometheusAnswerOf(exposition, at, without), error);
        EXPECT_TRUE(tiles && tiles->contains(kName)) << error.toStdString();
        r.state[what] = tiles && tiles->contains(kName) ? tileState(tiles->value(kName).values.state) : error;
    }
    return r;
}

}  // namespace

TEST(StatusAgreement, EveryReaderSaysTheSameAfterEachAlarmHistory)
{
    struct Case {
        const char* history;
        Said said;
    };
    // An acknowledgement answers one raising: after the alarm clears it is
    // gone, and a new raising waits for its own.
    const Case cases[] = {
        {"", {false, false}},      {"R", {true, false}},      {"RA", {true, true}},      {"RC", {true, false}},
        {"RAC", {false, false}},   {"RCA", {false, false}},   {"ARC", {true, false}},    {"ACR", {true, false}},
        {"CAR", {true, false}},    {"CRA", {true, true}},     {"RACR", {true, false}},   {"RCAR", {true, false}},
        {"RACRA", {true, true}},   {"RACRC", {true, false}},
    };
    for (const AlarmKind kind : kAlarmKinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(AlarmKindName(kind).toStdString() + " alarm, history \"" + c.history + "\"");
            Rig rig;
            for (const char* step = c.history; *step; ++step)
                rig.Step(kind, *step);
            const Readings r = ReadEverything(rig, kind);

            ASSERT_EQ(r.alarm.size(), 3u);
            for (const auto& [reader, said] : r.alarm)
                EXPECT_EQ(said, c.said) << reader;
            // The other kinds stay quiet, so the state is this alarm's.
            const QString state = c.said.active ? (c.said.acknowledged ? "acknowledged" : "alarm") : "normal";
            ASSERT_EQ(r.state.size(), 6u);
            for (const auto& [reader, said] : r.state)
                EXPECT_EQ(said, state) << reader;
        }
    }
}

// Whether the system keeps the clock synchronized is said alike by all three
// documents, and whatever the state then is, every reader says it.
TEST(StatusAgreement, TheClocksSynchronizationAndTheStateItLeaves)
{
    class Unsynchronized final : public ClockSyncSource {
    public:
        std::optional<bool> Synchronized() override { return false; }
    };
    Rig rig;
    rig.engine.SetClockSync(std::make_unique<Unsynchronized>());
    // The system is asked when a minute has been sampled; lines keep coming.
    for (int i = 0; i < 3; ++i) {
        rig.clock.AdvanceSeconds(25);
        rig.Line("T37.00S37.00");
    }
    ASSERT_FALSE(rig.engine.Snapshot().clockSynchronized);

    EXPECT_TRUE(ExpositionText(kName, rig.engine.Snapshot())
                    .contains("harvix_clock_synchronized{incubator=\"incubator-3\"} 0\n"));
    const QJsonObject document = QJsonDocument::fromJson(StatusJson(StatusOf(&rig.engine, rig.clock))).object();
    EXPECT_EQ(document["clockSynchronized"], false);
    const RecorderStatus control = RecorderStatusOf(rig.engine.Snapshot(), kName, "ttyUSB0");
    EXPECT_EQ(control.clockSynchronized, false);

    const Readings r = ReadEverything(rig, AlarmKind::Clock);
    for (const auto& [reader, said] : r.state)
        EXPECT_EQ(said, r.state.at("status.json")) << reader;
}
