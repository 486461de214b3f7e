/*
 * Tests LoadGridSamples, which reads a table through a GridCellReader callback taking (column,
 * row) into a PlotSamples and returns a phase. FakeGrid serves four columns (temperature,
 * setpoint, date, time) from rows 1 upward and records every cell read. This lets the tests show
 * where loading stops. The fixture resets regional settings before and after each test, because
 * number and date parsing depend on them.
 */
#include "SampleLoading.h"

#include "Formats.h"
#include "RegionalSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

struct Row {
    QString temp, setpoint, date, time;
};

// Grid rows 1.. in order; cells beyond them are empty.
class FakeGrid {
public:
    // Rows are stored from index 0 but served from row 1, so table row r is rows_[r - 1].
    explicit FakeGrid(std::vector<Row> rows) : rows_(std::move(rows)) {}
    GridCellReader Reader()
    {
        // The lambda captures this, so the FakeGrid must outlive the reader it hands out. Every
        // call is counted before it is answered, including calls for cells outside the table.
        return [this](int col, int row) {
            ++reads_[{col, row}];
            if (row < 1 || row > static_cast<int>(rows_.size()))
                return QString();
            const Row& r = rows_[row - 1];
            switch (col) {
            case 1: return r.temp;
            case 2: return r.setpoint;
            case 3: return r.date;
            case 4: return r.time;
            }
            return QString();
        };
    }
    bool Read(int col, int row) const { return reads_.count({col, row}) > 0; }

private:
    std::vector<Row> rows_;
    // Read counts per (column, row); Read only asks whether an entry exists.
    std::map<std::pair<int, int>, int> reads_;
};

class SampleLoadingTest : public ::testing::Test {
protected:
    // Reset on both sides, so a test that switches the decimal mark or region cannot leak into the
    // next.
    void SetUp() override { SetRegional(RegionalSettings{}); }
    void TearDown() override { SetRegional(RegionalSettings{}); }
};

TDateTime TenOClock()
{
    return EncodeDateTime(2026, 12, 16, 10, 0, 0);
}

TEST_F(SampleLoadingTest, StoresEachValueAsItConvertsAndStopsAtTheFirstFailure)
{
    FakeGrid grid({
        {"25.50", "30.00", "16/12/26", "10:00:00"},
        {"", "junk", "junk", "junk"}, // empty row: slot stays empty, nothing fails
        {"26.00", "31.00", "16/12/26", "10:01:00"},
        {"27.00", "3x.00", "16/12/26", "10:02:00"}, // setpoint fails
        {"28.00", "32.00", "16/12/26", "10:03:00"}, // never read
    });
    PlotSamples s;
    // Slots the table never reaches must read 0 afterwards, which shows the loader clears every
    // slot first.
    s.Temps.fill(99); // stale values from an earlier drawing are cleared
    // Row 4 fails on its setpoint: slot 3 keeps its temperature while its setpoint and time stay
    // 0. Row 5 is never read. The phase is still 1 because row 1 converted in full.
    const int phase = LoadGridSamples(s, grid.Reader(), GridRowOrder::RecordOrder, 2026);

    EXPECT_EQ(phase, 1);
    EXPECT_DOUBLE_EQ(s.Temps[0], 25.5);
    EXPECT_DOUBLE_EQ(s.Setpoints[0], 30.0);
    EXPECT_DOUBLE_EQ(s.Times[0], TenOClock());
    EXPECT_EQ(s.Temps[1], 0);
    EXPECT_EQ(s.Setpoints[1], 0);
    EXPECT_DOUBLE_EQ(s.Temps[2], 26.0);
    EXPECT_DOUBLE_EQ(s.Times[2], EncodeDateTime(2026, 12, 16, 10, 1, 0));
    EXPECT_DOUBLE_EQ(s.Temps[3], 27.0); // stored before the setpoint failed
    EXPECT_EQ(s.Setpoints[3], 0);
    EXPECT_EQ(s.Times[3], 0);
    for (int slot = 4; slot < kPlotSlots; ++slot)
        EXPECT_EQ(s.Temps[slot], 0) << slot;
    // Column 1 of row 5 is never requested, which shows loading stopped at the failure instead of
    // skipping the bad row.
    EXPECT_FALSE(grid.Read(1, 5));
}

