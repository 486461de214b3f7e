/*
 * Draws the main trend graph or its zoom graph on a canvas. Geometry maps slots to x, the newest
 * on the value axis 50 pixels from the right, and temperatures to y over 0 to 60 for the main
 * graph or the band's ends for the zoom graph. DrawTrendGraph paints background, band and hint or
 * title, both series, the dashed time grid, the axes, value labels and time ticks in that order,
 * each over those before, and returns the range used and, for the main graph, the band's
 * temperatures and text.
 */
#include "TrendGraph.h"

#include "Formats.h"
#include "Rounding.h"

#include <array>
#include <exception>

namespace {

constexpr TColor kZoomBackground = RgbToColor(245, 245, 245);
constexpr TColor kBandGrey = RgbToColor(233, 233, 233);
constexpr int kTopMargin = 20;
constexpr const char* kGraphFont = "arial";
const QString kBandHint = QStringLiteral("Hold down shift-key and drag into position");
const QString kZoomTitle = QStringLiteral("Zoom Window");

struct Geometry {
    double ZoomLow = 0;
    double ZoomHigh = 0;
    double ZoomSpan = 0;
    int AxisX = 0;
    double StepWidth = 0;  // pixels per sample
    double ValueScale = 0; // pixels per degree; 0 for a range of zero width
    int PlotBottom = 0;

