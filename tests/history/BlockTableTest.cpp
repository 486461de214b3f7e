/*
 * Checks how a log block becomes the five-column table the history window shows. The filled slots
 * are packed newest first from row one, under a fixed header row. The slot texts are copied as
 * stored, and the date and time columns follow the regional separators. ExtremeText's line for a
 * stored extreme is checked too. The fixture resets the regional settings before and after each
 * test, so changed separators cannot leak into another test.
 */
#include "BlockTable.h"

#include "HistoryLogs.h"
#include "PeriodText.h"
#include "RegionalSettings.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace history_logs;

class BlockTableTest : public ::testing::Test {
protected:
    void SetUp() override { SetRegional(RegionalSettings{}); }
    void TearDown() override { SetRegional(RegionalSettings{}); }
};

// The slot whose temperature a row shows ("<slot>.00"), -1 for an empty row.
int SlotInRow(const BlockTable& t, int row)
{
    // Taking the part before the first dot turns "37.00" into slot 37. An empty cell, as in the
    // rows past the packed slots, gives -1, so it compares against the end of the expected list.
    const QString temp = t.Cell(1, row);
    return temp.isEmpty() ? -1 : temp.section('.', 0, 0).toInt();
}

TEST_F(BlockTableTest, PacksTheFilledSlotsNewestFirstFromRowOne)
{
    struct Case {
        const char* name;
        std::set<int> emptySlots;
    };
    // leading20 holds slots 0 to 19 and all holds every slot. The "fresh record" case therefore
    // empties the whole block.
    std::set<int> leading20, all;
    for (int i = 0; i < kBlockSlots; ++i) {
        all.insert(i);
        if (i < 20)
            leading20.insert(i);
    }
    const Case cases[] = {
        {"full block", {}},
        {"first 20 slots empty", leading20},
        {"gaps inside the block", {0, 5, 50, 119}},
        {"fresh record", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLogBlock block = NumberedBlock(0);
        // Setting a slot's length to zero is what marks it empty here.
        for (int i : c.emptySlots)
            block.Temperatures[i].SetLength(0);
        const BlockTable table = BlockTableOf(block);

        // Slots are listed from 119 down to 0, skipping the empty ones. With gaps {0, 5, 50, 119},
        // row 1 shows slot 118, row 116 shows slot 1, and the rows after that are empty.
        std::vector<int> expected;  // slots newest first
        for (int i = kBlockSlots - 1; i >= 0; --i)
            if (!c.emptySlots.count(i))
                expected.push_back(i);
        for (int row = 1; row < kBlockTableRows; ++row) {
            const size_t k = static_cast<size_t>(row - 1);
            ASSERT_EQ(SlotInRow(table, row), k < expected.size() ? expected[k] : -1) << row;
            // Past the packed slots, the setpoint, date and time cells must be empty too, not only
            // the temperature.
            if (k >= expected.size()) {
                for (int col = 2; col <= 4; ++col)
                    EXPECT_EQ(table.Cell(col, row), "") << col << "," << row;
            }
        }
        EXPECT_EQ(table.Cell(1, 0), "Temperature °C");
        EXPECT_EQ(table.Cell(2, 0), "Setpoint °C");
        EXPECT_EQ(table.Cell(3, 0), "Date");
        EXPECT_EQ(table.Cell(4, 0), "Time");
        // Column 0 stays empty in every row, the header row included.
        for (int row = 0; row < kBlockTableRows; ++row)
            EXPECT_EQ(table.Cell(0, row), "") << row;
    }
}

TEST_F(BlockTableTest, CopiesTheSlotTextsAsStoredAndFormatsTheSampleTime)
{
    // Slot i is sampled i minutes after the block's start. Row 1 (slot 119) therefore shows
    // 09:59:00, and row 120 (slot 0) shows the start, 08:00:00.
    TLogBlock block = NumberedBlock(0, EncodeDateTime(2025, 6, 1, 8, 0, 0));
    // An empty setpoint does not hide its row: the temperature is still shown and only the
    // setpoint cell is empty.
    block.Setpoints[119].SetText("");           // empty setpoint beside a temperature
    // The table shows the stored 10 characters without parsing them as a number, so "36,5abcdef"
    // appears as it is.
    block.Temperatures[118].SetText("36,5abcdefgh");  // stored cut to 10 characters
    block.Setpoints[118].SetText("x");
    const BlockTable table = BlockTableOf(block);

    EXPECT_EQ(table.Cell(1, 1), "119.00");
    EXPECT_EQ(table.Cell(2, 1), "");
    EXPECT_EQ(table.Cell(3, 1), "01/06/25");
    EXPECT_EQ(table.Cell(4, 1), "09:59:00");
    EXPECT_EQ(table.Cell(1, 2), "36,5abcdef");
    EXPECT_EQ(table.Cell(2, 2), "x");
    EXPECT_EQ(table.Cell(4, 120), "08:00:00");

    // Rebuilding the table after SetRegional picks up the new separators. The same block then
    // gives "01.06.25" and "09-59-00".
    RegionalSettings dotted;
    dotted.DateSeparator = '.';
    dotted.TimeSeparator = '-';
    SetRegional(dotted);
    const BlockTable local = BlockTableOf(block);
    EXPECT_EQ(local.Cell(3, 1), "01.06.25");
    EXPECT_EQ(local.Cell(4, 1), "09-59-00");
}

TEST_F(BlockTableTest, ExtremeTextShowsStoredValuesUnchanged)
{
    struct Case {
        double value;
        TDateTime time;
        const char* text;
    };
    // The value is shown with two decimals and only the time of day is kept. A zero time gives
    // 00:00:00, and 38.255 shows as "38.26".
    const Case cases[] = {
        {0, 0, "0.00°C at : 00:00:00"},                                       // fresh record
        {-1000, EncodeDateTime(2025, 6, 1, 8, 5, 7), "-1000.00°C at : 08:05:07"},  // reset
        {1000, EncodeDateTime(2025, 6, 1, 23, 59, 59), "1000.00°C at : 23:59:59"},
        {38.255, EncodeDateTime(2025, 6, 1, 0, 0, 1), "38.26°C at : 00:00:01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtremeText(c.value, c.time), QString::fromUtf8(c.text));
}

}  // namespace
