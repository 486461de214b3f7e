// The computer's clock watched: a wall clock set against the steady one is a
// jump, summer time is not; the system's word on its synchronization asked
// once a minute; both journaled, and the clock alarm raised and cleared as
// the others are, or not at all when it is off.
#include "Acquisition.h"
#include "ClockWatch.h"
#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "IsoTime.h"
#include "JournalLine.h"
#include "JournalReader.h"
#include "ScopedTz.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>

namespace {

TDateTime LocalOfUtc(const QDateTime& utc) { return FromQDateTime(utc.toLocalTime()); }

TEST(ClockWatch, AJumpIsTheWallClockMovingAgainstTheSteadyOne)
{
    ScopedTz berlin("Europe/Berlin");
    const struct {
        const char* name;
        QDateTime startUtc;
        int looks;           // one a minute
        qint64 setEachLookMs;  // the wall clock set by this much more at each look
        int jumpAtLook;      // -1: none
    } cases[] = {
        {"time passing", QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC), 5, 0, -1},
        {"set back 2 h", QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC), 3, 0, 2},
        {"set forward 61 s", QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC), 3, 0, 2},
        // A time server's small steps, even when they add up to minutes.
        {"stepped 30 s at every look", QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC), 6, 30000, -1},
        // The wall clock's local time goes back an hour, and on in spring.
        {"autumn's change", QDateTime(QDate(2026, 10, 25), QTime(0, 50), Qt::UTC), 20, 0, -1},
        {"spring's change", QDateTime(QDate(2026, 3, 29), QTime(0, 50), Qt::UTC), 20, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClockWatch watch;
        qint64 steady = 5000;
        qint64 set = 0;
        for (int look = 0; look < c.looks; ++look) {
            steady += 60000;
            set += c.setEachLookMs;
            if (look == c.jumpAtLook)
                set += QByteArray(c.name).contains("back") ? -2 * 3600000 : 61000;
            const QDateTime wallUtc = c.startUtc.addMSecs(steady - 5000 + set);
            const auto jump = watch.Look(LocalOfUtc(wallUtc), steady);
            EXPECT_EQ(jump.has_value(), look == c.jumpAtLook) << "look " << look;
            if (jump) {
                EXPECT_EQ(jump->to.utcMs, wallUtc.toMSecsSinceEpoch());
                EXPECT_EQ(jump->from.utcMs, c.startUtc.addMSecs(steady - 5000).toMSecsSinceEpoch());
            }
        }
    }
}

// The system's answers in a row; only a change is one.
TEST(ClockWatch, OnlyAChangeOfTheSystemsWordCounts)
{
    ClockWatch watch;
    using C = ClockWatch::SyncChange;
    const std::pair<std::optional<bool>, C> answers[] = {
        {true, C::None}, {std::nullopt, C::None}, {false, C::Lost}, {false, C::None},
        {std::nullopt, C::None}, {true, C::Back},
    };
    for (const auto& [answer, change] : answers)
        EXPECT_EQ(watch.Synchronized(answer), change);
    EXPECT_TRUE(watch.IsSynchronized());
}

struct SyncDouble final : ClockSyncSource {
    std::optional<bool> answer = true;
    int asked = 0;
    std::optional<bool> Synchronized() override
    {
        ++asked;
        return answer;
    }
};

QStringList JournalLines(const QString& path, QStringList* texts = nullptr)
{
    QStringList words;
    if (!QFile::exists(path))
        return words;
    JournalReader reader(path);
    QByteArray line;
    while (reader.Next(line)) {
        const auto event = ParseEventJournalLine(QString::fromUtf8(line));
        if (!event)
            continue;
        words << event->word;
        if (texts)
            *texts << event->text;
    }
    return words;
}

// Records what the engine says of the clock's synchronization.
struct SyncView final : AcquisitionView {
    std::vector<bool> told;
    void ClockSyncChanged(bool synchronized) override { told.push_back(synchronized); }
};