TEST_F(SampleLoadingTest, ATextNotOfTheTablesPatternKeepsTheValuesOfItsRow)
{
    FakeGrid grid({
        {"25.00", "30.00", "16.12.26", "10:00:00"},
        {"26.00", "31.00", "16/12/2026", "10:01:00"},
        {"27.00", "32.00", "16/12/26", "10:02:00"},
    });
    PlotSamples s;
    // The dotted date in row 1 still converts, but the four-digit year in row 2 does not: its
    // temperature and setpoint stay, its time is 0, and row 3 is not loaded.
    const int phase = LoadGridSamples(s, grid.Reader(), GridRowOrder::RecordOrder, 2026);

    EXPECT_EQ(phase, 1);
    EXPECT_DOUBLE_EQ(s.Times[0], TenOClock());
    EXPECT_DOUBLE_EQ(s.Temps[1], 26.0);
    EXPECT_DOUBLE_EQ(s.Setpoints[1], 31.0);
    EXPECT_EQ(s.Times[1], 0);
    EXPECT_EQ(s.Temps[2], 0);
}

TEST_F(SampleLoadingTest, NumbersAreReadWithEitherDecimalMark)
{
    RegionalSettings comma;
    // Comma as the regional decimal mark; rows 2 and 3 show that a point is accepted too, but not
    // both in one number.
    comma.DecimalSeparator = ',';
    SetRegional(comma);
    FakeGrid grid({
        {"25,50", "30,00", "16/12/26", "10:00:00"},
        {"26.50", "31,25", "16/12/26", "10:01:00"},
        {"1.234,5", "31.00", "16/12/26", "10:02:00"},
    });
    PlotSamples s;
    LoadGridSamples(s, grid.Reader(), GridRowOrder::RecordOrder, 2026);
    EXPECT_DOUBLE_EQ(s.Temps[0], 25.5);
    EXPECT_DOUBLE_EQ(s.Temps[1], 26.5);
    EXPECT_DOUBLE_EQ(s.Setpoints[1], 31.25);
    EXPECT_EQ(s.Temps[2], 0);  // one mark only: "0.00" texts have no thousands separator
}

// A block logged under one region and shown under another: the numbers keep
// the writer's decimal mark, the table's dates and times the reader's
// separators, day first. Days after the 12th read as months under a
// month-first region unless read by the table's own pattern.
TEST_F(SampleLoadingTest, ABlockWrittenUnderOneRegionIsReadUnderEvery)
{
    // The regions vary both the decimal mark and the date order. Numbers are formatted once under
    // the writer's region, and the table is rebuilt under each reader's.
    const char* regions[] = {"C", "en_US", "en_GB", "de_DE", "fi_FI", "fr_FR"};
    const TDateTime first = EncodeDateTime(2026, 12, 16, 22, 30, 0);  // runs into the 17th
    for (const char* writer : regions) {
        SetRegional(RegionalSettings::FromLocale(QLocale(writer)));
        std::vector<QString> temps, setpoints;
        for (int i = 0; i < kPlotSlots; ++i) {
            temps.push_back(FormatFloat00(36.0 + i / 100.0));
            // Slot 7 carries -1000, the value the trend graph treats as a reading that did not
            // convert; it must load unchanged under every pair of regions.
            setpoints.push_back(FormatFloat00(i == 7 ? -1000.0 : 37.5));
        }
        for (const char* reader : regions) {
            SCOPED_TRACE(std::string(writer) + " -> " + reader);
            SetRegional(RegionalSettings::FromLocale(QLocale(reader)));
            std::vector<Row> rows;
            for (int i = 0; i < kPlotSlots; ++i) {
                const TDateTime t = first + i / 1440.0;
                rows.push_back({temps[i], setpoints[i], FormatDateTime("dd/mm/yy", t),
                                FormatDateTime("hh:nn:ss", t)});
            }
            FakeGrid grid(rows);
            PlotSamples s;
            EXPECT_EQ(LoadGridSamples(s, grid.Reader(), GridRowOrder::RecordOrder, 2026), 1);
            for (int i = 0; i < kPlotSlots; ++i) {
                // ASSERT stops at the first wrong slot, so one bad region pair reports one failure
                // rather than one per slot.
                ASSERT_NEAR(s.Temps[i], 36.0 + i / 100.0, 1e-9) << i;
                ASSERT_EQ(s.Setpoints[i], i == 7 ? -1000.0 : 37.5) << i;
                ASSERT_NEAR(s.Times[i], first + i / 1440.0, 1e-9) << i;
            }
        }
    }
}

