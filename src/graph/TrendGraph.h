#pragma once
// The trend graph of 120 samples of temperature and setpoint, written once for
// both data windows. The main graph always spans 0 to 60 °C and carries the
// zoom band; the zoom graph spans the band's range as the last drawing of the
// main graph left it. Draw the main graph first: it computes the band.
#include "Canvas.h"
#include "PlotSamples.h"

#include <QString>

#include <optional>

struct TrendGraphInput {
    int Width = 0;
    int Height = 0;
    bool IsMain = true;
    const PlotSamples* Samples = nullptr; // null draws as all slots empty
    int GridPhase = 0;                    // 0 to 20: shift of the dashed time grid, in samples
    int BandTop = 0;                      // row of the band's top in the main graph
    int BandDegrees = 10;                 // 10, 5 or 1
    double BandHigh = 0;                  // read by the zoom graph
    double BandLow = 0;                   // read by the zoom graph
    bool ZoomWindowVisible = false;
};

struct ZoomBandResult {
    int BandBottom = 0;
    double BandHigh = 0;
    double BandLow = 0;
    QString RangeText; // "20°C to 30°C"
};

struct TrendGraphResult {
    double ZoomLow = 0;
    double ZoomHigh = 0;
    double ZoomSpan = 0;
    std::optional<ZoomBandResult> Band; // the main graph's only
};

TrendGraphResult DrawTrendGraph(TCanvas& canvas, const TrendGraphInput& in);

// The band height from the three radio buttons: 10, then 5, then 1, the later
// selected one winning; 10 when none is selected.
int BandDegreesFor(bool tenSelected, bool fiveSelected, bool oneSelected);

// R(low) and R(high) as whole numbers: "20°C to 30°C".
QString ZoomRangeText(double bandLow, double bandHigh);
