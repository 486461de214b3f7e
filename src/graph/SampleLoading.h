#pragma once
// Where a drawing takes its samples from: the live sliding window, or the
// table of a logged block (columns 1 temperature, 2 setpoint, 3 date, 4 time;
// data rows 1 to 120).
#include "PlotSamples.h"

#include <QString>

#include <functional>
#include <span>

using GridCellReader = std::function<QString(int col, int row)>;

enum class GridRowOrder {
    RecordOrder, // row r fills slot r - 1: the interface window's block table
    NewestFirst, // row r fills slot 120 - r: the history window's table
};

// Clears the samples, then reads rows 1 to 120. A row whose column-1 text is
// empty leaves its slot empty. The temperature and the setpoint are stored as
// each converts, the time (time text plus date text) once both convert. The
// first text that does not convert (EConvertError) ends the loading silently,
// keeping what was stored, the failing row's earlier values included.
//
// Returns the grid phase of the dashed time grid: in record order 1 once a row
// has converted in full, else 0; newest first always 0.
int LoadGridSamples(PlotSamples& samples, const GridCellReader& cell, GridRowOrder order,
                    int currentYear);

PlotSamples CopyWindowSamples(std::span<const double, kPlotSlots> temps,
                              std::span<const double, kPlotSlots> setpoints,
                              std::span<const TDateTime, kPlotSlots> times);

// The interface window draws its block table rather than the live window
// while the block list holds an item and its first item (the live window) is
// not the one selected; nothing selected (-1) counts as the table.
bool InterfaceGraphShowsGrid(int itemIndex, int itemCount);
