#include "SampleLoading.h"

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
    explicit FakeGrid(std::vector<Row> rows) : rows_(std::move(rows)) {}
    GridCellReader Reader()
    {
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
    std::map<std::pair<int, int>, int> reads_;
};

class SampleLoadingTest : public ::testing::Test {
protected:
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
    s.Temps.fill(99); // stale values from an earlier drawing are cleared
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
    EXPECT_FALSE(grid.Read(1, 5));
}

TEST_F(SampleLoadingTest, ADateTheLocaleCannotReadKeepsTheValuesOfItsRow)
{
    RegionalSettings dotted;
    dotted.DateSeparator = '.';
    SetRegional(dotted);
    FakeGrid grid({
        {"25.00", "30.00", "16.12.26", "10:00:00"},
        {"26.00", "31.00", "16/12/26", "10:01:00"},
        {"27.00", "32.00", "16.12.26", "10:02:00"},
    });
    PlotSamples s;
    const int phase = LoadGridSamples(s, grid.Reader(), GridRowOrder::RecordOrder, 2026);

    EXPECT_EQ(phase, 1);
    EXPECT_DOUBLE_EQ(s.Times[0], TenOClock());
    EXPECT_DOUBLE_EQ(s.Temps[1], 26.0);
    EXPECT_DOUBLE_EQ(s.Setpoints[1], 31.0);
    EXPECT_EQ(s.Times[1], 0);
    EXPECT_EQ(s.Temps[2], 0);
}

TEST_F(SampleLoadingTest, NumbersAreReadWithTheRegionalDecimalSeparatorOnly)
{
    RegionalSettings comma;
    comma.DecimalSeparator = ',';
    SetRegional(comma);
    FakeGrid grid({
        {"25,50", "30,00", "16/12/26", "10:00:00"},
        {"26.50", "31,00", "16/12/26", "10:01:00"},
    });
    PlotSamples s;
    LoadGridSamples(s, grid.Reader(), GridRowOrder::RecordOrder, 2026);
    EXPECT_DOUBLE_EQ(s.Temps[0], 25.5);
    EXPECT_EQ(s.Temps[1], 0);
    EXPECT_EQ(s.Setpoints[1], 0);
}

TEST_F(SampleLoadingTest, TwoDigitYearsFallInTheWindowOfTheCurrentYear)
{
    FakeGrid grid({{"25.00", "30.00", "16/12/80", "10:00:00"}});
    PlotSamples s;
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
    EXPECT_FALSE(InterfaceGraphShowsGrid(0, 3));
    EXPECT_TRUE(InterfaceGraphShowsGrid(1, 3));
    EXPECT_TRUE(InterfaceGraphShowsGrid(-1, 3));
    EXPECT_FALSE(InterfaceGraphShowsGrid(-1, 0));
    EXPECT_FALSE(InterfaceGraphShowsGrid(0, 0));
}

} // namespace
