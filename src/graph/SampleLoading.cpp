#include "SampleLoading.h"

#include "Errors.h"
#include "Formats.h"
#include "StoredNumber.h"

#include <algorithm>

namespace {

// A cell's number as the log stores it; a text that is not one ends the
// loading, as a conversion error.
double StoredCellValue(const QString& text)
{
    const StoredNumber number = ReadStoredNumber(QStringView(text));
    if (number.kind != StoredNumberKind::Number && number.kind != StoredNumberKind::Failed)
        throw EConvertError(QString("'%1' is not a valid floating point value").arg(text));
    return number.value;
}

}  // namespace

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
            samples.Temps[slot] = StoredCellValue(temp);
            samples.Setpoints[slot] = StoredCellValue(cell(2, row));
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
