// Alarm rules as tables on an injected clock: delays, latching, acknowledging
// before and after the condition clears, and a wall clock set back.
#include "AlarmSettingsStore.h"
#include "Alarms.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Change = Alarm::Change;

// One event as the sink delivered it; the tests compare the order of changes per kind through
// these copies.
struct Recorded {
    AlarmKind kind;
    Change change;
    QString text;
};

// Drives an AlarmMonitor on two clocks moved in step: steadyMs in milliseconds and wall as a
// TDateTime in days, so each step adds seconds divided by 86400 to it. The sink captures this, so
// events land in this object's vector.
struct Monitor {
    AlarmMonitor monitor;
    std::vector<Recorded> events;
    qint64 steadyMs = 0;
    TDateTime wall = EncodeDateTime(2026, 12, 17, 2, 0, 0);

    // With no argument the defaults apply, which these tests rely on: a 10 min delay, 1.0 °C from
    // the setpoint and 5 min of silence for communication.
    explicit Monitor(AlarmSettings settings = {})
    {
        monitor.SetSettings(settings);
        monitor.SetSink([this](const AlarmMonitor::Event& e) { events.push_back({e.kind, e.change, e.text}); });
        // Silence for the communication alarm is counted from this start, at steady time 0.
        monitor.StartWatching(steadyMs);
    }
    // A reading every 2 s for `minutes`.
    void Readings(double minutes, double temperature, double setpoint = 37.0)
    {
        // Thirty readings a minute, one every 2 s; the bound is a double, so 0.1 minutes gives 3
        // readings and 11 minutes gives 330.
        for (int i = 0; i < minutes * 30; ++i) {
            steadyMs += 2000;
            wall += 2.0 / 86400;
            monitor.Reading(temperature, setpoint, steadyMs, wall);
        }
    }
    void Silence(double minutes)
    {
        // Only checks, with no reading, every 200 ms: 4.9 minutes is 1470 checks, or 294 s.
        for (int i = 0; i < minutes * 300; ++i) {
            steadyMs += 200;
            wall += 0.2 / 86400;
            monitor.Check(steadyMs, wall);
        }
    }
    std::vector<Change> Changes(AlarmKind kind) const
    {
        std::vector<Change> out;
        for (const Recorded& e : events)
            if (e.kind == kind)
                out.push_back(e.change);
        return out;
    }
};

TEST(Alarms, ADeviationMustLastTheDelayBeforeItIsRaised)
{
    struct Case {
        const char* name;
        double minutesOut;
        bool raised;
    };
    // 35.5 °C is 1.5 °C below the 37.0 setpoint, beyond the default 1.0, so only the time out
    // decides: 9.5 min stays under the 10 min delay and 10.1 min passes it.
    const Case cases[] = {{"a door opened for 9 minutes", 9.5, false}, {"ten minutes out", 10.1, true}};
    for (const Case& c : cases) {
        Monitor m;
        m.Readings(1, 37.0);
        m.Readings(c.minutesOut, 35.5);
        m.Readings(1, 37.0);
        EXPECT_EQ(!m.Changes(AlarmKind::Deviation).empty(), c.raised) << c.name;
    }
    // Back within the distance in between: the delay starts again.
    Monitor m;
    m.Readings(6, 35.5);
    // 36.5 °C is within 1.0 °C, so the count restarts; 6 + 6 minutes out never makes 10 in one
    // run.
    m.Readings(0.1, 36.5);
    m.Readings(6, 35.5);
    EXPECT_TRUE(m.Changes(AlarmKind::Deviation).empty());
}

TEST(Alarms, LimitsAndDistanceAreEachAReason)
{
    AlarmSettings limits;
    limits.highOn = true;
    limits.high = 37.5;
    limits.lowOn = true;
    limits.low = 36.0;
    // The deviation is off so that only the limits can raise; with a 1 min delay, 1.5 minutes is
    // enough.
    limits.deviationOn = false;
    limits.delayMinutes = 1;
    struct Case { double t; bool raised; const char* says; };
    const Case cases[] = {
        {37.4, false, ""}, {37.6, true, "above the high limit 37.50 °C"},
        {35.9, true, "below the low limit 36.00 °C"}, {36.1, false, ""},
    };
    for (const Case& c : cases) {
        Monitor m(limits);
        m.Readings(1.5, c.t, 37.0);
        ASSERT_EQ(!m.events.empty(), c.raised) << c.t;
        if (c.raised) {
            EXPECT_TRUE(m.events[0].text.contains(c.says)) << m.events[0].text.toStdString();
        }
    }
    // 34.1 °C is 2.9 °C off for 11 minutes: exactly one event, Raised, whose text names the 10 min
    // delay.
    Monitor m;  // the default: 1.0 °C from the setpoint
    m.Readings(11, 34.1, 37.0);
    ASSERT_EQ(m.events.size(), 1u);
    EXPECT_EQ(m.events[0].text, "deviation: 34.10 °C, setpoint 37.00 °C, for 10 min");
}

