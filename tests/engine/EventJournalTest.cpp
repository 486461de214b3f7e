/*
 * Tests the event journal. JournalLine writes the local time with the UTC offset in force at that
 * moment, then the word and the text, separated by tabs. EventJournal::Write appends lines to a
 * file whose missing folders it creates, and reports failure through LastError, which is prefixed
 * with the path. DefaultPath derives the location from XDG_STATE_HOME.
 */
#include "EventJournal.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Local times carry the offset in force at that moment, so the repeated
// hour of the autumn clock change reads twice, told apart.
TEST(EventJournal, LinesCarryTheLocalTimeWithItsOffset)
{
    // TZ is saved, and tzset follows each change so the C library rereads it; restoring it keeps
    // later tests off Berlin time.
    const QByteArray savedTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    EXPECT_EQ(JournalLine(EncodeDateTime(2026, 12, 17, 2, 13, 5), "alarm-raised",
                          "deviation: 34.10 °C, setpoint 37.00 °C, for 10 min"),
              "2026-12-17T02:13:05+01:00\talarm-raised\tdeviation: 34.10 °C, setpoint 37.00 °C, for 10 min");
    // A July time carries +02:00. A tab or newline in the text becomes a space, keeping one event
    // per line with exactly three fields.
    EXPECT_EQ(JournalLine(EncodeDateTime(2026, 7, 1, 12, 0, 0), "port-opened", "tty\tUSB0\nx"),
              "2026-07-01T12:00:00+02:00\tport-opened\ttty USB0 x");
    qputenv("TZ", savedTz);
    tzset();
}

TEST(EventJournal, EventsAreAppendedToTheFileInItsFolder)
{
    QTemporaryDir dir;
    // The fresh temporary folder has no state/harvix, so this write also checks that folders are
    // made.
    EventJournal journal(dir.filePath("state/harvix/events.log"));
    EXPECT_TRUE(journal.Write(EncodeDateTime(2026, 12, 17, 2, 0, 0), "link-lost", "one"));
    EXPECT_TRUE(journal.Write(EncodeDateTime(2026, 12, 17, 2, 1, 0), "link-back", "two"));
    QFile f(journal.Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Splitting gives three parts because the file ends with a newline: two lines and an empty
    // tail.
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("\tlink-lost\tone"));
    EXPECT_TRUE(lines[1].endsWith("\tlink-back\ttwo"));

    // A folder under /proc cannot be created, so the write fails.
    EventJournal nowhere("/proc/no-such/events.log");
    EXPECT_FALSE(nowhere.Write(1, "link-lost", "x"));
    EXPECT_TRUE(nowhere.LastError().startsWith("/proc/no-such/events.log: "));
}

TEST(EventJournal, TheDefaultFollowsXdgStateHome)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(EventJournal::DefaultPath(), "/srv/state/harvix/events.log");
    // A relative value is ignored, as the XDG base directory rules require, and the home's
    // .local/state is used instead.
    qputenv("XDG_STATE_HOME", "relative");
    EXPECT_TRUE(EventJournal::DefaultPath().endsWith("/.local/state/harvix/events.log"));
    qputenv("XDG_STATE_HOME", saved);
}

}  // namespace
