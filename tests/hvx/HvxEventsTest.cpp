// "hvx events": the event journal printed, filtered by --since.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct EventsRun {
    int status = -1;
    QString out, err;
};

EventsRun Events(const QStringList& arguments, const QString& stateHome)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", "Europe/Berlin");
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
    EXPECT_EQ(all.out.toUtf8(), lines);

    const EventsRun later = Events({journal, "--since", "2026-12-17T02:10"}, "/nonexistent");
    EXPECT_EQ(later.status, 0);
    EXPECT_EQ(later.out.toUtf8(), lines.mid(lines.indexOf("2026-12-17T02:13")));
    EXPECT_EQ(later.err, journal + ": 1 lines that are not events left out\n");

    EXPECT_EQ(Events({journal, "--since", "yesterday"}, dir.path()).status, 2);
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(qPrintable(fifo), 0600), 0);
    const EventsRun refused = Events({fifo}, dir.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, fifo + " is a FIFO, not an event journal\n");
}

}  // namespace
