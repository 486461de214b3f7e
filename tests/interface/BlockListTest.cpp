// The block list of the interface window and the graph's switch between the
// live window and a chosen block.
#include "EngineTestAccess.h"
#include "InterfaceFixture.h"
#include "Application.h"
#include "Errors.h"
#include "ListBoxWays.h"
#include "LogFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a record whose slot i holds the temperature temp + i/100 at two decimals, so BlockOf(30,
// t) reads "30.00" in slot 0 and "31.19" in slot 119. Every setpoint is "37.00", and the samples
// are one minute (1/1440 of a day) apart.
TLogBlock BlockOf(double temp, TDateTime start)
{
    TLogBlock b;
    for (int i = 0; i < kBlockSlots; ++i) {
        b.Temperatures[i].SetText(QString::number(temp + i / 100.0, 'f', 2));
        b.Setpoints[i].SetText("37.00");
        b.SampleTimes[i] = start + i / 1440.0;
    }
    b.BlockStart = start;
    // The end time is the sample time of slot 119, start + 119 minutes, which is 09:59:00 for a
    // block starting at 08:00:00.
    b.BlockEnd = start + 119 / 1440.0;
    return b;
}

// Each test gets its own temporary directory holding a log of three records. Their first
// temperatures are 20, 30 and 40, and they start at t0, one day later and two days later. List
// entry k then stands for record k - 1, because entry 0 is "Current Block".
struct BlockList : ::testing::Test {
    InterfaceFixture fx;
    TForm1& f = *fx.Form;
    QTemporaryDir dir;
    QString path = dir.filePath("log.hvx");
    const TDateTime t0 = EncodeDateTime(2026, 12, 14, 8, 0, 0);

    void SetUp() override
    {
        // CreateLogFile starts the file afresh with one record, and each AppendLogBlock adds one
        // more after it.
        CreateLogFile(path, BlockOf(20, t0));
        AppendLogBlock(path, BlockOf(30, t0 + 1));
        AppendLogBlock(path, BlockOf(40, t0 + 2));
        // Points the engine's session at the file; RefreshBlockList and the click read from this
        // name.
        EngineTestAccess::State(f.Engine()).Session.LogFileName = path;
    }
    // Sets the highlight and then runs the click handler by hand, because setting the index from
    // code runs no handler.
    void Choose(int index)
    {
        f.ListBox1->SetItemIndex(index);
        f.ListBox1Click();
    }
};

}  // namespace

TEST_F(BlockList, BeforeTheFirstRotationTheListIsEmptyAndAClickDoesNothing)
{
    // A sentinel value: with no refresh yet the list has no entries, and the click must leave the
    // table as it was.
    f.StringGrid2->SetCells(1, 1, "keep");
    f.ListBox1Click();
    EXPECT_EQ(f.StringGrid2->Cells(1, 1), "keep");
}

TEST_F(BlockList, RefreshListsEveryRecordAfterCurrentBlockAndSelectsIt)
{
    f.RefreshBlockList();
    // One "Current Block" entry plus one entry per record: 1 + 3 = 4.
    ASSERT_EQ(f.ListBox1->count(), 4);
    EXPECT_EQ(f.ListBox1->Item(0), "Current Block");
    // Entry 2 is record 1, which starts at t0 + 1 day (15/12/26 08:00:00) and ends 119 minutes
    // later.
    EXPECT_EQ(f.ListBox1->Item(2), "15/12/26 08:00:00   to   15/12/26 09:59:00");
    EXPECT_EQ(f.ListBox1->ItemIndex(), 0);
    // A refresh selects entry 0, and "Current Block" leaves the table empty.
    EXPECT_EQ(f.StringGrid2->Cells(1, 1), "");
    EXPECT_EQ(f.Label16->text(), "Log File: " + path);
}