// Latched until acknowledged; cleared once the condition is gone and someone
// has acknowledged, whichever comes last.
TEST(Alarms, AnAlarmLatchesUntilAcknowledgedAndClearsOnlyThen)
{
    {  // the temperature comes back first, then someone acknowledges
        Monitor m;
        m.Readings(11, 35.0);
        // Five minutes back at 37.0 °C do not clear it: unacknowledged, the alarm stays active.
        m.Readings(5, 37.0);
        EXPECT_TRUE(m.monitor.Of(AlarmKind::Deviation).Active());
        // With the condition already gone, acknowledging gives both Acknowledged and Cleared at
        // once.
        m.monitor.AcknowledgeAll(m.wall);
        EXPECT_EQ(m.Changes(AlarmKind::Deviation),
                  (std::vector<Change>{Change::Raised, Change::Acknowledged, Change::Cleared}));
        EXPECT_FALSE(m.monitor.Of(AlarmKind::Deviation).Active());
        EXPECT_GT(m.monitor.Of(AlarmKind::Deviation).ConditionGoneAt(), 0);
    }
    {  // acknowledged while still out; clears when the temperature comes back
        Monitor m;
        m.Readings(11, 35.0);
        // Acknowledged while still out: active but no longer counted as unacknowledged, until the
        // readings come back.
        m.monitor.AcknowledgeAll(m.wall);
        EXPECT_TRUE(m.monitor.Of(AlarmKind::Deviation).Active());
        EXPECT_TRUE(m.monitor.Of(AlarmKind::Deviation).Acknowledged());
        EXPECT_FALSE(m.monitor.AnyUnacknowledged());
        m.Readings(1, 37.0);
        EXPECT_EQ(m.Changes(AlarmKind::Deviation),
                  (std::vector<Change>{Change::Raised, Change::Acknowledged, Change::Cleared}));
        // A new excursion is a new alarm, after its own delay.
        m.Readings(11, 39.0);
        EXPECT_EQ(m.Changes(AlarmKind::Deviation).back(), Change::Raised);
        EXPECT_TRUE(m.monitor.AnyUnacknowledged());
    }
}

TEST(Alarms, SilenceRaisesTheCommunicationAlarmAndReadingsClearIt)
{
    Monitor m;
    m.Readings(1, 37.0);
    m.Silence(4.9);
    EXPECT_TRUE(m.events.empty());
    // 4.9 plus 0.2 minutes crosses the default 5 minutes of silence.
    m.Silence(0.2);
    ASSERT_EQ(m.Changes(AlarmKind::Communication), std::vector<Change>{Change::Raised});
    EXPECT_EQ(m.events.back().text, "communication: no reading for 5 min");
    // A reading ends the silence; the alarm clears only once it has been acknowledged as well.
    m.Readings(0.1, 37.0);
    m.monitor.AcknowledgeAll(m.wall);
    EXPECT_EQ(m.Changes(AlarmKind::Communication).back(), Change::Cleared);
}

// Delays are measured on the steady clock: a wall clock set back an hour
// neither holds an alarm off nor raises one early.
TEST(Alarms, AWallClockSetBackChangesNoDelay)
{
    Monitor m;
    m.Readings(5, 35.0);
    // 1.0/24 of a day is one hour; only wall moves back. Five plus 4.9 steady minutes stay under
    // the 10 min delay, and 0.2 more pass it.
    m.wall -= 1.0 / 24;
    m.Readings(4.9, 35.0);
    EXPECT_TRUE(m.events.empty());
    m.Readings(0.2, 35.0);
    EXPECT_EQ(m.Changes(AlarmKind::Deviation), std::vector<Change>{Change::Raised});
}

