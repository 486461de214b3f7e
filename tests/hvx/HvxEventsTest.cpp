// "hvx events": the event journal printed, filtered by --since.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// status stays -1 when hvx does not finish within 30 s, so such a run fails every status check.
struct EventsRun {
    int status = -1;
    QString out, err;
};

EventsRun Events(const QStringList& arguments, const QString& stateHome)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Berlin time makes "--since 2026-12-17T02:10" a local time. 02:10 in Berlin is 01:10 UTC, so
    // 02:00+01:00 is left out while 02:13+01:00 is kept.
    env.insert("TZ", "Europe/Berlin");
    // XDG_STATE_HOME points hvx at <dir>/harvix/events.log, the journal read when no file is
    // named.
    env.insert("XDG_STATE_HOME", stateHome);
    p.setProcessEnvironment(env);
    p.start(HVX_PATH, QStringList{"events"} + arguments);
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(HvxEvents, PrintsTheJournalFromAGivenTimeOn)
{
    QTemporaryDir dir;
    const QString journal = dir.filePath("harvix/events.log");
    QDir().mkpath(dir.filePath("harvix"));
    // The last line is in UTC: 01:20Z is 02:20 in Berlin, after 02:10, so --since keeps it even
    // though it follows a later time.
    const QByteArray lines =
        "2026-12-17T02:00:00+01:00\tport-opened\tttyUSB0\n"
        "not an event\n"
        "2026-12-17T02:13:05+01:00\talarm-raised\tdeviation: 34.10 °C, setpoint 37.00 °C, for 10 min\n"
        "2026-12-17T01:20:00Z\talarm-acknowledged\tdeviation: acknowledged\n";
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines);
    }
    const EventsRun all = Events({}, dir.path());  // the default journal
    EXPECT_EQ(all.status, 0);
    // Without --since the whole file is printed byte for byte, including the line that is not an
    // event.
    EXPECT_EQ(all.out.toUtf8(), lines);

    // A state home that does not exist shows that the named file is read, not the default journal.
    const EventsRun later = Events({journal, "--since", "2026-12-17T02:10"}, "/nonexistent");
    EXPECT_EQ(later.status, 0);
    EXPECT_EQ(later.out.toUtf8(), lines.mid(lines.indexOf("2026-12-17T02:13")));
    // With --since, the malformed line is dropped from the output and counted on standard error.
    EXPECT_EQ(later.err, journal + ": 1 lines that are not events left out\n");

    // A --since value that is not a date and time is a usage error, status 2.
    EXPECT_EQ(Events({journal, "--since", "yesterday"}, dir.path()).status, 2);
    const QString fifo = dir.filePath("fifo");
    // A FIFO with no writer would block a reader. hvx must refuse it by its file type, with status
    // 1.
    ASSERT_EQ(::mkfifo(qPrintable(fifo), 0600), 0);
    const EventsRun refused = Events({fifo}, dir.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, fifo + " is a FIFO, not an event journal\n");
}

// The chain's status as "hvx verify" gives a log's: 0 clean, 1 findings
// (named on standard output), 2 a journal that cannot be read. Lines of an
// earlier version before the chain are counted, not found.
TEST(HvxEvents, VerifyChecksTheChain)
{
    QTemporaryDir dir;
    // This seeds the chain. Each line's link is the first 16 hex digits of SHA-256 over the
    // previous link followed by the line's body.
    QByteArray previous = "0000000000000000";
    // This first line has no link field: it is the line before the chain that verify counts as
    // unchained.
    QByteArray journal = "2026-12-17T01:00:00+01:00\tport-opened\tttyUSB0\n";
    for (const QByteArray body : {QByteArray("2026-12-17T02:00:00+01:00\tport-opened\tttyUSB0"),
                                  QByteArray("2026-12-17T02:13:05+01:00\tlink-lost\tno reading for 30 s"),
                                  QByteArray("2026-12-17T02:14:00+01:00\tlink-back\treading again")}) {
        previous = QCryptographicHash::hash(previous + body, QCryptographicHash::Sha256).toHex().left(16);
        // A chained line is its body, a tab and its link. The second chained line's link is hashed
        // from the first line's link plus its own body.
        journal += body + '\t' + previous + '\n';
    }
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString clean = write("clean.log", journal);
    const EventsRun ok = Events({clean, "--verify"}, dir.path());
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "");
    // A journal no seal key signed: the unkeyed chain's limits are said.
    const QString unsignedNote = "note: no line of the journal is signed (sealed-journal): its chain shows damage and "
                                 "careless edits, but whoever may write the journal can rewrite it whole; signed "
                                 "lines come with a seal key\n";
    EXPECT_EQ(ok.err, unsignedNote + clean + ": 4 lines, 3 chained, 1 unchained before the chain begins, 0 signed, no "
                                             "findings\n");

    const QString edited = write("edited.log", QByteArray(journal).replace("30 s", "3 s"));
    const EventsRun found = Events({"--verify", edited}, dir.path());
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.out, "line 3 does not follow from the line before it: edited, or a line before it removed\n");
    EXPECT_EQ(found.err, unsignedNote + edited +
                             ": 4 lines, 3 chained, 1 unchained before the chain begins, 0 signed, 1 findings\n");
    // Against the lab's key, a journal no line of which is signed is a finding.
    const EventsRun againstKey = Events({clean, "--verify", "--key", QString(43, 'A') + "="}, dir.path());
    EXPECT_EQ(againstKey.status, 1);
    EXPECT_TRUE(againstKey.out.startsWith("no line of the journal is signed with key")) << againstKey.out.toStdString();

    const EventsRun missing = Events({dir.filePath("none.log"), "--verify"}, dir.path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.err.startsWith(dir.filePath("none.log") + ": ")) << missing.err.toStdString();
    // --since is not accepted together with --verify; the combination is a usage error.
    EXPECT_EQ(Events({clean, "--verify", "--since", "2026-12-17"}, dir.path()).status, 2);
}

}  // namespace
