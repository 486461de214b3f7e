// The exposition text is a pure function of the engine's state: each case is
// a state and the text Prometheus gets.
#include "Acquisition.h"
#include "Exposition.h"
#include "FakeClock.h"
#include "FakeSerialPort.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Families present in every text of an engine, after the optional gauges.
const QByteArray kZeroCounters =
    "# HELP harvix_readings_total Lines received whose temperature read.\n"
    "# TYPE harvix_readings_total counter\n"
    "harvix_readings_total{incubator=\"inc-1\"} 0\n"
    "# HELP harvix_lines_rejected_total Complete lines whose temperature did not read, and overlong lines dropped.\n"
    "# TYPE harvix_lines_rejected_total counter\n"
    "harvix_lines_rejected_total{incubator=\"inc-1\"} 0\n"
    "# HELP harvix_log_writes_total Logged minutes written to the log file.\n"
    "# TYPE harvix_log_writes_total counter\n"
    "harvix_log_writes_total{incubator=\"inc-1\"} 0\n"
    "# HELP harvix_log_write_errors_total Logged minutes whose write to the log file failed.\n"
    "# TYPE harvix_log_write_errors_total counter\n"
    "harvix_log_write_errors_total{incubator=\"inc-1\"} 0\n"
    "# HELP harvix_clock_synchronized Whether the system says its clock is synchronized (1) or not (0), as asked "
    "once a minute.\n"
    "# TYPE harvix_clock_synchronized gauge\n"
    "harvix_clock_synchronized{incubator=\"inc-1\"} 1\n"
    "# HELP harvix_alarm_active Whether the alarm of this kind is active: raised and not yet cleared (1).\n"
    "# TYPE harvix_alarm_active gauge\n"
    "harvix_alarm_active{incubator=\"inc-1\",kind=\"deviation\"} 0\n"
    "harvix_alarm_active{incubator=\"inc-1\",kind=\"communication\"} 0\n"
    "harvix_alarm_active{incubator=\"inc-1\",kind=\"clock\"} 0\n"
    "# HELP harvix_alarm_acknowledged Whether the active alarm of this kind has been acknowledged (1); 0 once it "
    "has cleared.\n"
    "# TYPE harvix_alarm_acknowledged gauge\n"
    "harvix_alarm_acknowledged{incubator=\"inc-1\",kind=\"deviation\"} 0\n"
    "harvix_alarm_acknowledged{incubator=\"inc-1\",kind=\"communication\"} 0\n"
    "harvix_alarm_acknowledged{incubator=\"inc-1\",kind=\"clock\"} 0\n";

// The state family with `present` at 1.
QByteArray StateFamily(const char* present)
{
    // Builds the harvix_state family: its HELP and TYPE lines, then one sample for each of the
    // five states in a fixed order. Only the state whose text equals `present` gets 1; qstrcmp
    // compares contents, not pointers. For example, StateFamily("alarm") gives normal 0, alarm 1,
    // acknowledged 0, no-reading 0, port-failed 0.
    QByteArray text = "# HELP harvix_state The incubator's state at a glance, as status.json says it: 1 for the "
                      "present one of normal, alarm, acknowledged, no-reading and port-failed, 0 for the others.\n"
                      "# TYPE harvix_state gauge\n";
    for (const char* state : {"normal", "alarm", "acknowledged", "no-reading", "port-failed"})
        text += QByteArray("harvix_state{incubator=\"inc-1\",state=\"") + state + "\"} " +
                (qstrcmp(state, present) == 0 ? "1" : "0") + "\n";
    return text;
}

// Expected text when there is no engine at all: port_open 0, then state port-failed. The same
// bytes also begin the text of an engine whose port is closed.
const QByteArray kPortClosed =
    "# HELP harvix_port_open Whether the serial port is open (1) or not (0).\n"
    "# TYPE harvix_port_open gauge\n"
    "harvix_port_open{incubator=\"inc-1\"} 0\n" +
    StateFamily("port-failed");

// One row of the table: `what` names the row in the failure trace, `engine` is empty when no
// engine exists yet, and `expected` is the whole text, byte for byte.
struct Case {
    const char* what;
    std::optional<EngineSnapshot> engine;
    QByteArray expected;
};

AlarmSnapshot AlarmOf(AlarmKind kind, bool active, bool acknowledged)
{
    AlarmSnapshot a;
    a.kind = kind;
    a.active = active;
    a.acknowledged = acknowledged;
    return a;
}