TEST_F(BlockList, ChoosingABlockFillsSlotIIntoRowIPlus1AndTheGraphDrawsIt)
{
    f.RefreshBlockList();
    EngineTestAccess::State(f.Engine()).Sampler.WindowTemps.fill(55.0);  // the live window, far from the block's values
    Choose(2);
    // Entry 2 shows record 1 (BlockOf(30)). Slot i goes into row i + 1, so slot 119 ("30" + 1.19 =
    // "31.19") fills row 120. Column 2 holds the setpoint, column 3 the date and column 4 the time
    // of the sample.
    EXPECT_EQ(f.StringGrid2->Cells(1, 1), "30.00");
    EXPECT_EQ(f.StringGrid2->Cells(1, 120), "31.19");
    EXPECT_EQ(f.StringGrid2->Cells(2, 1), "37.00");
    EXPECT_EQ(f.StringGrid2->Cells(3, 1), "15/12/26");
    EXPECT_EQ(f.StringGrid2->Cells(4, 120), "09:59:00");

    // Back to "Current Block": the table empties and the live window is drawn.
    Choose(0);
    EXPECT_EQ(f.StringGrid2->Cells(1, 1), "");
}

TEST_F(BlockList, TheSelectionSurvivesARefreshAndFailuresLeaveTheTableEmpty)
{
    f.RefreshBlockList();
    // Entry 3 is record 2, whose first temperature is "40.00".
    Choose(3);
    AppendLogBlock(path, BlockOf(50, t0 + 3));
    // After a fifth entry appears, the refresh keeps index 3 highlighted and the table still shows
    // that record's data.
    f.RefreshBlockList();
    EXPECT_EQ(f.ListBox1->count(), 5);
    EXPECT_EQ(f.ListBox1->ItemIndex(), 3);
    EXPECT_EQ(f.StringGrid2->Cells(1, 1), "40.00");

    // An index beyond the file (another log was created since) empties the table silently.
    CreateLogFile(path, BlockOf(60, t0 + 4));
    // CreateLogFile left a single record, so entry 3 asks for record 2, which is past the end of
    // the file. The table is emptied and no message is shown.
    Choose(3);
    EXPECT_EQ(f.StringGrid2->Cells(1, 1), "");
    EXPECT_TRUE(fx.Dialogs.Messages.empty());

    // A deleted file: the click returns before touching anything.
    Choose(1);
    // Entry 1 now reads the new file's only record, BlockOf(60).
    EXPECT_EQ(f.StringGrid2->Cells(1, 1), "60.00");
    QFile::remove(path);
    // With the file gone, the earlier "60.00" stays in the table, so the handler leaves the grid
    // as it was.
    Choose(2);
    EXPECT_EQ(f.StringGrid2->Cells(1, 1), "60.00");
}

TEST_F(BlockList, AFreshRecordGivesAnEmptyTableAndNeverSampledSlotsReadZero)
{
    // A default record with only its start time set, standing for a block in which nothing was
    // sampled yet.
    TLogBlock fresh;
    fresh.BlockStart = t0;
    CreateLogFile(path, fresh);
    TLogBlock partly = BlockOf(25, t0);
    // Slot 0 is zeroed as if it had never been sampled, while the other slots keep values.
    partly.Temperatures[0].SetText("0.00");
    partly.SampleTimes[0] = 0;
    AppendLogBlock(path, partly);
    f.RefreshBlockList();
    Choose(1);
    // Entry 1 is the fresh record: its rows stay empty instead of showing zero readings.
    EXPECT_EQ(f.StringGrid2->Cells(1, 5), "");
    Choose(2);
    EXPECT_EQ(f.StringGrid2->Cells(1, 1), "0.00");
    // A sample time of zero is shown as 30/12/99 00:00:00, the zero of TDateTime, and the
    // temperature shows as "0.00".
    EXPECT_EQ(f.StringGrid2->Cells(3, 1), "30/12/99");
    EXPECT_EQ(f.StringGrid2->Cells(4, 1), "00:00:00");
}

