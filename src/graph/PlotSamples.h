#pragma once
// The samples of one drawing: slot 0 the oldest, slot 119 the newest, which is
// drawn on the value axis. 0 in a slot means empty.
#include "DateTime.h"

#include <array>

inline constexpr int kPlotSlots = 120;

struct PlotSamples {
    std::array<double, kPlotSlots> Temps{};
    std::array<double, kPlotSlots> Setpoints{};
    std::array<TDateTime, kPlotSlots> Times{};
};