TEST(Alarms, TurnedOffAnAlarmIsForgotten)
{
    Monitor m;
    m.Readings(11, 35.0);
    ASSERT_TRUE(m.monitor.AnyActive());
    AlarmSettings off;
    off.deviationOn = false;
    // Turning the deviation off drops the active alarm with no Cleared event, and 20 more minutes
    // out raise nothing: only the first Raised remains.
    m.monitor.SetSettings(off);
    EXPECT_FALSE(m.monitor.AnyActive());
    m.Readings(20, 35.0);
    EXPECT_EQ(m.events.size(), 1u);
}

}  // namespace

namespace {

TEST(AlarmSettingsStore, KeysReadBackAndBadValuesAreNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("incubator-3.conf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[alarms]\nhigh=38.5\nlow=off\ndeviation=0.5\ndelay=3\ncommunication=off\n");
    }
    QSettings store(path, QSettings::IniFormat);
    AlarmSettings s;
    EXPECT_TRUE(ReadAlarmSettings(store, s).isEmpty());
    EXPECT_TRUE(s.highOn);
    EXPECT_EQ(s.high, 38.5);
    EXPECT_FALSE(s.lowOn);
    EXPECT_EQ(s.deviation, 0.5);
    EXPECT_EQ(s.delayMinutes, 3);
    EXPECT_FALSE(s.communicationOn);

    // What WriteAlarmSettings writes to a new file reads back with no problem.
    QSettings written(dir.filePath("written.conf"), QSettings::IniFormat);
    WriteAlarmSettings(written, s);
    AlarmSettings back;
    EXPECT_TRUE(ReadAlarmSettings(written, back).isEmpty());
    EXPECT_EQ(back.high, 38.5);
    EXPECT_FALSE(back.communicationOn);

    QSettings bad(dir.filePath("bad.conf"), QSettings::IniFormat);
    bad.setValue("alarms/high", "hot");
    bad.setValue("alarms/delay", "off");
    AlarmSettings untouched;
    // Each bad key gets its own message, with high listed before delay.
    EXPECT_EQ(ReadAlarmSettings(bad, untouched),
              (QStringList{"alarms/high: 'hot' is not a number or off", "alarms/delay: 'off' is not a number"}));
    // Refused values keep the defaults: high off and a 10 min delay.
    EXPECT_FALSE(untouched.highOn);
    EXPECT_EQ(untouched.delayMinutes, 10);
}

}  // namespace

// A front end that sleeps until NextDueMs() misses nothing: a check before
// that time never changes an alarm, over drifts, silences and acknowledgements.
TEST(AlarmMonitor, ChecksBeforeTheNextDueTimeChangeNothing)
{
    AlarmSettings settings;
    settings.delayMinutes = 3;
    settings.communicationMinutes = 2;
    Monitor m(settings);
    int checksThatActed = 0;
    for (int step = 0; step < 30 * 300; ++step) {
        const int minute = step / 300;
        // Silent in minutes 8–11 and 20–22; 39.0 °C in minutes 2–6 and from 24 on. With a 3 min
        // delay and 2 min of silence, this raises a deviation, and raises communication twice,
        // with an acknowledgement at minute 14 after the readings have resumed.
        const bool silent = (minute >= 8 && minute < 12) || (minute >= 20 && minute < 23);
        const double temperature = (minute >= 2 && minute < 7) || minute >= 24 ? 39.0 : 37.0;
        m.steadyMs += 200;
        m.wall += 0.2 / 86400;
        // One reading every 10 steps, 2 s apart.
        if (!silent && step % 10 == 0)
            m.monitor.Reading(temperature, 37.0, m.steadyMs, m.wall);
        if (step == 14 * 300)
            m.monitor.AcknowledgeAll(m.wall);
        const std::optional<qint64> due = m.monitor.NextDueMs();
        // Counted after Reading and AcknowledgeAll, so only events from this Check are judged
        // against the due time taken before it.
        const size_t before = m.events.size();
        m.monitor.Check(m.steadyMs, m.wall);
        // No due time, or one still ahead, must mean this check changed nothing.
        if (!due || *due > m.steadyMs)
            EXPECT_EQ(m.events.size(), before) << "step " << step;
        else
            checksThatActed += m.events.size() > before;
    }
    EXPECT_GE(checksThatActed, 2);
    EXPECT_EQ(m.Changes(AlarmKind::Communication),
              (std::vector<Change>{Change::Raised, Change::Acknowledged, Change::Cleared, Change::Raised}));
    EXPECT_EQ(m.Changes(AlarmKind::Deviation).front(), Change::Raised);
}