// The row that uses this expects the engine's text to be kPortClosed, then logging 0, then
// kZeroCounters. So this snapshot has no reading, zero counts, a synchronized clock and no active
// alarm.
EngineSnapshot Quiet()
{
    EngineSnapshot s = NoEngineSnapshot({});
    return s;
}

EngineSnapshot Busy()
{
    // Every optional field is set, so every optional gauge appears in the text, in the order the
    // expected text gives.
    EngineSnapshot s;
    s.portOpen = true;
    s.loggingOn = true;
    // 1797411600250 ms comes out in the text as 1797411600.250 seconds, keeping the milliseconds
    // as three decimals. A negative temperature checks the sign, and a setpoint of 37.1 checks a
    // value with a fraction.
    s.reading = ReadingSnapshot{{1797411600250, 3600}, -0.5, 37.1};
    // Distinct values in the order readings, rejected lines, log writes, log write errors, so a
    // swap between any two counters shows up in the expected text.
    s.counts = {43210, 7, 1440, 2};
    // Deviation is active and acknowledged; communication and clock are active and not
    // acknowledged. The acknowledged gauges therefore read 1, 0, 0.
    s.alarms = {AlarmOf(AlarmKind::Deviation, true, true), AlarmOf(AlarmKind::Communication, true, false),
                AlarmOf(AlarmKind::Clock, true, false)};
    s.clockSynchronized = false;
    // Computed last, from the fields set above; the expected text says the state is alarm.
    s.state = OverallState(s);
    return s;
}

std::vector<Case> Cases()
{
    // Rebuilt on each call, once for each locale. When a value is absent, its gauge is left out
    // entirely: no line with an empty or zero value is written for it.
    return {
        {"no engine yet: only the closed port is known", std::nullopt, kPortClosed},
        {"an engine before its first reading: no temperature, setpoint or time", Quiet(),
         kPortClosed +
             "# HELP harvix_logging Whether a logging session is writing the log file (1) or not (0).\n"
             "# TYPE harvix_logging gauge\n"
             "harvix_logging{incubator=\"inc-1\"} 0\n" +
             kZeroCounters},
        {"an engine logging, with readings, counts and alarms", Busy(),
         "# HELP harvix_port_open Whether the serial port is open (1) or not (0).\n"
         "# TYPE harvix_port_open gauge\n"
         "harvix_port_open{incubator=\"inc-1\"} 1\n" +
             StateFamily("alarm") +
         "# HELP harvix_logging Whether a logging session is writing the log file (1) or not (0).\n"
         "# TYPE harvix_logging gauge\n"
         "harvix_logging{incubator=\"inc-1\"} 1\n"
         "# HELP harvix_temperature_celsius Temperature of the last reading that read.\n"
         "# TYPE harvix_temperature_celsius gauge\n"
         "harvix_temperature_celsius{incubator=\"inc-1\"} -0.5\n"
         "# HELP harvix_setpoint_celsius Setpoint of the last reading whose setpoint read.\n"
         "# TYPE harvix_setpoint_celsius gauge\n"
         "harvix_setpoint_celsius{incubator=\"inc-1\"} 37.1\n"
         "# HELP harvix_last_reading_timestamp_seconds When the last reading that read arrived, in seconds since "
         "the Unix epoch.\n"
         "# TYPE harvix_last_reading_timestamp_seconds gauge\n"
         "harvix_last_reading_timestamp_seconds{incubator=\"inc-1\"} 1797411600.250\n"
         "# HELP harvix_readings_total Lines received whose temperature read.\n"
         "# TYPE harvix_readings_total counter\n"
         "harvix_readings_total{incubator=\"inc-1\"} 43210\n"
         "# HELP harvix_lines_rejected_total Complete lines whose temperature did not read, and overlong lines "
         "dropped.\n"
         "# TYPE harvix_lines_rejected_total counter\n"
         "harvix_lines_rejected_total{incubator=\"inc-1\"} 7\n"
         "# HELP harvix_log_writes_total Logged minutes written to the log file.\n"
         "# TYPE harvix_log_writes_total counter\n"
         "harvix_log_writes_total{incubator=\"inc-1\"} 1440\n"
         "# HELP harvix_log_write_errors_total Logged minutes whose write to the log file failed.\n"
         "# TYPE harvix_log_write_errors_total counter\n"
         "harvix_log_write_errors_total{incubator=\"inc-1\"} 2\n"
         "# HELP harvix_clock_synchronized Whether the system says its clock is synchronized (1) or not (0), as "
         "asked once a minute.\n"
         "# TYPE harvix_clock_synchronized gauge\n"
         "harvix_clock_synchronized{incubator=\"inc-1\"} 0\n"
         "# HELP harvix_alarm_active Whether the alarm of this kind is active: raised and not yet cleared (1).\n"
         "# TYPE harvix_alarm_active gauge\n"
         "harvix_alarm_active{incubator=\"inc-1\",kind=\"deviation\"} 1\n"
         "harvix_alarm_active{incubator=\"inc-1\",kind=\"communication\"} 1\n"
         "harvix_alarm_active{incubator=\"inc-1\",kind=\"clock\"} 1\n"
         "# HELP harvix_alarm_acknowledged Whether the active alarm of this kind has been acknowledged (1); 0 once "
         "it has cleared.\n"
         "# TYPE harvix_alarm_acknowledged gauge\n"
         "harvix_alarm_acknowledged{incubator=\"inc-1\",kind=\"deviation\"} 1\n"
         "harvix_alarm_acknowledged{incubator=\"inc-1\",kind=\"communication\"} 0\n"
         "harvix_alarm_acknowledged{incubator=\"inc-1\",kind=\"clock\"} 0\n"},
    };
}

}  // namespace