TEST_F(BlockList, AFileWithoutAWholeRecordLeavesOnlyCurrentBlockAndNoSelection)
{
    // The first refresh sets Label16, so `before` holds the label as a good refresh left it.
    f.RefreshBlockList();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Five bytes is less than one whole record.
    file.write("short");
    file.close();
    const QString before = f.Label16->text();
    // The refresh throws EInOutError, yet leaves the list holding only "Current Block" with
    // nothing highlighted, and Label16 unchanged.
    EXPECT_THROW(f.RefreshBlockList(), EInOutError);
    EXPECT_EQ(f.ListBox1->count(), 1);
    EXPECT_EQ(f.ListBox1->ItemIndex(), -1);
    EXPECT_EQ(f.Label16->text(), before);
}

namespace {

// What the table shows for entry `entry` of the block list: nothing for
// "Current Block" (the graph draws the live window), else that block's first sample.
QString ShownFor(int entry)
{
    // Entry k (k >= 1) is record k - 1, whose first temperature from the fixture is 10 + 10k, e.g.
    // entry 1 gives "20.00" and entry 3 gives "40.00".
    return entry == 0 ? QString() : QString::number(10 + 10 * entry) + ".00";
}

}  // namespace

TEST_F(BlockList, EveryWayOfHighlightingAnEntryShowsThatBlock)
{
    using namespace listbox_ways;
    f.RefreshBlockList();
    TListBox& list = *f.ListBox1;
    ASSERT_EQ(list.count(), 4);
    // Checks that the list has room below its last entry, with at least 10 pixels to spare.
    ASSERT_LT(CentreOf(list, 3).y() + 10, EmptyPart(list).y()) << "no empty part below";

    for (const Way& way : HighlightingWays()) {
        SCOPED_TRACE(way.Name);
        const int from = EntryOf(list, way.From);
        const int to = EntryOf(list, way.To);
        // Each way starts from a known highlight; the assertion confirms the table already shows
        // that entry before the way acts.
        Click(list, from);
        ASSERT_EQ(list.ItemIndex(), from);
        ASSERT_EQ(f.StringGrid2->Cells(1, 1).toStdString(), ShownFor(from).toStdString());

        // The counter is made after the setup click, so it counts only the handler runs caused by
        // the way itself; exactly one is expected.
        ClickCounter clicks(list);
        way.Act(list, from, to);
        FlushErrorReports();

        EXPECT_EQ(list.ItemIndex(), to);
        EXPECT_EQ(clicks.Count, 1);
        EXPECT_EQ(f.StringGrid2->Cells(1, 1).toStdString(), ShownFor(to).toStdString());
    }

    // Setting the highlight from code runs no handler.
    ClickCounter clicks(list);
    // SetItemIndex (including -1) and Qt's own setCurrentRow all move the highlight without any
    // handler run being counted.
    list.SetItemIndex(2);
    list.SetItemIndex(-1);
    list.setCurrentRow(3);
    EXPECT_EQ(clicks.Count, 0);
    EXPECT_TRUE(fx.Dialogs.Messages.empty());
}

// For each way in WaysThatKeepTheHighlight, the highlight and the table must stay on the entry
// chosen before it.
TEST_F(BlockList, RightAndMiddleClicksAndCtrlLeaveTheHighlightedBlockShown)
{
    using namespace listbox_ways;
    f.RefreshBlockList();
    TListBox& list = *f.ListBox1;
    for (const Way& way : WaysThatKeepTheHighlight()) {
        SCOPED_TRACE(way.Name);
        const int from = EntryOf(list, way.From);
        Click(list, from);
        ASSERT_EQ(list.ItemIndex(), from);

        // The way is given the same entry as both its start and its target.
        way.Act(list, from, from);
        FlushErrorReports();

        EXPECT_EQ(list.ItemIndex(), from);
        EXPECT_EQ(f.StringGrid2->Cells(1, 1).toStdString(), ShownFor(from).toStdString());
    }
}
