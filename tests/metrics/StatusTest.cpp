// status.json, the status page and its trend as functions of plain status
// values, and those values as read off an engine driven through its port.
#include "EngineStatus.h"
#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "IsoTime.h"
#include "StatusJsonWriter.h"
#include "StatusPage.h"
#include "TrendSvg.h"

#include "Acquisition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// 2026-12-16 10:00:00 +01:00.
constexpr qint64 kTenOClockUtcMs = 1797411600000;
// The second field is the UTC offset in seconds, which is why times print as +01:00. For example,
// At(-12) is 09:48:00+01:00.
Instant At(int minutesPastTen) { return {kTenOClockUtcMs + minutesPastTen * qint64{60000}, 3600}; }

// since is set only for an active alarm, at 09:48. The acknowledgement fields are set only for an
// acknowledged one, at 09:57, by alice, with its reason. Otherwise they stay empty, and the JSON
// writes them as null.
StatusAlarm AlarmOf(AlarmKind kind, bool active, bool acknowledged)
{
    StatusAlarm a;
    a.kind = kind;
    a.active = active;
    a.acknowledged = acknowledged;
    if (active)
        a.since = At(-12);
    if (acknowledged) {
        a.acknowledgedAt = At(-3);
        a.by = "alice";
        a.reason = "door open";
    }
    return a;
}

// An incubator at work: port open, logging, a fresh reading, alarms quiet.
EngineStatus Working()
{
    EngineStatus s;
    s.version = "2.0.0";
    s.name = "incubator-3";
    s.now = At(0);
    s.portName = "ttyUSB0";
    s.portOpen = true;
    s.loggingOn = true;
    s.logName = "/var/lib/harvix/incubator-3.hvx";
    s.reading = StatusReading{At(0), 37.12, 37.0};
    s.lineSilent = false;
    s.alarms = {AlarmOf(AlarmKind::Deviation, false, false), AlarmOf(AlarmKind::Communication, false, false)};
    // The middle minute has a failed temperature and the last one has no setpoint. This gives the
    // JSON and trend tests a null in each field.
    s.minutes = {{At(-2), 37.1, 37.0}, {At(-1), std::nullopt, 37.0}, {At(0), 37.12, std::nullopt}};
    return s;
}

// The state as a snapshot's taking sets it, after a case changed the rest.
EngineStatus Settled(EngineStatus s)
{
    // The state is a stored field that the writers read, not work out. A case that changes the
    // port, alarms, reading or line afterwards must recompute it here, or the page and JSON would
    // show the state the struct held before.
    s.state = OverallState(s);
    return s;
}

QJsonObject JsonOf(const EngineStatus& s)
{
    QJsonParseError error;
    // A parse error fails the test. The empty object it then returns makes every field check below
    // fail too.
    const QJsonDocument d = QJsonDocument::fromJson(StatusJson(Settled(s)), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return d.object();
}

QString PageOf(const EngineStatus& s) { return QString::fromUtf8(StatusPage(Settled(s))); }

}  // namespace

