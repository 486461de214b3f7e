// A log holding texts that no logging session writes: the block graph, the
// whole-file graph, hvx csv and hvx verify all take the receiver's conversion
// for a stored number, so they agree on which minute holds which value and
// which text is damage, and a text the receiver takes ("37.", "+37.50",
// " 37.50", "3.75e1") is a reading everywhere.
#include "BlockTable.h"
#include "LogFile.h"
#include "LogVerifier.h"
#include "MinuteBuckets.h"
#include "MinuteCsv.h"
#include "SampleLoading.h"
#include "StoredNumber.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <optional>

namespace {

const QTimeZone kZone("Europe/Berlin");
const TDateTime kStart = EncodeDateTime(2026, 12, 16, 10, 0, 0);

// One record: three minutes, the middle one holding `text`.
QString LogWithMiddleText(const QTemporaryDir& dir, const QString& text)
{
    TLogBlock block;
    const QString texts[] = {"36.00", text, "36.50"};
    for (int k = 0; k < 3; ++k) {
        const int slot = kBlockSlots - 3 + k;
        block.Temperatures[slot].SetText(texts[k]);
        block.Setpoints[slot].SetText("37.00");
        block.SampleTimes[slot] = kStart + (k + 1) / 1440.0;
    }
    block.BlockStart = kStart;
    block.BlockEnd = kStart + 3 / 1440.0;
    block.MaxTemp = kMaxTempNotSet;
    block.MinTemp = kMinTempNotSet;
    const QString path = dir.filePath("texts.hvx");
    CreateLogFile(path, block);
    return path;
}

struct Answer {
    bool minuteLogged = true;       // the minute is in the log at all
    std::optional<double> value;    // what is drawn and exported
    bool damage = false;            // said to be damaged / ends the block graph
};

Answer BlockGraph(const QString& path)
{
    BlockTable table;
    PackBlockNewestFirst(ReadLogBlock(path, 0), table.Writer());
    PlotSamples samples;
    LoadGridSamples(samples, table.Reader(), GridRowOrder::NewestFirst, 2026);
    Answer a;
    // The table holds the sampled minutes only, newest first: three rows when
    // the middle minute was sampled. Loading that ended at the middle row
    // never reaches the oldest minute's.
    a.minuteLogged = !table.Cell(1, 3).isEmpty();
    if (!a.minuteLogged)
        return a;
    a.damage = samples.Temps[kBlockSlots - 3] == 0;
    const double middle = samples.Temps[kBlockSlots - 2];
    if (!a.damage && middle != kFailedSample)
        a.value = middle;
    return a;
}

Answer WholeFile(const QString& path)
{
    const std::optional<TimeRange> extent = LogMinuteExtent(path, kZone);
    const MinuteBuckets buckets = LoadMinuteBuckets(path, kZone, *extent, 1000);
    Answer a;
    a.minuteLogged = false;
    for (int i = 0; i < static_cast<int>(buckets.Buckets().size()); ++i) {
        const MinuteBucket& b = buckets.Buckets()[static_cast<size_t>(i)];
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(buckets.BucketStart(i), kZone);
        if (b.minutes == 0 || at.time().minute() != 2)
            continue;
        a.minuteLogged = true;
        if (b.temperature.count > 0)
            a.value = b.temperature.Mean();
    }
    return a;
}

Answer Csv(const QString& path)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteMinuteCsv(path, TimeRange{}, kZone, CsvTimes::Local, out);
    Answer a;
    a.minuteLogged = false;
    for (const QByteArray& row : out.data().split('\n')) {
        const QList<QByteArray> fields = row.trimmed().split(',');
        if (!fields[0].startsWith("2026-12-16T10:02:00"))
            continue;
        a.minuteLogged = true;
        if (!fields[1].isEmpty())
            a.value = fields[1].toDouble();
    }
    return a;
}

Answer Verify(const QString& path)
{
    Answer a;
    LogVerifier verifier(kZone, [&](const QString& finding) {
        if (finding.contains(QString("temperature slot %1:").arg(kBlockSlots - 2)))
            a.damage = true;
    });
    verifier.Verify(path);
    return a;
}

TEST(RecordTextAgreement, EveryReaderGivesTheSameAnswer)
{
    const struct {
        const char* text;
        bool logged;
        std::optional<double> value;
        bool damage;
    } cases[] = {
        {"37.50", true, 37.5, false},
        {"37,50", true, 37.5, false},     // written under a decimal-comma region
        {"-1000.00", true, {}, false},    // the failed-sample marker: a gap, not damage
        {"-1000,00", true, {}, false},
        {"37.", true, 37.0, false},
        {"+37.50", true, 37.5, false},
        {" 37.50", true, 37.5, false},
        {"3.75e1", true, 37.5, false},
        {"37.5x", true, {}, true},
        {"nan", true, {}, true},
        {"", false, {}, false},           // a slot never sampled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QTemporaryDir dir;
        const QString path = LogWithMiddleText(dir, c.text);
        const Answer graph = BlockGraph(path), whole = WholeFile(path), csv = Csv(path), verify = Verify(path);
        EXPECT_EQ(graph.minuteLogged, c.logged);
        EXPECT_EQ(whole.minuteLogged, c.logged);
        EXPECT_EQ(csv.minuteLogged, c.logged);
        EXPECT_EQ(graph.value, c.value);
        EXPECT_EQ(whole.value, c.value);
        EXPECT_EQ(csv.value, c.value);
        EXPECT_EQ(graph.damage, c.damage);
        EXPECT_EQ(verify.damage, c.damage);
    }
}

}  // namespace