    // With width 700, AxisX is 650 and StepWidth 5, so slot 119 sits on the axis and slot 0 R(595)
    // left of it.
    int X(int slot) const { return AxisX - R((kPlotSlots - 1 - slot) * StepWidth); }
    int Y(double v) const { return PlotBottom - R((v - ZoomLow) * ValueScale); }
    bool InRange(double v) const { return v >= ZoomLow && v <= ZoomHigh; }
};

Geometry ComputeGeometry(const TrendGraphInput& in)
{
    Geometry g;
    if (in.IsMain) {
        g.ZoomLow = 0;
        g.ZoomHigh = 60;
    } else {
        g.ZoomLow = R(in.BandLow);
        g.ZoomHigh = R(in.BandHigh);
    }
    g.ZoomSpan = g.ZoomHigh - g.ZoomLow;
    g.AxisX = in.Width - 50;
    g.StepWidth = (in.Width - 100) / 120.0;
    // Height loses 40 pixels to margins: a main graph 340 high gets 300 / 60 = 5 pixels per degree
    // and PlotBottom R(300) + 20. A band with equal ends gives 0 here rather than a division by
    // zero.
    g.ValueScale = g.ZoomSpan == 0 ? 0.0 : (in.Height - 40) / g.ZoomSpan;
    g.PlotBottom = R(g.ValueScale * g.ZoomSpan) + kTopMargin;
    return g;
}

void SetGraphFont(TCanvas& canvas, TColor color, int points)
{
    canvas.SetFontName(kGraphFont);
    canvas.SetFontSize(points);
    canvas.SetFontColor(color);
    canvas.SetFontStyle(false, false);
}

void SetPen(TCanvas& canvas, TColor color, int width, TPenStyle style = TPenStyle::psSolid)
{
    canvas.SetPenColor(color);
    canvas.SetPenWidth(width);
    canvas.SetPenStyle(style);
}

ZoomBandResult DrawZoomBand(TCanvas& canvas, const TrendGraphInput& in, const Geometry& g)
{
    canvas.SetBrushColor(kBandGrey);
    SetPen(canvas, clBlack, 1);
    ZoomBandResult band;
    band.BandBottom = in.BandTop + R(in.BandDegrees * g.ValueScale);
    if (in.ZoomWindowVisible)
        canvas.Rectangle(1, in.BandTop, in.Width, band.BandBottom);
    if (g.ValueScale != 0) {
        // The inverse of Y: with ValueScale 5, PlotBottom 320 and BandTop 70, BandHigh is 250 / 5
        // = 50, and 10 degrees give BandLow 40.
        band.BandHigh = (g.PlotBottom - in.BandTop) / g.ValueScale + g.ZoomLow;
    } else {
        // A main graph exactly 40 pixels high squeezes 0 to 60 °C into the one
        // row of its top margin, so no row stands for a temperature. Rather than
        // divide by zero, a band whose top lies above that row sits at the top of
        // the range (50 to 60 for 10 degrees) and any other at the bottom (0 to
        // 10): the way the band's temperatures run off as a box shrinks to that
        // height, held at the ends of the range.
        band.BandHigh = in.BandTop < g.PlotBottom ? g.ZoomHigh : g.ZoomLow + in.BandDegrees;
    }
    band.BandLow = band.BandHigh - in.BandDegrees;
    band.RangeText = ZoomRangeText(band.BandLow, band.BandHigh);
    SetGraphFont(canvas, clBlack, 7);
    if (in.ZoomWindowVisible)
        canvas.TextOut(3, in.BandTop + 2, kBandHint);
    return band;
}

// A failure while drawing one series drops the rest of that series only.
void DrawSeries(TCanvas& canvas, const Geometry& g, const std::array<int, kPlotSlots>& xs,
                const std::array<double, kPlotSlots>& values, TColor color)
{
    try {
        SetPen(canvas, color, 1);
        std::array<int, kPlotSlots> ys{};
        // Only in-range values get a y; the zeros left in ys are never read, since a segment needs
        // both ends in range.
        for (int i = 0; i < kPlotSlots; ++i)
            if (g.InRange(values[i]))
                ys[i] = g.Y(values[i]);
        for (int i = 0; i + 1 < kPlotSlots; ++i) {
            const double a = values[i];
            const double b = values[i + 1];
            if (!g.InRange(a) || !g.InRange(b))
                continue;
            canvas.MoveTo(xs[i], ys[i]);
            // A newer sample of 0 marks an empty slot, so the line stops there rather than
            // dropping to 0.
            if (b != 0)
                canvas.LineTo(xs[i + 1], ys[i + 1]);
        }
    } catch (const std::exception&) {
    }
}

void DrawTimeGrid(TCanvas& canvas, const Geometry& g, const PlotSamples& samples, int phase)
{
    for (int k = 0; k <= 5; ++k) {
        const int x = g.AxisX - R(g.StepWidth * 20 * k) - R(phase * g.StepWidth);
        canvas.MoveTo(x, kTopMargin);
        canvas.LineTo(x, g.PlotBottom);
        // Lines left of the oldest sample go unlabelled; a phase outside 0 to
        // 20 (which the windows never set) reads no slot beyond the newest.
        const int slot = kPlotSlots - 1 - 20 * k - phase;
        if (slot >= 0 && slot < kPlotSlots)
            canvas.TextOut(x, g.PlotBottom + 3, FormatDateTime("hh:nn", samples.Times[slot]));
    }
}

void DrawValueScale(TCanvas& canvas, const Geometry& g)
{
    SetGraphFont(canvas, clNavy, 7);
    for (int i = 0; i <= 10; ++i) {
        const int y = R(g.ValueScale * g.ZoomSpan / 10 * i) + kTopMargin;
        // Labels run from ZoomHigh down by tenths of the span: on the main graph, i = 3 gives 60 -
        // 18 + 0 = 42.
        const double value = g.ZoomSpan - g.ZoomSpan * i / 10 + g.ZoomLow;
        canvas.TextOut(g.AxisX + 10, y - 5, FormatFloat00(value));
        canvas.MoveTo(g.AxisX + 8, y);
        canvas.LineTo(g.AxisX, y);
    }
}

void DrawTimeTicks(TCanvas& canvas, const Geometry& g)
{
    SetPen(canvas, clNavy, 2);
    // Seven major ticks, 20 samples apart, the last 120 samples back at the far end of the time
    // axis.
    for (int k = 0; k <= 6; ++k) {
        const int x = g.AxisX - R(g.StepWidth * 20 * k);
        canvas.MoveTo(x, g.PlotBottom);
        canvas.LineTo(x, g.PlotBottom + 3);
    }
    // Minor ticks every 5 samples between the major ones, thinner.
    SetPen(canvas, clNavy, 1);
    for (int j = 1; j < 24; ++j) {
        // Every fourth minor position is a multiple of 20 samples, where a major tick already
        // stands.
        if (j % 4 == 0)
            continue;
        const int x = g.AxisX - R(g.StepWidth * 5 * j);
        canvas.MoveTo(x, g.PlotBottom);
        canvas.LineTo(x, g.PlotBottom + 3);
    }
}

} // namespace