// Which word wins when several conditions hold at once.
TEST(StatusState, ThePortThenUnacknowledgedThenAcknowledgedThenNoReading)
{
    struct Case {
        const char* what;
        bool portOpen;
        bool deviationActive, deviationAcknowledged, communicationActive, communicationAcknowledged;
        bool reading, silent;
        const char* state;
    };
    // The order tested: a closed port first, then any active unacknowledged alarm, then alarms all
    // acknowledged, then no reading or a silent line, else normal. For example, "one acknowledged,
    // another not" has a silent line too, yet it reads alarm, because one alarm is still
    // unacknowledged.
    const Case cases[] = {
        {"all well", true, false, false, false, false, true, false, "normal"},
        {"port not open beats an alarm", false, true, false, false, false, true, false, "port-failed"},
        {"port not open, nothing else", false, false, false, false, false, true, false, "port-failed"},
        {"one alarm unacknowledged", true, true, false, false, false, true, false, "alarm"},
        {"one acknowledged, another not", true, true, true, true, false, true, true, "alarm"},
        {"all active ones acknowledged", true, true, true, true, true, true, false, "acknowledged"},
        {"acknowledged beats a silent line", true, false, false, true, true, true, true, "acknowledged"},
        {"no reading yet", true, false, false, false, false, false, false, "no-reading"},
        {"a reading, but the line silent", true, false, false, false, false, true, true, "no-reading"},
    };
    for (const Case& c : cases) {
        EngineStatus s = Working();
        s.portOpen = c.portOpen;
        s.alarms = {AlarmOf(AlarmKind::Deviation, c.deviationActive, c.deviationAcknowledged),
                    AlarmOf(AlarmKind::Communication, c.communicationActive, c.communicationAcknowledged)};
        if (!c.reading)
            s.reading.reset();
        s.lineSilent = c.silent;
        // OverallState, the JSON state and the page's body class must agree. JsonOf and PageOf
        // each recompute the state through Settled.
        EXPECT_EQ(EngineStateName(OverallState(s)), c.state) << c.what;
        EXPECT_EQ(JsonOf(s)["state"].toString(), c.state) << c.what;
        EXPECT_TRUE(PageOf(s).contains(QString("<body class=\"%1\">").arg(c.state))) << c.what;
    }
}

TEST(StatusJson, EveryFieldOfAWorkingIncubator)
{
    EngineStatus s = Working();
    // One alarm acknowledged and one not, so both shapes of an alarm object are checked.
    s.alarms[0] = AlarmOf(AlarmKind::Deviation, true, true);
    s.alarms[1] = AlarmOf(AlarmKind::Communication, true, false);
    const QJsonObject j = JsonOf(s);

    EXPECT_EQ(j["format"].toInt(), 1);
    EXPECT_EQ(j["version"].toString(), "2.0.0");
    EXPECT_EQ(j["name"].toString(), "incubator-3");
    EXPECT_EQ(j["time"].toString(), "2026-12-16T10:00:00+01:00");
    EXPECT_EQ(j["port"].toObject(), (QJsonObject{{"name", "ttyUSB0"}, {"open", true}}));
    EXPECT_EQ(j["logging"].toObject(), (QJsonObject{{"on", true}, {"log", "/var/lib/harvix/incubator-3.hvx"}}));
    EXPECT_EQ(j["reading"].toObject(), (QJsonObject{{"time", "2026-12-16T10:00:00+01:00"},
                                                    {"temperature", 37.12},
                                                    {"setpoint", 37.0}}));

    const QJsonArray alarms = j["alarms"].toArray();
    ASSERT_EQ(alarms.size(), 2);
    EXPECT_EQ(alarms[0].toObject(), (QJsonObject{{"kind", "deviation"},
                                                 {"active", true},
                                                 {"acknowledged", true},
                                                 {"since", "2026-12-16T09:48:00+01:00"},
                                                 {"acknowledgedAt", "2026-12-16T09:57:00+01:00"},
                                                 {"by", "alice"},
                                                 {"reason", "door open"}}));
    // An unacknowledged alarm keeps its acknowledgement keys, set to null. QJsonObject equality
    // needs the same keys, so a missing key would fail this check.
    EXPECT_EQ(alarms[1].toObject(), (QJsonObject{{"kind", "communication"},
                                                 {"active", true},
                                                 {"acknowledged", false},
                                                 {"since", "2026-12-16T09:48:00+01:00"},
                                                 {"acknowledgedAt", QJsonValue::Null},
                                                 {"by", QJsonValue::Null},
                                                 {"reason", QJsonValue::Null}}));

    const QJsonArray minutes = j["minutes"].toArray();
    ASSERT_EQ(minutes.size(), 3);
    EXPECT_EQ(minutes[0].toObject(),
              (QJsonObject{{"time", "2026-12-16T09:58:00+01:00"}, {"temperature", 37.1}, {"setpoint", 37.0}}));
    // A failed sample is null, the other value of the minute stays.
    EXPECT_EQ(minutes[1].toObject(),
              (QJsonObject{{"time", "2026-12-16T09:59:00+01:00"}, {"temperature", QJsonValue::Null}, {"setpoint", 37.0}}));
    EXPECT_EQ(minutes[2].toObject(),
              (QJsonObject{{"time", "2026-12-16T10:00:00+01:00"}, {"temperature", 37.12}, {"setpoint", QJsonValue::Null}}));
}