// The numbers are Go's whatever the region: the text is the same under a
// locale with a decimal comma.
TEST(Exposition, EachStateGivesItsText)
{
    // de_DE and fi_FI write decimals with a comma. Any number formatted through the default
    // QLocale would turn -0.5 into -0,5 and break the match.
    for (const char* locale : {"C", "de_DE", "fi_FI"}) {
        // The default locale applies to every QLocale made without a name from here on, including
        // any inside ExpositionText.
        QLocale::setDefault(QLocale(locale));
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(c.what) + " in " + locale);
            EXPECT_EQ(ExpositionText("inc-1", c.engine).toStdString(), c.expected.toStdString());
        }
    }
    // Puts the process-wide default back, so later cases in the same binary run under C again.
    QLocale::setDefault(QLocale::c());
}

TEST(Exposition, NumbersAreTheShortestThatReadBack)
{
    // Each number must print in the shortest form that parses back to the same double. 0.1 + 0.2
    // needs 17 significant digits. 1e-7 takes an exponent written with two digits. 250 and -1000
    // have no decimal point.
    const std::pair<double, const char*> cases[] = {
        {37.12, "37.12"}, {-1000, "-1000"}, {0.1 + 0.2, "0.30000000000000004"}, {1e-7, "1e-07"}, {250, "250"}};
    for (const auto& [value, text] : cases) {
        EngineSnapshot m = Quiet();
        // No time and no setpoint, so only the temperature line depends on `value`.
        m.reading = ReadingSnapshot{{}, value, std::nullopt};
        // The trailing newline makes this match the exact value, not a longer number that starts
        // with it.
        EXPECT_TRUE(ExpositionText("x", m).contains(QByteArray("harvix_temperature_celsius{incubator=\"x\"} ") + text + '\n'))
            << text;
    }
}

TEST(Exposition, LabelValuesAreEscaped)
{
    // Backslash, double quote and newline are escaped; other bytes pass through as UTF-8. The
    // degree sign is written as "\xc2\xb0" and closed before "C", because "\xb0C" would be read as
    // one hex escape.
    const std::pair<QString, QByteArray> cases[] = {
        {"incubator-3", "incubator-3"},
        {"lab \"A\"", "lab \\\"A\\\""},
        {"C:\\lab", "C:\\\\lab"},
        {"two\nlines", "two\\nlines"},
        {"Brutschrank 3 (37 °C)", "Brutschrank 3 (37 \xc2\xb0" "C)"},
    };
    for (const auto& [name, escaped] : cases) {
        EXPECT_EQ(EscapeLabelValue(name), escaped);
        // With no engine, the port_open line carries the escaped name as its only label.
        EXPECT_TRUE(ExpositionText(name, std::nullopt).contains("{incubator=\"" + escaped + "\"} 0\n"));
        // The state line checks the escaped name followed by a second label.
        EXPECT_TRUE(ExpositionText(name, std::nullopt).contains("{incubator=\"" + escaped + "\",state=\"port-failed\"} 1\n"));
    }
}

