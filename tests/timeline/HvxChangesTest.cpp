// The trail of changes read back: "hvx events --changes" lists only its
// lines, and "hvx report" gives those of its period in a section of their
// own after the alarms, on the two-day log of make_fixtures.py.
#include "HvxRun.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Tool(const char* name) { return QStandardPaths::findExecutable(name); }

// A journal with the changes of a lab's week among its other lines: one
// change before the report's period, the rest in it.
const QByteArray kJournal =
    "2026-12-15T23:50:00+01:00\tsetting-changed\talarms/high: off -> 38.5 by alice\n"
    "2026-12-16T00:10:05+01:00\tprogram-started\tharvix-recorder 1.4.0 by harvix\n"
    "2026-12-16T00:10:05+01:00\tsettings\trecorder/port: ttyUSB0; alarms/high: 38.5 by harvix\n"
    "2026-12-16T00:10:05+01:00\tlog-opened\t/var/lib/harvix/report.hvx, first record 3\n"
    "2026-12-16T00:10:06+01:00\tport-opened\tttyUSB0\n"
    "2026-12-16T10:10:05+01:00\talarm-raised\tdeviation: 38.60 \xc2\xb0""C, setpoint 37.00 \xc2\xb0""C, for 10 min\n"
    "2026-12-16T22:00:00+01:00\tsetting-changed\talarms/deviation: 1 -> off by bob\n"
    "2026-12-17T06:30:00+01:00\tsetting-changed\talarms/deviation: off -> 1 by alice\n"
    "2026-12-17T06:31:00+01:00\tseal-key-made\tkey AbCdEfGh (public key AbCdEfGh) in /var/lib/harvix/seal.key\n"
    "2026-12-17T12:00:00+01:00\tprogram-stopped\tharvix-recorder 1.4.0 by harvix: signal SIGTERM\n";

TEST(HvxChanges, EventsListsOnlyTheChangesAndTheReportThoseOfItsPeriod)
{
    QTemporaryDir dir;
    const QString journal = dir.filePath("events.log");
    {
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kJournal);
    }
    QByteArray changes;
    for (const QByteArray& line : kJournal.split('\n'))
        if (!line.isEmpty() && !line.contains("\tport-opened\t") && !line.contains("\talarm-raised\t"))
            changes += line + '\n';
    const HvxResult listed = RunHvxIn({"events", "--changes", journal});
    EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, changes);
    const HvxResult since = RunHvxIn({"events", "--changes", "--since", "2026-12-17T00:00+01:00", journal});
    EXPECT_EQ(since.out, changes.mid(changes.indexOf("2026-12-17T06:30")));
    EXPECT_EQ(RunHvxIn({"events", "--changes", "--verify", journal}).status, 2);

    const QString pdftotext = Tool("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; scripts/install-deps adds them";
    const QJsonObject expected = LongHistoryJson("report/expected.json").object();
    ASSERT_FALSE(expected.isEmpty());
    const QString pdf = dir.filePath("report.pdf");
    const HvxResult r = RunHvxIn({"report", expected["log"].toString(), "--from", "2026-12-16", "--to", "2026-12-17",
                                  "--tz", "Europe/Berlin", "--events", journal, "--out", pdf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QProcess p;
    p.start(pdftotext, {"-layout", pdf, "-"});
    p.waitForFinished(60000);
    // The PDF's font joins "fi" and "ff" into ligatures, which pdftotext keeps.
    QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    text.replace(QChar(0xfb01), "fi").replace(QChar(0xfb00), "ff").replace(QChar(0xfb02), "fl");
    const qsizetype alarms = text.indexOf("Alarms in the period"), section = text.indexOf("Changes in this period");
    ASSERT_GE(section, 0) << text.toStdString();
    EXPECT_LT(alarms, section) << "the changes come after the alarms";
    const QString listedChanges = text.mid(section);
    for (const char* wanted :
         {"2026-12-16 00:10:05 +01:00 program-started harvix-recorder 1.4.0 by harvix",
          "2026-12-16 00:10:05 +01:00 log-opened /var/lib/harvix/report.hvx, first record 3",
          "2026-12-16 22:00 +01:00 setting-changed alarms/deviation: 1 -> off by bob",
          "2026-12-17 06:30 +01:00 setting-changed alarms/deviation: off -> 1 by alice",
          "2026-12-17 12:00 +01:00 program-stopped harvix-recorder 1.4.0 by harvix: signal SIGTERM"})
        EXPECT_TRUE(listedChanges.contains(QString::fromUtf8(wanted))) << wanted << "\nin\n" << text.toStdString();
    // Before the period: not listed; an alarm is not a change.
    EXPECT_FALSE(listedChanges.contains("off -> 38.5")) << text.toStdString();
    EXPECT_FALSE(listedChanges.contains("38.60")) << text.toStdString();
}

}  // namespace