// An unsynchronized clock is a notice beside the state, never a state.
TEST(StatusJson, TheClockIsANoticeNotAState)
{
    // Both settings leave the state normal. Only the page's notice paragraph follows the flag.
    for (const bool synchronized : {true, false}) {
        EngineStatus s = Working();
        s.clockSynchronized = synchronized;
        const QJsonObject j = JsonOf(s);
        EXPECT_EQ(j["clockSynchronized"], synchronized);
        EXPECT_EQ(j["state"].toString(), "normal");
        const QString page = PageOf(s);
        EXPECT_EQ(page.contains("<p id=\"clock\" class=\"notice\">"), !synchronized);
        EXPECT_TRUE(page.contains("<body class=\"normal\">"));
    }
}

TEST(StatusJson, NothingYet)
{
    const FakeClock clock;
    // With no engine the port is not open, so the state is port-failed. There is still one alarm
    // per kind, all inactive, listed in kind order, with the communication alarm second.
    EngineStatus s = StatusOf(nullptr, clock);  // the window before its interface window exists
    s.name = "lab-pc";
    const QJsonObject j = JsonOf(s);
    EXPECT_EQ(j["state"].toString(), "port-failed");
    EXPECT_TRUE(j["reading"].isNull());
    EXPECT_EQ(j["port"].toObject(), (QJsonObject{{"name", ""}, {"open", false}}));
    EXPECT_EQ(j["logging"].toObject(), (QJsonObject{{"on", false}, {"log", ""}}));
    ASSERT_EQ(j["alarms"].toArray().size(), qsizetype(kAlarmKindCount));
    EXPECT_EQ(j["alarms"][1]["kind"].toString(), "communication");
    EXPECT_EQ(j["alarms"][1]["active"], false);
    EXPECT_TRUE(j["alarms"][1]["since"].isNull());
    EXPECT_TRUE(j["minutes"].isArray() && j["minutes"].toArray().isEmpty());
    EXPECT_TRUE(PageOf(s).contains("No minute sampled yet"));
}

// Readings JSON cannot carry are null, and the page shows a dash; the rest
// are numbers as they read.
TEST(StatusJson, OddReadings)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        QJsonValue json;
        const char* shown;
    };
    // JSON has no NaN or infinity, so these become null, and the page shows a dash. Finite values
    // are shown with two decimals and no exponent: 1e6 is 1000000.00, and 0.005 rounds to 0.01.
    const Case cases[] = {
        {nan, QJsonValue::Null, "–"},      {inf, QJsonValue::Null, "–"},       {-inf, QJsonValue::Null, "–"},
        {-12.5, -12.5, "-12.50"},          {1e6, 1e6, "1000000.00"},           {0.005, 0.005, "0.01"},
    };
    for (const Case& c : cases) {
        EngineStatus s = Working();
        s.reading->temperature = c.value;
        // The temperature and the setpoint of the minute both take the odd value, so each JSON
        // field is checked.
        s.minutes = {{At(0), c.value, c.value}};
        const QJsonObject j = JsonOf(s);
        EXPECT_EQ(j["reading"]["temperature"], c.json) << c.value;
        EXPECT_EQ(j["minutes"][0]["temperature"], c.json) << c.value;
        EXPECT_EQ(j["minutes"][0]["setpoint"], c.json) << c.value;
        // The page's temperature span shows the latest reading, not the minute.
        EXPECT_TRUE(PageOf(s).contains(QString("<span id=\"temperature\">%1</span>").arg(c.shown))) << c.value;
    }
}

