// Tears that a power cut leaves in a minute's rewrite, found without a
// sidecar: a minute repeated or skipped among the sample times, exactly at a
// disk sector boundary.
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

TEST(RecordTear, AMinuteRepeatedOrSkippedAtASectorBoundaryIsATear)
{
    const QByteArray old = Window(500), fresh = Window(501);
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
        {"old sectors, then new: a minute missing", Spliced(old, fresh, 2880), 30, 2},
    };
    for (const auto& t : tears) {
        SCOPED_TRACE(t.what);
        const auto tear = FindRecordTear(index, t.record.constData());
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
        {"the temperatures new, the rest old: nothing shows it", Spliced(fresh, old, LogRecordLayout::Setpoints)},
        {"texts new, times old", Spliced(fresh, old, kTimes)},
        {"an empty record", SerializeLogBlock(TLogBlock{})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(FindRecordTear(3, c.record.constData()));
    }
    // The same splice at a boundary of another record's sectors is a gap
    // of the program's, not a tear.
    EXPECT_FALSE(FindRecordTear(0, Spliced(fresh, old, 2880).constData()));
}

TEST(RecordTear, ATornBlockShowsFailedSamplesFromTheCutOn)
{
    TLogBlock block = DeserializeLogBlock(Spliced(Window(501), Window(500), 2880).constData());
    const auto tear = MarkTornSamplesFailed(block, 3, "-1000.00");
    ASSERT_TRUE(tear);
    EXPECT_EQ(block.Temperatures[29].Text(), QString::number(30 + (501 - 90) / 100.0, 'f', 2));
    for (int i = 30; i < kBlockSlots; ++i) {
        EXPECT_EQ(block.Temperatures[i].Text(), "-1000.00");
        EXPECT_EQ(block.Setpoints[i].Text(), "-1000.00");
    }
    TLogBlock whole = DeserializeLogBlock(Window(501).constData());
    EXPECT_FALSE(MarkTornSamplesFailed(whole, 3, "-1000.00"));
    EXPECT_EQ(SerializeLogBlock(whole), Window(501));
}

}  // namespace
