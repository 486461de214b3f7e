// The listing's own stamp formatter must give exactly the text of the general
// pattern formatter, for every value a foreign file may hold.
#include "Formats.h"
#include "LogFile.h"
#include "LogFileTestSupport.h"
#include "PeriodText.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<TDateTime> StampValues()
{
    const double inf = std::numeric_limits<double>::infinity();
    // A time of day 0.4 ms before midnight rounds up into the next day.
    const double almostADay = (86400000.0 - 0.4) / 86400000.0;
    std::vector<TDateTime> values = {
        0.0, -0.0, 1.5, 45000.5, 46372.999999, 46372.0 + almostADay,
        46372.0 + 59.9996 / 86400.0,                             // 59.9996 s rounds to the minute
        46372.0 + 59.9994 / 86400.0,                             // 59.9994 s does not
        -1.25, -0.5, -693593.0, -693594.0,                       // before the epoch, the first day, too early
        2958465.0, 2958465.0 + almostADay, 2958466.0,            // the last day, carrying past it
        1e300, -1e300, inf, -inf, std::nan(""), std::numeric_limits<double>::denorm_min(),
    };
    // Stamps of a long log, crossing days in both directions so the cached
    // day is both reused and replaced.
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> anyDay(0.0, 80000.0);
    std::uniform_real_distribution<double> hours(-48.0, 48.0);
    TDateTime t = 46000.0;
    for (int i = 0; i < 4000; ++i) {
        t = std::max(0.0, t + hours(random) / 24.0);
        values.push_back(t);
        if (i % 7 == 0)
            values.push_back(anyDay(random));
    }
    return values;
}

TEST_F(TempFolder, StampsAgreeWithTheGeneralFormatter)
{
    RegionalSettings dots;
    dots.DateSeparator = '.';
    dots.TimeSeparator = '.';
    RegionalSettings defaults;
    for (const RegionalSettings& settings : {defaults, dots}) {
        SetRegional(settings);
        PeriodTextFormatter formatter(Regional());
        for (const TDateTime v : StampValues())
            ASSERT_EQ(formatter.Stamp(v).toStdString(),
                      FormatDateTime("dd/mm/yy hh:nn:ss", v).toStdString())
                << "value " << v << " with separator " << settings.DateSeparator.toLatin1();
    }
}

TEST_F(TempFolder, PeriodTextFollowsTheRegionalSeparators)
{
    TLogBlock block;
    block.BlockStart = EncodeDateTime(2026, 3, 4, 5, 6, 7);
    block.BlockEnd = EncodeDateTime(2026, 3, 4, 7, 5, 0);
    EXPECT_EQ(BlockPeriodText(block), "04/03/26 05:06:07   to   04/03/26 07:05:00");

    RegionalSettings german;
    german.DateSeparator = '.';
    SetRegional(german);
    EXPECT_EQ(BlockPeriodText(block), "04.03.26 05:06:07   to   04.03.26 07:05:00");

    const QString path = PathOf("german.hvx");
    CreateLogFile(path, block);
    QStringList texts;
    ListLogBlocks(path, texts);
    EXPECT_EQ(texts, QStringList{"04.03.26 05:06:07   to   04.03.26 07:05:00"});
}

}  // namespace
