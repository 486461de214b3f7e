// A record torn by a power cut, read without a sidecar: the integrity check
// names the tear (and not the minute it repeats or skips as a gap of its
// own), and the CSV gives no reading from the cut on.
#include "LogFile.h"
#include "LogVerifier.h"
#include "MinuteCsv.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const TDateTime kFirst = EncodeDateTime(2026, 3, 10, 8, 0, 0);

// A full window ending `shift` minutes after the first record's end, each
// minute's temperature its own.
QByteArray Window(int shift)
{
    TLogBlock b;
    for (int i = 0; i < kBlockSlots; ++i) {
        const int minute = 120 + shift + i;
        b.Temperatures[i].SetText(QString::number(30 + minute / 100.0, 'f', 2));
        b.Setpoints[i].SetText("37.00");
        b.SampleTimes[i] = kFirst + minute / 1440.0;
    }
    b.MaxTemp = 40;
    b.MinTemp = 30;
    b.BlockStart = b.SampleTimes[0];
    b.BlockEnd = b.SampleTimes[119];
    return SerializeLogBlock(b);
}

TEST(TornRecord, IsNamedByTheCheckAndLeftOutOfTheCsv)
{
    // Record 1 starts 64 bytes into a sector: a boundary lies before its
    // sample time 46 (10:46 in the older write, 10:47 in the newer).
    const struct {
        const char* what;
        QByteArray before, after;
        QString finding;
    } cases[] = {
        {"new sectors, then old", Window(1), Window(0),
         "record 1: torn by a write cut short at byte 3008, a disk sector boundary: samples 45 and 46 are both in "
         "the minute 2026-03-10 10:46; the samples from 46 on may carry the readings of other minutes"},
        {"old sectors, then new", Window(0), Window(1),
         "record 1: torn by a write cut short at byte 3008, a disk sector boundary: samples 45 and 46 are two "
         "minutes apart, 2026-03-10 10:45 and 2026-03-10 10:47, the minute between them missing; the samples from "
         "46 on may carry the readings of other minutes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString log = dir.filePath("run1.hvx");
        TLogBlock first = DeserializeLogBlock(Window(-120).constData());
        CreateLogFile(log, first);
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(c.before.left(3008) + c.after.mid(3008));
        file.close();

        QStringList findings;
        LogVerifier(QTimeZone::utc(), [&](const QString& f) { findings << f; }).Verify(log);
        EXPECT_EQ(findings, QStringList{c.finding});

        QBuffer csv;
        csv.open(QIODevice::WriteOnly);
        WriteMinuteCsv(log, TimeRange{}, QTimeZone::utc(), CsvTimes::Local, csv);
        const QList<QByteArray> rows = csv.data().split('\n');
        int readings = 0, failed = 0;
        for (const QByteArray& row : rows) {
            // time, temperature, setpoint, block, the clock's pass
            const QList<QByteArray> fields = row.trimmed().split(',');
            if (fields.size() < 5 || fields[3] != "1")
                continue;
            // The minute a tear repeats comes again as a second pass of the
            // clock: it is past the cut too.
            const bool pastTheCut = row.left(16) >= QByteArray("2026-03-10T10:47") || fields[4] != "0";
            if (pastTheCut) {
                EXPECT_TRUE(row.contains(",,,")) << row.constData();
                ++failed;
            } else {
                EXPECT_FALSE(row.contains(",,,")) << row.constData();
                ++readings;
            }
        }
        EXPECT_GT(readings, 40);
        EXPECT_GT(failed, 70);
    }
}

}  // namespace