// The engine's own state, read after lines arrived through its port.
TEST(Exposition, MetricsOfAnEngineFollowItsReadings)
{
    FakeClock clock(EncodeDateTime(2026, 12, 16, 10, 0, 0));
    auto line = std::make_shared<FakeLine>();
    Acquisition engine(clock, FakePortFactory(line));
    AcquisitionView view;
    // Before the port opens, the snapshot has no reading, so the temperature family is missing,
    // not zero.
    EngineSnapshot before = engine.Snapshot();
    EXPECT_FALSE(before.portOpen);
    EXPECT_FALSE(before.reading);
    EXPECT_FALSE(ExpositionText("x", before).contains("harvix_temperature_celsius{"));

    ASSERT_TRUE(engine.OpenPort("ttyUSB0", view).Opened);
    // Three lines in one chunk. The first reads temperature and setpoint. The second reads its
    // temperature but not its setpoint. The third does not read at all. That gives 2 readings, 1
    // rejected line, temperature 36.5 from the second line, and setpoint 37.00 from the first.
    line->Send("T37.12S37.00\r\nT36.5Sxx\r\nbad\r\n");
    clock.AdvanceMs(600);
    // Captured just before the tick, so the clock's time at ReceiverTick is the time the reading
    // should carry.
    const TDateTime arrival = clock.Now();
    engine.ReceiverTick(view);
    // The clock moves on before the snapshot, so the check below shows that the reading keeps its
    // arrival time rather than the time it was read out.
    clock.AdvanceMs(600);
    const EngineSnapshot m = engine.Snapshot();
    EXPECT_TRUE(m.portOpen);
    ASSERT_TRUE(m.reading);
    EXPECT_EQ(m.reading->temperature, 36.5);
    EXPECT_EQ(m.reading->setpoint, 37.0);  // the last one that read
    EXPECT_EQ(m.reading->time.utcMs, ToQDateTime(arrival).toMSecsSinceEpoch());
    EXPECT_EQ(m.counts.ReadingsTotal, 2);
    EXPECT_EQ(m.counts.LinesRejectedTotal, 1);
    EXPECT_FALSE(m.Alarm(AlarmKind::Deviation).active);
    EXPECT_EQ(m.state, EngineState::Normal);
    const QByteArray text = ExpositionText("x", m);
    EXPECT_TRUE(text.contains("harvix_temperature_celsius{incubator=\"x\"} 36.5\n"));
    EXPECT_TRUE(text.contains("harvix_state{incubator=\"x\",state=\"normal\"} 1\n"));
}

// A local wall-clock time is converted with the zone in force at that
// moment: winter and summer time differ by an hour.
TEST(Exposition, UnixSecondsUseTheZoneInForce)
{
    // The process's TZ is changed below. It is saved first so it can be restored; a null value
    // means TZ was not set.
    const QByteArray oldTz = qgetenv("TZ");
    for (const char* zone : {"Europe/Berlin", "America/New_York", "UTC"}) {
        qputenv("TZ", zone);
        // tzset makes the C library re-read TZ, so local-time conversions in this process use the
        // new zone.
        tzset();
        // January and July: Berlin and New York are an hour apart between the two dates, while UTC
        // is not. The expected seconds come from QDateTime with an explicit QTimeZone, so they do
        // not depend on TZ.
        for (const auto& [month, day] : {std::pair{1, 15}, std::pair{7, 1}}) {
            const QDateTime local(QDate(2026, month, day), QTime(10, 0, 30), QTimeZone(zone));
            EngineSnapshot m = Quiet();
            // Converted through the process's local zone, which is the one set just above.
            m.reading = ReadingSnapshot{InstantOfLocalTime(EncodeDateTime(2026, month, day, 10, 0, 30)), 37.0, {}};
            // The time is a whole second, so the three decimals are .000.
            EXPECT_TRUE(ExpositionText("x", m).contains(
                "harvix_last_reading_timestamp_seconds{incubator=\"x\"} " +
                QByteArray::number(local.toSecsSinceEpoch()) + ".000\n"))
                << zone << " month " << month;
        }
    }
    // Unsets TZ if it was unset before, rather than setting it to an empty value.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}