TEST_F(SampleLoadingTest, TwoDigitYearsFallInTheWindowOfTheCurrentYear)
{
    FakeGrid grid({{"25.00", "30.00", "16/12/80", "10:00:00"}});
    PlotSamples s;
    // The year passed in picks the century: "80" read in 2026 gives 1980, read in 2040 gives 2080.
    LoadGridSamples(s, grid.Reader(), GridRowOrder::RecordOrder, 2026);
    EXPECT_DOUBLE_EQ(s.Times[0], EncodeDateTime(1980, 12, 16, 10, 0, 0));
    LoadGridSamples(s, grid.Reader(), GridRowOrder::RecordOrder, 2040);
    EXPECT_DOUBLE_EQ(s.Times[0], EncodeDateTime(2080, 12, 16, 10, 0, 0));
}

TEST_F(SampleLoadingTest, PhaseIsOneOnlyOnceARecordOrderRowConvertedInFull)
{
    struct Case {
        std::vector<Row> rows;
        GridRowOrder order;
        int phase;
    };
    // An empty table, an empty row or a bad time leaves phase 0. One fully converted record-order
    // row gives 1, even after an empty row. Newest-first order gives 0 even for a full row.
    const Case cases[] = {
        {{}, GridRowOrder::RecordOrder, 0},
        {{{"", "", "", ""}}, GridRowOrder::RecordOrder, 0},
        {{{"25.00", "30.00", "16/12/26", "bad"}}, GridRowOrder::RecordOrder, 0},
        {{{"25.00", "30.00", "16/12/26", "10:00:00"}}, GridRowOrder::RecordOrder, 1},
        {{{"", "", "", ""}, {"25.00", "30.00", "16/12/26", "10:00:00"}}, GridRowOrder::RecordOrder, 1},
        {{{"25.00", "30.00", "16/12/26", "10:00:00"}}, GridRowOrder::NewestFirst, 0},
    };
    for (const Case& c : cases) {
        FakeGrid grid(c.rows);
        PlotSamples s;
        EXPECT_EQ(LoadGridSamples(s, grid.Reader(), c.order, 2026), c.phase)
            << c.rows.size() << " rows, order " << static_cast<int>(c.order);
    }
}

TEST_F(SampleLoadingTest, RowsMapToSlotsByWindow)
{
    // Temperatures 1 to kPlotSlots in table order. Record order puts row r in slot r - 1; newest
    // first puts it in slot kPlotSlots - r, so the first row lands in the last slot.
    std::vector<Row> rows;
    for (int r = 1; r <= kPlotSlots; ++r)
        rows.push_back({QString::number(r) + ".00", "30.00", "16/12/26", "10:00:00"});
    FakeGrid grid(rows);
    PlotSamples record, newest;
    LoadGridSamples(record, grid.Reader(), GridRowOrder::RecordOrder, 2026);
    LoadGridSamples(newest, grid.Reader(), GridRowOrder::NewestFirst, 2026);
    for (int r = 1; r <= kPlotSlots; ++r) {
        EXPECT_EQ(record.Temps[r - 1], r);
        EXPECT_EQ(newest.Temps[kPlotSlots - r], r);
    }
}

TEST(InterfaceGraphSource, TheTableUnlessTheLiveItemIsChosenOrTheListIsEmpty)
{
    // True only when the list has items and the first argument is not 0; -1 counts as a table
    // choice, not the live item.
    EXPECT_FALSE(InterfaceGraphShowsGrid(0, 3));
    EXPECT_TRUE(InterfaceGraphShowsGrid(1, 3));
    EXPECT_TRUE(InterfaceGraphShowsGrid(-1, 3));
    EXPECT_FALSE(InterfaceGraphShowsGrid(-1, 0));
    EXPECT_FALSE(InterfaceGraphShowsGrid(0, 0));
}

} // namespace
