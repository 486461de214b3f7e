// The journal's format: the writer's line read back by the reader, the
// file the lines go to, and a reader that stays small whatever the file holds.
#include "EventJournal.h"
#include "IsoTime.h"
#include "JournalLine.h"
#include "JournalReader.h"
#include "ScopedTz.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the writer writes, the reader reads back: the moment (with the offset
// that tells the autumn's repeated hour apart), the word and the text, with
// TABs, line breaks and every other control character of a name or message
// made blanks.
TEST(JournalLine, WhatIsWrittenReadsBack)
{
    ScopedTz berlin("Europe/Berlin");
    const struct {
        TDateTime local;
        const char* word;
        QString text;
        const char* line;
        QString textRead;
    } cases[] = {
        {EncodeDateTime(2026, 12, 17, 2, 13, 5), "alarm-raised", QString::fromUtf8("deviation: 34.10 \u00b0C, setpoint 37.00 \u00b0C, for 10 min"),
         "2026-12-17T02:13:05+01:00\talarm-raised\tdeviation: 34.10 \u00b0C, setpoint 37.00 \u00b0C, for 10 min",
         QString::fromUtf8("deviation: 34.10 \u00b0C, setpoint 37.00 \u00b0C, for 10 min")},
        {EncodeDateTime(2026, 7, 1, 12, 0, 0), "port-opened", "tty\tUSB0\nx\r", "2026-07-01T12:00:00+02:00\tport-opened\ttty USB0 x ",
         "tty USB0 x "},
        // A child's last error line with a terminal's escapes (colour, a
        // window title ended by BEL, C1's one-character CSI, DEL) and a
        // Unicode line separator: none of it reaches the file or `hvx events`.
        {EncodeDateTime(2026, 7, 1, 12, 0, 0), "notify-failed",
         QString::fromUtf8("\x1b[31mno\x1b]0;owned\x07 gw\u009b2J\x7f\u2028end"),
         "2026-07-01T12:00:00+02:00\tnotify-failed\t [31mno ]0;owned  gw 2J  end", " [31mno ]0;owned  gw 2J  end"},
        // Either side of the spring change, and of the autumn's.
        {EncodeDateTime(2026, 3, 29, 1, 59, 59), "link-lost", "a", "2026-03-29T01:59:59+01:00\tlink-lost\ta", "a"},
        {EncodeDateTime(2026, 3, 29, 3, 0, 0), "link-back", "b", "2026-03-29T03:00:00+02:00\tlink-back\tb", "b"},
        {EncodeDateTime(2026, 10, 25, 3, 30, 0), "error", "c", "2026-10-25T03:30:00+01:00\terror\tc", "c"},
        {EncodeDateTime(2026, 12, 31, 23, 59, 59), "logging-stopped", "", "2026-12-31T23:59:59+01:00\tlogging-stopped\t", ""},
    };
    for (const auto& c : cases) {
        const QString line = JournalLine(c.local, c.word, c.text);
        EXPECT_EQ(line, QString::fromUtf8(c.line));
        const std::optional<JournalEvent> read = ParseEventJournalLine(line);
        ASSERT_TRUE(read.has_value()) << c.line;
        EXPECT_EQ(read->word, c.word);
        EXPECT_EQ(read->text, c.textRead);
        EXPECT_EQ(read->time.LocalMs(), QDateTime(ToQDateTime(c.local).date(), ToQDateTime(c.local).time(),
                                                  QTimeZone::utc()).toMSecsSinceEpoch());
    }
    // The two passes through the repeated hour: the same wall-clock text,
    // told apart by the offset, an hour apart.
    const Instant first{QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc()).toMSecsSinceEpoch(), 7200};
    const Instant second{first.utcMs + 3600000, 3600};
    const auto a = ParseEventJournalLine(FormatJournalLine({first, "error", "x", {}}));
    const auto b = ParseEventJournalLine(FormatJournalLine({second, "error", "x", {}}));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(IsoLocalTime(a->time), "2026-10-25T02:30:00+02:00");
    EXPECT_EQ(IsoLocalTime(b->time), "2026-10-25T02:30:00+01:00");
    EXPECT_EQ(b->time.utcMs - a->time.utcMs, 3600000);
}

