// Tears that a power cut may leave in a minute's rewrite, found without a
// sidecar: a minute repeated, or times running backwards, exactly at a disk
// sector boundary. A skipped minute is a session's own gap, never a tear.
#include "LogFileTestSupport.h"
#include "RecordTear.h"

namespace {

// The record of a full window whose newest sample is minute `newest`.
QByteArray Window(int newest)
{
    TLogBlock block;
    const TDateTime origin = EncodeDateTime(2026, 3, 10, 8, 0, 12);
    for (int i = 0; i < kBlockSlots; ++i) {
        const int minute = newest - (kBlockSlots - 1 - i);
        block.Temperatures[i].SetText(QString::number(30 + minute / 100.0, 'f', 2));
        block.Setpoints[i].SetText("37.00");
        block.SampleTimes[i] = origin + minute / 1440.0;
    }
    block.BlockStart = origin + (newest - 119) / 1440.0;
    block.BlockEnd = block.SampleTimes[119];
    return SerializeLogBlock(block);
}

// `first` up to record offset `cut`, `second` from there on.
QByteArray Spliced(const QByteArray& first, const QByteArray& second, qint64 cut)
{
    return first.left(cut) + second.mid(cut);
}

constexpr qint64 kTimes = LogRecordLayout::SampleTimes;

// The sample whose time's bytes start at or after `boundary` (a record
// offset), the first one past a sector boundary there.
int FirstSlotFrom(qint64 boundary) { return static_cast<int>((boundary - kTimes + 7) / 8); }

TEST(RecordTear, AMinuteRepeatedOrRunningBackwardsAtASectorBoundaryMayBeATear)
{
    const QByteArray old = Window(500), fresh = Window(501);
    QByteArray backwards = fresh;  // the times from slot 30 on one hour behind
    for (int i = 30; i < kBlockSlots; ++i)
        WriteLittleEndianDouble(ReadLittleEndianDouble(fresh.constData() + kTimes + 8 * i) - 1.0 / 24,
                                backwards.data() + kTimes + 8 * i);
    // Record 3 starts 192 bytes into a sector: its boundaries among the times
    // lie at record offsets 2880 and 3392, slots 30 and 94.
    constexpr qint64 index = 3;
    const struct {
        const char* what;
        QByteArray record;
        int firstSlot;
        int minutesApart;
    } tears[] = {
        {"new sectors, then old: a minute twice", Spliced(fresh, old, 2880), 30, 0},
        {"the cut at the next boundary", Spliced(fresh, old, 3392), 94, 0},
        {"times running backwards at a boundary", backwards, 30, -59},
    };
    for (const auto& t : tears) {
        SCOPED_TRACE(t.what);
        const auto tear = FindPossibleTear(index, t.record.constData());
        ASSERT_TRUE(tear);
        EXPECT_EQ(tear->firstSlot, t.firstSlot);
        EXPECT_EQ(tear->previousSlot, t.firstSlot - 1);
        EXPECT_EQ(tear->offset, kTimes + 8 * t.firstSlot);
        EXPECT_EQ(tear->minutesApart, t.minutesApart);
    }
}

TEST(RecordTear, WhatNoTearLeavesIsNoTear)
{
    const QByteArray old = Window(500), fresh = Window(501);
    QByteArray gap = fresh;  // a minute the program did not log, mid-sector
    for (int i = 0; i < 40; ++i)
        WriteLittleEndianDouble(ReadLittleEndianDouble(gap.constData() + kTimes + 8 * i) - 1.0 / 1440,
                                gap.data() + kTimes + 8 * i);
    const struct {
        const char* what;
        QByteArray record;
    } cases[] = {
        {"a whole record", fresh},
        {"a gap away from any boundary", gap},
        {"old sectors, then new: a minute missing, as a reopened port leaves it", Spliced(old, fresh, 2880)},
        {"the temperatures new, the rest old: nothing shows it", Spliced(fresh, old, LogRecordLayout::Setpoints)},
        {"texts new, times old", Spliced(fresh, old, kTimes)},
        {"an empty record", SerializeLogBlock(TLogBlock{})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(FindPossibleTear(3, c.record.constData()));
    }
    // The same splice at a boundary of another record's sectors is a clock
    // set back of the program's, not a tear.
    EXPECT_FALSE(FindPossibleTear(0, Spliced(fresh, old, 2880).constData()));
}

// A session skips a minute whenever a reopened port's first tick falls in a
// new minute; wherever that lands, it is no tear: every sector boundary
// among the times, in records of each of the eight alignments a record can
// have on the disk.
TEST(RecordTear, ASkippedMinuteAtEverySectorBoundaryIsNoTear)
{
    const QByteArray before = Window(500), after = Window(501);
    int boundaries = 0;
    for (qint64 index = 0; index < 8; ++index) {
        const qint64 start = index * kLogRecordSize;
        for (qint64 b = (start + kTimes) / kDiskSectorSize * kDiskSectorSize + kDiskSectorSize;
             b < start + kTimes + 8 * kBlockSlots; b += kDiskSectorSize) {
            const int first = FirstSlotFrom(b - start);
            if (first == 0 || first >= kBlockSlots)
                continue;
            // The minutes before `first` one earlier: minute first-1 skipped.
            const QByteArray skipped = Spliced(before, after, kTimes + 8 * first);
            SCOPED_TRACE(QString("record %1, boundary at byte %2, slot %3").arg(index).arg(b - start).arg(first).toStdString());
            EXPECT_FALSE(FindPossibleTear(index, skipped.constData()));
            ++boundaries;
        }
    }
    EXPECT_GE(boundaries, 8);
}

}  // namespace