// Every text from outside goes through JSON's own escaping and comes back
// the same, and shows on the page as text, never as markup.
TEST(StatusEscaping, NamesReasonsPortsAndLogs)
{
    // Markup, quotes, text that is already escaped, a quote that would break out of an attribute,
    // QString::arg markers that must stay literal, control characters, non-ASCII text, and a
    // closing style tag.
    const QString texts[] = {
        "<script>alert(1)</script>",
        "\"quotes\" and 'apostrophes'",
        "&amp; &lt;",
        "\" onmouseover=\"alert(1)",
        "%1 %2 %3",  // a format of QString::arg
        "line\nbreak\ttab\x01",
        "Brutschrank 3 (37 °C) – Zoë",
        "</style><svg onload=alert(1)>",
    };
    for (const QString& text : texts) {
        EngineStatus s = Working();
        s.name = text;
        s.portName = text;
        s.logName = text;
        s.alarms[0] = AlarmOf(AlarmKind::Deviation, true, true);
        s.alarms[0].by = text;
        s.alarms[0].reason = text;
        s.version = text;

        const QJsonObject j = JsonOf(s);
        EXPECT_EQ(j["name"].toString(), text);
        EXPECT_EQ(j["port"]["name"].toString(), text);
        EXPECT_EQ(j["logging"]["log"].toString(), text);
        EXPECT_EQ(j["alarms"][0]["by"].toString(), text);
        EXPECT_EQ(j["alarms"][0]["reason"].toString(), text);
        EXPECT_EQ(j["version"].toString(), text);

        const QString page = PageOf(s);
        // HtmlEscaped is the expected form. Each place the text appears on the page must hold
        // exactly that.
        const QString shown = HtmlEscaped(text);
        EXPECT_TRUE(page.contains("<h1 id=\"name\">" + shown + "</h1>")) << text.toStdString();
        EXPECT_TRUE(page.contains("<title>" + shown + ": ")) << text.toStdString();
        EXPECT_TRUE(page.contains("<span id=\"port\">" + shown + "</span>")) << text.toStdString();
        EXPECT_TRUE(page.contains("<span id=\"log\">" + shown + "</span>")) << text.toStdString();
        EXPECT_TRUE(page.contains("<span class=\"by\">" + shown + "</span>")) << text.toStdString();
        EXPECT_TRUE(page.contains("<span class=\"reason\">" + shown + "</span>")) << text.toStdString();
        // None of the markup arrived as markup, and no quote closes an attribute.
        for (const char* raw : {"<script", "<svg onload", "\"quotes\"", "'apostrophes'", "\" onmouseover"})
            EXPECT_FALSE(page.contains(raw)) << raw << " in the page of " << text.toStdString();
        // A second </style> would mean some text closed the page's style element.
        EXPECT_EQ(page.count("</style>"), 1) << text.toStdString();  // the page's own
    }
}

TEST(StatusPage, SelfContainedAndRefreshing)
{
    EngineStatus s = Working();
    s.alarms[0] = AlarmOf(AlarmKind::Deviation, true, true);
    const QString page = PageOf(s);
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(page.contains("<meta name=\"viewport\""));
    // The page reloads itself every 10 seconds.
    EXPECT_TRUE(page.contains("<meta http-equiv=\"refresh\" content=\"10\">"));
    // Nothing is fetched from elsewhere: no links, scripts, images, fonts or imports.
    for (const char* outside : {"src=", "href=", "<link", "<script", "url(", "@import", "@font-face"})
        EXPECT_FALSE(page.contains(outside)) << outside;
    EXPECT_TRUE(page.contains("<span id=\"temperature\">37.12</span>"));
    EXPECT_TRUE(page.contains("<span id=\"setpoint\">37.00</span>"));
    // The machine-readable time keeps its offset, while the shown time is local without one.
    EXPECT_TRUE(page.contains("<time datetime=\"2026-12-16T09:48:00+01:00\">2026-12-16 09:48:00</time>"));
    EXPECT_TRUE(page.contains("data-kind=\"deviation\""));
    // Only active alarms are listed. Working's communication alarm is inactive.
    EXPECT_FALSE(page.contains("data-kind=\"communication\""));  // not active: not listed
}