TEST(JournalLine, ReadsTheJournalsLinesAndNothingElse)
{
    const auto event = ParseEventJournalLine(
        u"2026-12-17T02:13:05+01:00\talarm-raised\tdeviation: 34.10 \u00b0C, setpoint 37.00 \u00b0C, for 10 min\r");
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->time.utcMs, QDateTime(QDate(2026, 12, 17), QTime(1, 13, 5), QTimeZone::utc()).toMSecsSinceEpoch());
    EXPECT_EQ(event->time.offsetSeconds, 3600);
    EXPECT_EQ(event->word, "alarm-raised");
    EXPECT_EQ(event->text, u"deviation: 34.10 \u00b0C, setpoint 37.00 \u00b0C, for 10 min");
    EXPECT_TRUE(IsAlarmEvent(*event));
    EXPECT_EQ(AlarmKindOf(*event), AlarmKind::Deviation);

    const auto link = ParseEventJournalLine(u"2026-12-17T02:13:05-05:30\tlink-lost\tno reading\tfor 30 s");
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->time.offsetSeconds, -(5 * 3600 + 1800));
    EXPECT_EQ(link->text, "no reading\tfor 30 s");
    EXPECT_FALSE(IsAlarmEvent(*link));
    EXPECT_EQ(AlarmKindOf(*ParseEventJournalLine(u"2026-12-17T02:13:05Z\talarm-cleared\tcommunication: back")),
              AlarmKind::Communication);
    EXPECT_EQ(AlarmKindOf(*link), std::nullopt);

    for (const char16_t* bad : {
             u"2026-12-17T02:13:05+01:00 alarm-raised deviation",     // blanks, not tabs
             u"2026-12-17T02:13:05+01:00\talarm-raised",              // no text field
             u"2026-12-17T02:13:05+01:00\talarm-exploded\tdeviation:", // not a journal word
             u"2026-12-17T02:13:05\talarm-raised\tdeviation:",         // no offset
             u"2026-02-30T02:13:05+01:00\talarm-raised\tdeviation:",   // no such day
             u"2026-12-17T24:13:05+01:00\talarm-raised\tdeviation:",
             u"17/12/2026 02:13:05\talarm-raised\tdeviation:",
             u"",
         })
        EXPECT_FALSE(ParseEventJournalLine(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

TEST(EventJournal, EventsAreAppendedToTheFileInItsFolder)
{
    QTemporaryDir dir;
    EventJournal journal(dir.filePath("state/harvix/events.log"));
    EXPECT_TRUE(journal.Write(EncodeDateTime(2026, 12, 17, 2, 0, 0), "link-lost", "one"));
    EXPECT_TRUE(journal.Write(EncodeDateTime(2026, 12, 17, 2, 1, 0), "link-back", "two"));
    const QList<QByteArray> lines = FileBytes(journal.Path()).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("\tlink-lost\tone\t"));
    EXPECT_TRUE(lines[1].contains("\tlink-back\ttwo\t"));

    EventJournal nowhere("/proc/no-such/events.log");
    EXPECT_FALSE(nowhere.Write(1, "link-lost", "x"));
    EXPECT_TRUE(nowhere.LastError().startsWith("/proc/no-such/events.log: "));
}

TEST(EventJournal, TheDefaultFollowsXdgStateHome)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(EventJournal::DefaultPath(), "/srv/state/harvix/events.log");
    qputenv("XDG_STATE_HOME", "relative");
    EXPECT_TRUE(EventJournal::DefaultPath().endsWith("/.local/state/harvix/events.log"));
    qputenv("XDG_STATE_HOME", saved);
}

// A FIFO at the journal's path once held the recorder in open() for ever.
// It is refused at once, said once, and the program goes on.
TEST(EventJournal, AFifoIsRefusedAtOnceAndSaidOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("events.log");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EventJournal journal(path);
    QStringList told;
    journal.OnFailure([&](const QString& m) { told << m; });
    EXPECT_FALSE(journal.Write(1, "link-lost", "x"));
    EXPECT_FALSE(journal.Write(1, "link-back", "y"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].toStdString(), (path + " is a FIFO, not an event journal").toStdString());
    EXPECT_EQ(journal.LostLines(), 2);
}

// A full disk took part of a line; the next event was glued to that part and
// the readers lost it. A short write is cut back off, and the next line
// starts at a line's beginning.
TEST(EventJournal, ALineTheDiskCutShortIsTakenBackOff)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("events.log");
    EventJournal journal(path);
    ASSERT_TRUE(journal.Write(EncodeDateTime(2026, 12, 17, 12, 0, 0), "link-lost", "first"));
    const qint64 before = FileBytes(path).size();

    // The file may grow by 10 bytes more: the next line is longer.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = static_cast<rlim_t>(before + 10);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QStringList told;
    journal.OnFailure([&](const QString& m) { told << m; });
    const bool written = journal.Write(EncodeDateTime(2026, 12, 17, 12, 10, 44), "link-back", "cut short");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_FALSE(written);
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(FileBytes(path).size(), before);
    ASSERT_TRUE(journal.Write(EncodeDateTime(2026, 12, 17, 12, 11, 0), "link-lost", "after"));
    int events = 0;
    for (const QByteArray& line : FileBytes(path).split('\n'))
        if (!line.isEmpty()) {
            EXPECT_TRUE(ParseEventJournalLine(QString::fromUtf8(line)).has_value()) << line.constData();
            ++events;
        }
    EXPECT_EQ(events, 2);
}

// One line of 100 MB once took 112 MB to print. Lines longer than any the
// program writes are skipped and counted, the lines around them read.
TEST(JournalReader, AnOverlongLineIsSkippedAndCounted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("events.log");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a\n");
    f.write(QByteArray(3 * JournalReader::kMaxLineBytes + 17, 'x'));
    f.write("\nb\r\n\nc");
    f.close();
    JournalReader reader(path);
    QList<QByteArray> lines;
    QByteArray line;
    while (reader.Next(line))
        lines << line;
    EXPECT_EQ(lines, (QList<QByteArray>{"a", "b\r", "", "c"}));
    EXPECT_EQ(reader.OverlongLines(), 1);
}

}  // namespace