// The engine over the fake clock: the wall clock set back 2 hours, or the
// system losing and regaining its synchronization, with the clock alarm on
// and off. A jump raises the alarm; a clock not synchronized is a notice
// (journaled and told to the window) unless the lab asks for an alarm. The
// alarm latches: it stays until acknowledged and its cause gone.
TEST(ClockWatch, TheEngineJournalsAndAlarmsTheClocksFaults)
{
    ScopedTz berlin("Europe/Berlin");
    const struct {
        const char* name;
        bool jump;  // else the synchronization is lost and comes back
        bool alarmOn;
        bool syncAlarm;
        QStringList words;
    } cases[] = {
        {"set back 2 h", true, true, false, {"clock-jump", "alarm-raised", "alarm-acknowledged", "alarm-cleared"}},
        {"set back 2 h, alarm off", true, false, false, {"clock-jump"}},
        {"unsynchronized and back: a notice", false, true, false, {"clock-unsynchronized", "clock-synchronized"}},
        {"unsynchronized and back, asked to alarm",
         false,
         true,
         true,
         {"clock-unsynchronized", "alarm-raised", "alarm-acknowledged", "clock-synchronized", "alarm-cleared"}},
        {"unsynchronized and back, asked to alarm, alarm off",
         false,
         false,
         true,
         {"clock-unsynchronized", "clock-synchronized"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        EventJournal journal(dir.filePath("events.log"));
        FakeClock clock(EncodeDateTime(2026, 12, 16, 10, 0, 0));
        Acquisition engine(clock, FakePortFactory(std::make_shared<FakeLine>()));
        engine.SetJournal(&journal);
        AlarmSettings settings;
        settings.communicationOn = false;
        settings.clockOn = c.alarmOn;
        settings.clockSyncAlarm = c.syncAlarm;
        engine.SetAlarmSettings(settings);
        auto owned = std::make_unique<SyncDouble>();
        SyncDouble& sync = *owned;
        engine.SetClockSync(std::move(owned));
        SyncView view;
        const auto run = [&](int seconds) {
            for (int i = 0; i < seconds * 1000 / Acquisition::kSamplerIntervalMs; ++i) {
                clock.AdvanceMs(Acquisition::kSamplerIntervalMs);
                engine.SamplerTick(view);
            }
        };
        const Alarm& alarm = engine.Alarms().Of(AlarmKind::Clock);
        const bool alarms = c.alarmOn && (c.jump || c.syncAlarm);

        run(61);
        EXPECT_TRUE(JournalLines(journal.Path()).isEmpty());
        if (c.jump)
            clock.SetWallClock(clock.Now() - 2.0 / 24);
        else
            sync.answer = false;
        run(61);
        EXPECT_EQ(alarm.Active(), alarms);
        EXPECT_EQ(engine.ClockSynchronized(), c.jump);
        engine.AcknowledgeAlarms(view, {"mia", ""});
        // Acknowledged, a jump is over; a clock still unsynchronized is not.
        EXPECT_EQ(alarm.Active(), alarms && !c.jump);
        sync.answer = true;
        run(61);
        EXPECT_FALSE(alarm.Active());
        EXPECT_TRUE(engine.ClockSynchronized());
        const std::vector<bool> told = c.jump ? std::vector<bool>() : std::vector<bool>({false, true});
        EXPECT_EQ(view.told, told);

        QStringList texts;
        EXPECT_EQ(JournalLines(journal.Path(), &texts), c.words);
        if (c.jump) {
            EXPECT_EQ(texts[0], "from 2026-12-16T10:01:01+01:00 to 2026-12-16T08:01:01+01:00");
        }
        if (alarms) {
            EXPECT_TRUE(texts[1].startsWith(c.jump ? "clock: the clock jumped from 2026-12-16T10:01:01+01:00"
                                                   : "clock: the system says its clock is not synchronized"))
                << texts[1].toStdString();
        }
        // Asked when a minute is sampled, not at every step: three minutes.
        EXPECT_GE(sync.asked, 3);
        EXPECT_LE(sync.asked, 4);
    }
}

}  // namespace