// Each line of the trend: a failed minute, or a minute missing, starts a new
// one; a lone value is a dot.
TEST(TrendSvg, AGapBreaksTheLine)
{
    struct Case {
        const char* what;
        std::vector<std::optional<double>> temperatures;  // nullopt: a failed minute
        std::vector<int> minuteOffsets;                   // the minutes' times
        int lines;
    };
    const std::optional<double> failed;
    // Failed minutes at the ends break nothing, since no values lie beyond them. Values at minutes
    // 0, 2 and 4–5 make three lines, the middle one a lone value. A missing minute, or a clock set
    // back, also starts a new line.
    const Case cases[] = {
        {"unbroken", {37.0, 37.1, 37.2, 37.1}, {0, 1, 2, 3}, 1},
        {"a failed minute", {37.0, 37.1, failed, 37.1, 37.0}, {0, 1, 2, 3, 4}, 2},
        {"two failed minutes apart", {37.0, failed, 37.1, failed, 37.0, 37.1}, {0, 1, 2, 3, 4, 5}, 3},
        {"failed at both ends", {failed, 37.0, 37.1, failed}, {0, 1, 2, 3}, 1},
        {"a minute missing", {37.0, 37.1, 37.2, 37.1}, {0, 1, 3, 4}, 2},
        {"the clock set back", {37.0, 37.1, 37.2, 37.1}, {0, 1, -30, -29}, 2},
        {"all failed", {failed, failed}, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        std::vector<StatusMinute> minutes;
        for (size_t i = 0; i < c.temperatures.size(); ++i)
            minutes.push_back({At(c.minuteOffsets[i]), c.temperatures[i], 37.0});
        const QString svg = TrendSvg(minutes);
        EXPECT_EQ(svg.count("<polyline class=\"temperature\""), c.lines) << c.what;
        EXPECT_TRUE(svg.startsWith("<svg ") && svg.endsWith("</svg>")) << c.what;
    }

    // The points of a broken line are those of its minutes, left to right.
    const std::vector<StatusMinute> minutes{
        {At(0), 37.0, 37.0}, {At(1), 37.5, 37.0}, {At(2), std::nullopt, 37.0}, {At(3), 36.5, 37.0}};
    const QString svg = TrendSvg(minutes);
    const QRegularExpression polyline("<polyline class=\"temperature\" points=\"([^\"]*)\"");
    QStringList lines;
    for (const QRegularExpressionMatch& m : polyline.globalMatch(svg))
        lines << m.captured(1);
    ASSERT_EQ(lines.size(), 2);
    // The first line has two points, minutes 0 and 1. The lone 36.5 at minute 3 repeats its one
    // point, and its x lies to the right of minute 0.
    EXPECT_EQ(lines[0].split(' ').size(), 2);
    const QStringList dot = lines[1].split(' ');
    ASSERT_EQ(dot.size(), 2);  // a lone minute: a line from itself to itself
    EXPECT_EQ(dot[0], dot[1]);
    EXPECT_LT(lines[0].split(' ')[0].section(',', 0, 0).toDouble(), dot[0].section(',', 0, 0).toDouble());
    // The setpoint has no failed minute, so it is drawn as a single line.
    EXPECT_EQ(svg.count("<polyline class=\"setpoint\""), 1);  // the setpoint never failed
}

// The values as an engine has them: read through its port, sampled, alarmed
// and acknowledged on a fake clock.
TEST(EngineStatus, ReadOffAnEngine)
{
    // The clock starts at 10:00:30. The 2-minute alarm delay means a deviation is raised only
    // after it has lasted that long.
    FakeClock clock(EncodeDateTime(2026, 12, 16, 10, 0, 30));
    auto line = std::make_shared<FakeLine>();
    Acquisition engine(clock, FakePortFactory(line));
    AcquisitionView view;
    AlarmSettings settings;
    settings.delayMinutes = 2;
    engine.SetAlarmSettings(settings);

    // Before the port opens, the status has no reading and no minutes.
    EngineStatus s = StatusOf(&engine, clock);
    EXPECT_FALSE(s.portOpen);
    EXPECT_FALSE(s.reading);
    EXPECT_TRUE(s.minutes.empty());
    const EngineStatus none = StatusOf(nullptr, clock);
    ASSERT_EQ(none.alarms.size(), kAlarmKindCount);
    EXPECT_FALSE(none.alarms[0].active || none.alarms[1].active || none.alarms[2].active);
    EXPECT_EQ(none.alarms[1].kind, AlarmKind::Communication);

    ASSERT_TRUE(engine.OpenPort("ttyUSB0", view).Opened);
    const QTemporaryDir dir;
    const QString log = dir.filePath("incubator-3.hvx");
    engine.StartLogging(log);
    TDateTime raisedAt = 0;
    std::vector<TDateTime> sampled;
    // For four minutes, one reading a second, 34.50 against 37.00. A minute counts as sampled when
    // the time in the sampler's newest slot changes, and that clock time is kept to compare with
    // the status minutes.
    for (int second = 0; second < 4 * 60; ++second) {
        line->Send("T34.50S37.00\r\n");
        clock.AdvanceSeconds(1);
        engine.ReceiverTick(view);
        const TDateTime newestBefore = engine.Sampler().WindowTimes[MinuteSampler::kSlots - 1];
        engine.SamplerTick(view);
        if (engine.Sampler().WindowTimes[MinuteSampler::kSlots - 1] != newestBefore)
            sampled.push_back(clock.Now());
        // Keeps the first second at which the deviation alarm is active.
        if (!raisedAt && engine.Alarms().Of(AlarmKind::Deviation).Active())
            raisedAt = clock.Now();
    }
    ASSERT_NE(raisedAt, 0);
    clock.AdvanceSeconds(5);
    const TDateTime acknowledgedAt = clock.Now();
    engine.AcknowledgeAlarms(view, {"alice", "door open"});

    s = StatusOf(&engine, clock);
    EXPECT_TRUE(s.portOpen);
    EXPECT_TRUE(s.loggingOn);
    EXPECT_EQ(s.logName, log);
    EXPECT_FALSE(s.lineSilent);
    ASSERT_TRUE(s.reading);
    EXPECT_EQ(s.reading->temperature, 34.5);
    EXPECT_EQ(s.reading->setpoint, 37.0);
    ASSERT_EQ(s.alarms.size(), kAlarmKindCount);
    const StatusAlarm& deviation = s.alarms[0];
    EXPECT_EQ(deviation.kind, AlarmKind::Deviation);
    EXPECT_TRUE(deviation.active && deviation.acknowledged);
    ASSERT_TRUE(deviation.since && deviation.acknowledgedAt);
    // Times are compared as ISO local text, the form the status writes them in.
    EXPECT_EQ(IsoLocalTime(*deviation.since), IsoLocalTime(InstantOfLocalTime(raisedAt)));
    EXPECT_EQ(IsoLocalTime(*deviation.acknowledgedAt), IsoLocalTime(InstantOfLocalTime(acknowledgedAt)));
    EXPECT_EQ(deviation.by, "alice");
    EXPECT_EQ(deviation.reason, "door open");
    EXPECT_FALSE(s.alarms[1].active);
    EXPECT_EQ(EngineStateName(s.state), "acknowledged");

    // There is one status minute per sampled minute, in the same order. Four minutes of sampling
    // must give at least three.
    ASSERT_EQ(s.minutes.size(), sampled.size());
    ASSERT_GE(s.minutes.size(), 3u);
    for (size_t i = 0; i < sampled.size(); ++i) {
        EXPECT_EQ(IsoLocalTime(s.minutes[i].time), IsoLocalTime(InstantOfLocalTime(sampled[i])));
        EXPECT_EQ(s.minutes[i].temperature, 34.5);
        EXPECT_EQ(s.minutes[i].setpoint, 37.0);
    }

    // The line falls silent: no reading, and the minute sampled then failed.
    for (int second = 0; second < 90; ++second) {
        clock.AdvanceSeconds(1);
        engine.SamplerTick(view);
    }
    s = StatusOf(&engine, clock);
    EXPECT_TRUE(s.lineSilent);
    EXPECT_FALSE(s.minutes.back().temperature);
    // Logging stops while the temporary log directory still exists.
    engine.StopLogging();
}