TrendGraphResult DrawTrendGraph(TCanvas& canvas, const TrendGraphInput& in)
{
    static const PlotSamples kEmpty{};
    // Without samples every slot is 0, so no series line is drawn.
    const PlotSamples& samples = in.Samples ? *in.Samples : kEmpty;
    const Geometry g = ComputeGeometry(in);
    TrendGraphResult result;
    result.ZoomLow = g.ZoomLow;
    result.ZoomHigh = g.ZoomHigh;
    result.ZoomSpan = g.ZoomSpan;

    SetPen(canvas, clBlack, 1);
    canvas.SetBrushColor(in.IsMain ? clWhite : kZoomBackground);
    canvas.Rectangle(0, 0, in.Width, in.Height);

    if (in.IsMain) {
        result.Band = DrawZoomBand(canvas, in, g);
    } else {
        // The title is centred with its width measured after this 8-point face is set, so the font
        // must come first.
        SetGraphFont(canvas, clBlack, 8);
        if (in.ZoomWindowVisible)
            canvas.TextOut((in.Width - canvas.TextWidth(kZoomTitle)) / 2, 2, kZoomTitle);
    }

    canvas.SetBrushColor(clWhite);
    SetGraphFont(canvas, clNavy, 7);
    std::array<int, kPlotSlots> xs{};
    for (int i = 0; i < kPlotSlots; ++i)
        xs[i] = g.X(i);
    DrawSeries(canvas, g, xs, samples.Temps, clNavy);
    DrawSeries(canvas, g, xs, samples.Setpoints, clRed);

    canvas.SetPenWidth(1);
    canvas.SetBrushStyle(TBrushStyle::bsClear);
    // DrawTimeGrid sets no pen of its own, so the dashed pen set here is the one it draws with.
    SetPen(canvas, clBlack, 1, TPenStyle::psDashDotDot);
    DrawTimeGrid(canvas, g, samples, in.GridPhase);

    SetPen(canvas, clBlack, 1);
    // The value axis from the top margin down to PlotBottom, then the time axis 120 steps to the
    // left.
    canvas.MoveTo(g.AxisX, kTopMargin);
    canvas.LineTo(g.AxisX, g.PlotBottom);
    canvas.LineTo(g.AxisX - R(g.StepWidth * 120), g.PlotBottom);

    DrawValueScale(canvas, g);
    DrawTimeTicks(canvas, g);
    return result;
}

int BandDegreesFor(bool tenSelected, bool fiveSelected, bool oneSelected)
{
    // Later checks win: with several selected the smallest band counts, and with none, 10.
    int degrees = 10;
    if (tenSelected)
        degrees = 10;
    if (fiveSelected)
        degrees = 5;
    if (oneSelected)
        degrees = 1;
    return degrees;
}

QString ZoomRangeText(double bandLow, double bandHigh)
{
    // Both ends pass through R before being written, each followed by the degree sign and C.
    return QString::number(R(bandLow)) + QStringLiteral(u"\u00B0C to ") + QString::number(R(bandHigh)) +
           QStringLiteral(u"\u00B0C");
}
