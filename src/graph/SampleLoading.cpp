#include "SampleLoading.h"

#include "Errors.h"
#include "Formats.h"

#include <algorithm>

int LoadGridSamples(PlotSamples& samples, const GridCellReader& cell, GridRowOrder order,
                    int currentYear)
{
    samples = PlotSamples{};
    int phase = 0;
    try {
        for (int row = 1; row <= kPlotSlots; ++row) {
            const int slot = order == GridRowOrder::RecordOrder ? row - 1 : kPlotSlots - row;
            const QString temp = cell(1, row);
            if (temp.isEmpty())
                continue;
            // The table shows the texts as the log stores them, whatever
            // region wrote it, and its own date and time patterns.
            samples.Temps[slot] = StrToFloatStored(temp);
            samples.Setpoints[slot] = StrToFloatStored(cell(2, row));
            const TDateTime time = TableTimeToDateTime(cell(4, row));
            samples.Times[slot] = time + TableDateToDateTime(cell(3, row), currentYear);
            if (order == GridRowOrder::RecordOrder)
                phase = 1;
        }
    } catch (const EConvertError&) {
        // A text the locale cannot read: the graph shows the rows before it.
    }
    return phase;
}

PlotSamples CopyWindowSamples(std::span<const double, kPlotSlots> temps,
                              std::span<const double, kPlotSlots> setpoints,
                              std::span<const TDateTime, kPlotSlots> times)
{
    PlotSamples s;
    std::copy(temps.begin(), temps.end(), s.Temps.begin());
    std::copy(setpoints.begin(), setpoints.end(), s.Setpoints.begin());
    std::copy(times.begin(), times.end(), s.Times.begin());
    return s;
}

bool InterfaceGraphShowsGrid(int itemIndex, int itemCount)
{
    return itemIndex != 0 && itemCount >= 1;
}
