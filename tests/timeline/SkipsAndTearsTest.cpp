// Records read without a sidecar whose times skip or repeat a minute at a
// disk sector boundary. A skip is what a session leaves when a reopened
// port's first tick falls in a new minute: a gap, noted, never damage. A
// repeat may be a write cut short: the integrity check names it as possible.
// Either way the CSV gives every stored reading as stored.
#include "LogFile.h"
#include "LogVerifier.h"
#include "MinuteCsv.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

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

struct Checked {
    QStringList findings, notes;
    std::set<QString> temperatures;  // the CSV's temperature texts of record 1
    int emptyRows = 0;
};

// A log of the first record and `second` as record 1, checked and read.
Checked Check(const QByteArray& second)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("run1.hvx");
    CreateLogFile(log, DeserializeLogBlock(Window(-120).constData()));
    QFile file(log);
    EXPECT_TRUE(file.open(QIODevice::Append));
    file.write(second);
    file.close();

    Checked c;
    LogVerifier(
        QTimeZone::utc(), [&](const QString& f) { c.findings << f; }, [&](const QString& n) { c.notes << n; })
        .Verify(log);
    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    WriteMinuteCsv(log, TimeRange{}, QTimeZone::utc(), CsvTimes::Local, csv);
    for (const QByteArray& row : csv.data().split('\n')) {
        // time, temperature, setpoint, block, the clock's pass
        const QList<QByteArray> fields = row.trimmed().split(',');
        if (fields.size() < 5 || fields[3] != "1")
            continue;
        if (fields[1].isEmpty())
            ++c.emptyRows;
        else
            c.temperatures.insert(QString::fromLatin1(fields[1]));
    }
    return c;
}

// Every temperature text the record holds.
std::set<QString> StoredTemperatures(const QByteArray& record)
{
    const TLogBlock b = DeserializeLogBlock(record.constData());
    std::set<QString> texts;
    for (int i = 0; i < kBlockSlots; ++i)
        texts.insert(b.Temperatures[i].Text());
    return texts;
}

// Record 1 starts 64 bytes into a sector; its boundaries among the sample
// times lie before samples 46 and 110 (record offsets 3008 and 3520).
TEST(SkipsAndTears, ASkippedMinuteAtAnySectorBoundaryIsANoteAndEveryReadingIsRead)
{
    for (const int slot : {1, 45, 46, 47, 109, 110, 119}) {
        SCOPED_TRACE(slot);
        // The minutes from `slot` on one later: the minute before it skipped,
        // as the session writes it (times and texts together).
        TLogBlock b = DeserializeLogBlock(Window(0).constData());
        for (int i = slot; i < kBlockSlots; ++i) {
            b.SampleTimes[i] += 1.0 / 1440;
            b.Temperatures[i].SetText(QString::number(30 + (121 + i) / 100.0, 'f', 2));
        }
        const QByteArray record = SerializeLogBlock(b);
        const Checked c = Check(record);
        EXPECT_EQ(c.findings, QStringList{});
        ASSERT_EQ(c.notes.size(), 1);
        EXPECT_TRUE(c.notes[0].startsWith(QString("record 1, samples %1 and %2: 2 minutes apart").arg(slot - 1).arg(slot)))
            << c.notes[0].toStdString();
        EXPECT_EQ(c.emptyRows, 0);
        EXPECT_EQ(c.temperatures, StoredTemperatures(record));
    }
}

TEST(SkipsAndTears, AMinuteRepeatedAtASectorBoundaryIsAPossibleTearAndShownAsStored)
{
    // New sectors, then old: the minute 10:46 there twice.
    const QByteArray torn = Window(1).left(3008) + Window(0).mid(3008);
    const Checked c = Check(torn);
    EXPECT_EQ(c.findings, QStringList{"record 1: possibly torn by a write cut short at byte 3008, a disk sector "
                                      "boundary: samples 45 and 46 are both in the minute 2026-03-10 10:46; unless "
                                      "the clock was set back there, the samples from 46 on may carry the readings "
                                      "of other minutes"});
    EXPECT_EQ(c.notes, QStringList{});
    EXPECT_EQ(c.emptyRows, 0);
    EXPECT_EQ(c.temperatures, StoredTemperatures(torn));
}

}  // namespace
