/*
 * Tests DrawTrendGraph against a RecordingCanvas, which keeps every drawing call with its pen,
 * brush, font and coordinates. The tests find calls by kind, colour or position and check exact
 * numbers. Filled builds sample sets with known values and times, MainGraph and ZoomGraph build
 * the two kinds of input, and kBoxes lists sizes whose scale works out exactly. Besides the
 * drawing, the tests check the returned band and zoom range, the order of layers, gaps for bad
 * samples, and that a canvas throwing mid-series loses only the rest of that series.
 */
#include "TrendGraph.h"

#include "RecordingCanvas.h"
#include "RegionalSettings.h"
#include "Rounding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {

using Kind = CanvasCall::Kind;

// The band's fill colour. Matching on it tells the band rectangle apart from the background and
// finds the hint drawn on it.
constexpr TColor kGrey = RgbToColor(233, 233, 233);
// The zoom graph's background, also used behind its title.
constexpr TColor kZoomGrey = RgbToColor(245, 245, 245);
const QString kHint = "Hold down shift-key and drag into position";

// Slot i holds the given values at 08:00 plus i minutes, so a time label names
// the slot it was taken from.
PlotSamples Filled(double temp, double setpoint)
{
    PlotSamples s;
    for (int i = 0; i < kPlotSlots; ++i) {
        s.Temps[i] = temp;
        s.Setpoints[i] = setpoint;
        // 1/1440 of a day is one minute, so a label of 09:59 comes from slot 119.
        s.Times[i] = EncodeDateTime(2026, 12, 16, 8, 0, 0) + i / 1440.0;
    }
    return s;
}

// A main graph with the band at half height and 10 degrees deep; at 700 x 460 it reads 20 to 30
// degrees.
TrendGraphInput MainGraph(int w, int h, const PlotSamples* samples)
{
    TrendGraphInput in;
    in.Width = w;
    in.Height = h;
    in.IsMain = true;
    in.Samples = samples;
    in.BandTop = h / 2;
    in.BandDegrees = 10;
    in.ZoomWindowVisible = true;
    return in;
}

// A zoom graph takes its range from BandLow and BandHigh, normally the values a main graph
// returned in Band.
TrendGraphInput ZoomGraph(int w, int h, const PlotSamples* samples, double bandLow, double bandHigh)
{
    TrendGraphInput in;
    in.Width = w;
    in.Height = h;
    in.IsMain = false;
    in.Samples = samples;
    in.BandLow = bandLow;
    in.BandHigh = bandHigh;
    in.ZoomWindowVisible = true;
    return in;
}

using Quad = std::array<int, 4>;
// Packs a call's two corners so a whole line or rectangle compares in one EXPECT_EQ.
Quad Coords(const CanvasCall& c)
{
    return {c.X1, c.Y1, c.X2, c.Y2};
}

bool IsSolid(const CanvasCall& c, TColor color, int width = 1)
{
    // Style, colour and width are matched together, so 2-pixel major ticks and 1-pixel navy lines
    // are told apart.
    return c.What == Kind::Line && c.Pen.Style == TPenStyle::psSolid && c.Pen.Color == color &&
           c.Pen.Width == width;
}

bool IsDashed(const CanvasCall& c)
{
    // The grid is the only dash-dot-dot drawing, so any dashed line is a grid line.
    return c.What == Kind::Line && c.Pen.Style == TPenStyle::psDashDotDot;
}

// The series are the lines drawn before the first dashed grid line.
std::vector<CanvasCall> SeriesLines(const RecordingCanvas& canvas, TColor color)
{
    std::vector<CanvasCall> out;
    // Relies on the order checked in DrawsTheLayersInOrder: both series come before the first grid
    // line, so later navy ticks are not counted as series lines.
    for (const CanvasCall& c : canvas.Calls) {
        if (IsDashed(c))
            break;
        if (IsSolid(c, color))
            out.push_back(c);
    }
    return out;
}

bool HasLine(const std::vector<CanvasCall>& calls, int x1, int y1, int x2, int y2)
{
    return std::any_of(calls.begin(), calls.end(), [&](const CanvasCall& c) {
        // Exact coordinates in the given direction; a line drawn the other way round does not
        // match.
        return c.What == Kind::Line && c.X1 == x1 && c.Y1 == y1 && c.X2 == x2 && c.Y2 == y2;
    });
}

class TrendGraphTest : public ::testing::Test {
protected:
    // Default regional settings, so value labels read with a point, as in "60.00".
    void SetUp() override { SetRegional(RegionalSettings{}); }
};

// Boxes whose arithmetic is exact, so every coordinate can be written down.
struct Box {
    // For each box: axisX = w - 50, plotBottom = h - 20, stepWidth = (axisX - 50) / 120 and
    // labelPitch = (plotBottom - 20) / 10, all exact. For example, 700 x 460 gives 650, 440, 5.0
    // and 42.
    int w, h;
    int axisX, plotBottom;
    double stepWidth;
    int labelPitch; // rows between value labels
};
const Box kBoxes[] = {
    {700, 460, 650, 440, 5.0, 42},
    {1000, 600, 950, 580, 7.5, 56},
    {460, 340, 410, 320, 3.0, 30},
};

TEST_F(TrendGraphTest, AxesValueScaleAndTicks)
{
    for (const Box& b : kBoxes) {
        SCOPED_TRACE(QString("%1 x %2").arg(b.w).arg(b.h).toStdString());
        const PlotSamples samples = Filled(25, 30);
        RecordingCanvas canvas;
        DrawTrendGraph(canvas, MainGraph(b.w, b.h, &samples));

        // The first call is the background: a white rectangle outlined with a one-pixel solid
        // black pen over the whole box.
        const CanvasCall& background = canvas.Calls.front();
        EXPECT_EQ(background.What, Kind::Rectangle);
        EXPECT_EQ(Coords(background), (Quad{0, 0, b.w, b.h}));
        EXPECT_EQ(background.Brush.Color, clWhite);
        EXPECT_EQ(background.Pen, (TPen{clBlack, 1, TPenStyle::psSolid}));

        const auto black = canvas.Where([](const CanvasCall& c) { return IsSolid(c, clBlack); });
        // The value axis runs from the top margin at row 20 down to plotBottom; the time axis runs
        // from there leftwards to x 50.
        EXPECT_TRUE(HasLine(black, b.axisX, 20, b.axisX, b.plotBottom));
        EXPECT_TRUE(HasLine(black, b.axisX, b.plotBottom, 50, b.plotBottom));

        const auto labels = canvas.Where([&](const CanvasCall& c) {
            return c.What == Kind::Text && c.X1 == b.axisX + 10;
        });
        ASSERT_EQ(labels.size(), 11u);
        for (int i = 0; i <= 10; ++i) {
            const int y = 20 + b.labelPitch * i;
            // Labels fall from 60.00 at row 20 in steps of 6 degrees down to 0.00 at plotBottom.
            // Each is raised 5 pixels to centre on its tick: at 700 x 460, 54.00 is at row 62 - 5
            // = 57.
            EXPECT_EQ(labels[i].Text, QString::number(60 - 6 * i) + ".00");
            EXPECT_EQ(labels[i].Y1, y - 5);
            EXPECT_EQ(labels[i].Font.Color, clNavy);
            EXPECT_EQ(labels[i].Font.Size, 7);
            EXPECT_EQ(labels[i].Font.Name, "arial");
            EXPECT_EQ(labels[i].Brush.Style, TBrushStyle::bsClear);
            // Each value tick runs from 8 pixels right of the axis back to the axis on the label's
            // row.
            EXPECT_TRUE(HasLine(black, b.axisX + 8, y, b.axisX, y)) << "tick " << i;
        }

        const auto majorTicks = canvas.Where([](const CanvasCall& c) { return IsSolid(c, clNavy, 2); });
        ASSERT_EQ(majorTicks.size(), 7u);
        for (int k = 0; k <= 6; ++k) {
            // Major ticks fall every 20 samples leftwards from the axis: at 700 x 460, 20 * 5 =
            // 100 pixels, so x 650, 550 and so on down to 50.
            const int x = b.axisX - static_cast<int>(b.stepWidth * 20 * k);
            EXPECT_TRUE(HasLine(majorTicks, x, b.plotBottom, x, b.plotBottom + 3)) << "tick " << k;
        }
        // Minor ticks every 5 samples between the major ones.
        const auto minorTicks = canvas.Where([&](const CanvasCall& c) {
            return IsSolid(c, clNavy) && c.Y1 == b.plotBottom && c.Y2 == b.plotBottom + 3;
        });
        // Three minor ticks (at 5, 10 and 15 samples) in each of the six gaps between the seven
        // major ticks: 18 in all.
        EXPECT_EQ(minorTicks.size(), 18u);
        // R is applied to match the renderer's rounding, which matters in the 1000-wide box, where
        // 5 samples come to 37.5 pixels.
        EXPECT_TRUE(HasLine(minorTicks, b.axisX - R(b.stepWidth * 5), b.plotBottom,
                            b.axisX - R(b.stepWidth * 5), b.plotBottom + 3));
    }
}

TEST_F(TrendGraphTest, DrawsTheLayersInOrder)
{
    const PlotSamples samples = Filled(25, 30);
    RecordingCanvas canvas;
    DrawTrendGraph(canvas, MainGraph(700, 460, &samples));
    // Index of the first matching call. A missing layer fails here and returns the end offset,
    // which then breaks the ordering checks as well.
    auto first = [&](const std::function<bool(const CanvasCall&)>& pred) {
        const auto it = std::find_if(canvas.Calls.begin(), canvas.Calls.end(), pred);
        EXPECT_NE(it, canvas.Calls.end());
        return it - canvas.Calls.begin();
    };
    const auto band = first([](const CanvasCall& c) { return c.What == Kind::Rectangle && c.Brush.Color == kGrey; });
    const auto hint = first([](const CanvasCall& c) { return c.Text == kHint; });
    const auto temps = first([](const CanvasCall& c) { return IsSolid(c, clNavy); });
    const auto setpoints = first([](const CanvasCall& c) { return IsSolid(c, clRed); });
    const auto grid = first(IsDashed);
    const auto axis = first([](const CanvasCall& c) { return IsSolid(c, clBlack); });
    const auto scale = first([](const CanvasCall& c) { return c.Text == "60.00"; });
    const auto ticks = first([](const CanvasCall& c) { return IsSolid(c, clNavy, 2); });
    // The background is call 0, so the band must be the very next call.
    EXPECT_EQ(band, 1);
    EXPECT_LT(band, hint);
    EXPECT_LT(hint, temps);
    EXPECT_LT(temps, setpoints);
    EXPECT_LT(setpoints, grid);
    EXPECT_LT(grid, axis);
    EXPECT_LT(axis, scale);
    EXPECT_LT(scale, ticks);
}

struct GridCase {
    int phase;
    int xs[6];
    int labelledLines;
    QString firstLabel; // under the line nearest the value axis
};

TEST_F(TrendGraphTest, TimeGridFollowsThePhase)
{
    // 1000 x 600: 7.5 pixels per sample, so a phase of 1 shifts by R(7.5) = 8.
    const GridCase cases[] = {
        {0, {950, 800, 650, 500, 350, 200}, 6, "09:59"},
        {1, {942, 792, 642, 492, 342, 192}, 6, "09:58"},
        {20, {800, 650, 500, 350, 200, 50}, 5, "09:39"},
    };
    const PlotSamples samples = Filled(25, 30);
    for (const GridCase& gc : cases) {
        SCOPED_TRACE(gc.phase);
        TrendGraphInput in = MainGraph(1000, 600, &samples);
        in.GridPhase = gc.phase;
        RecordingCanvas canvas;
        DrawTrendGraph(canvas, in);

        // Six grid lines whatever the phase; the phase only moves them.
        const auto dashed = canvas.Where(IsDashed);
        ASSERT_EQ(dashed.size(), 6u);
        for (int k = 0; k < 6; ++k) {
            // Each grid line runs from the top margin at row 20 down to plotBottom at 580.
            EXPECT_EQ(Coords(dashed[k]), (Quad{gc.xs[k], 20, gc.xs[k], 580}));
            EXPECT_EQ(dashed[k].Pen.Color, clBlack);
            EXPECT_EQ(dashed[k].Pen.Width, 1);
        }
        // Time labels sit at row 583, 3 pixels under the axis at the ticks' lower end.
        const auto labels = canvas.Where([](const CanvasCall& c) { return c.What == Kind::Text && c.Y1 == 583; });
        // With phase 20 the last line falls on x 50, the left end of the time axis, and gets no
        // label, leaving five.
        ASSERT_EQ(static_cast<int>(labels.size()), gc.labelledLines);
        for (int k = 0; k < gc.labelledLines; ++k) {
            // Each label starts at the x of its own grid line.
            EXPECT_EQ(labels[k].X1, gc.xs[k]);
            // Each label is the time of the sample under its line: 20 minutes apart.
            const int minutes = 8 * 60 + 119 - 20 * k - gc.phase;
            EXPECT_EQ(labels[k].Text, QString::asprintf("%02d:%02d", minutes / 60, minutes % 60));
            EXPECT_EQ(labels[k].Brush.Style, TBrushStyle::bsClear);
            EXPECT_EQ(labels[k].Font.Color, clNavy);
        }
        EXPECT_EQ(labels[0].Text, gc.firstLabel);
        // The ticks under the axis stay put.
        EXPECT_TRUE(HasLine(canvas.Calls, 950, 580, 950, 583));
        EXPECT_TRUE(HasLine(canvas.Calls, 50, 580, 50, 583));
    }
}

struct BandCase {
    // bandBottom, high, low and text are what the main graph must return for that size, band top
    // and depth.
    int w, h, bandTop, degrees;
    int bandBottom;
    double high, low;
    QString text;
    double zoomSpan; // of the zoom graph drawn from this band
};

TEST_F(TrendGraphTest, BandTemperaturesAndRangeText)
{
    const BandCase cases[] = {
        // 7 pixels per degree, band at the middle.
        {700, 460, 230, 10, 300, 30, 20, "20\u00B0C to 30\u00B0C", 10},
        {700, 460, 230, 5, 265, 30, 25, "25\u00B0C to 30\u00B0C", 5},
        {700, 460, 230, 1, 237, 30, 29, "29\u00B0C to 30\u00B0C", 1},
        // 2 pixels per degree: a top at an even number and a half rounds down...
        {300, 160, 75, 10, 95, 32.5, 22.5, "22\u00B0C to 32\u00B0C", 10},
        {300, 160, 75, 5, 85, 32.5, 27.5, "28\u00B0C to 32\u00B0C", 4},
        {300, 160, 75, 1, 77, 32.5, 31.5, "32\u00B0C to 32\u00B0C", 0},
        // ...and one at an odd number and a half rounds up.
        {300, 160, 73, 10, 93, 33.5, 23.5, "24\u00B0C to 34\u00B0C", 10},
        {300, 160, 73, 5, 83, 33.5, 28.5, "28\u00B0C to 34\u00B0C", 6},
        {300, 160, 73, 1, 75, 33.5, 32.5, "32\u00B0C to 34\u00B0C", 2},
        // Under 40 pixels the scale turns negative and the band upside down.
        {700, 30, 15, 10, 13, 30, 20, "20\u00B0C to 30\u00B0C", 10},
    };
    for (const BandCase& bc : cases) {
        SCOPED_TRACE(QString("%1 x %2, top %3, %4 degrees").arg(bc.w).arg(bc.h).arg(bc.bandTop).arg(bc.degrees).toStdString());
        TrendGraphInput in = MainGraph(bc.w, bc.h, nullptr);
        in.BandTop = bc.bandTop;
        in.BandDegrees = bc.degrees;
        RecordingCanvas canvas;
        const TrendGraphResult main = DrawTrendGraph(canvas, in);
        // First case: 420 pixels for 60 degrees is 7 per degree. Top 230 is 210 pixels, or 30
        // degrees, below 60 at row 20, so high is 30. 10 degrees is 70 pixels, so the bottom is at
        // 300.
        ASSERT_TRUE(main.Band.has_value());
        EXPECT_EQ(main.Band->BandBottom, bc.bandBottom);
        EXPECT_DOUBLE_EQ(main.Band->BandHigh, bc.high);
        EXPECT_DOUBLE_EQ(main.Band->BandLow, bc.low);
        EXPECT_EQ(main.Band->RangeText, bc.text);
        // The main graph's own range stays 0 to 60 in every case.
        EXPECT_EQ(main.ZoomLow, 0);
        EXPECT_EQ(main.ZoomHigh, 60);

        RecordingCanvas zoomCanvas;
        const TrendGraphResult zoom =
            DrawTrendGraph(zoomCanvas, ZoomGraph(400, 400, nullptr, main.Band->BandLow, main.Band->BandHigh));
        // The zoom span is the rounded high minus the rounded low: 32.5 and 27.5 give 32 - 28 = 4.
        EXPECT_EQ(zoom.ZoomSpan, bc.zoomSpan);
        EXPECT_EQ(zoom.ZoomLow, R(bc.low));
        EXPECT_FALSE(zoom.Band.has_value());
    }
}

TEST_F(TrendGraphTest, DefaultBandReadsTwentyToThirtyInEveryBoxTallerThan100)
{
    // Every height from 101 to 900 pixels: the band's rounding must never move the default text
    // off 20 to 30.
    for (int h = 101; h <= 900; ++h) {
        RecordingCanvas canvas;
        const TrendGraphResult r = DrawTrendGraph(canvas, MainGraph(700, h, nullptr));
        ASSERT_EQ(r.Band->RangeText, "20\u00B0C to 30\u00B0C") << "height " << h;
    }
}

TEST_F(TrendGraphTest, BandAndHintOnlyWhileTheZoomWindowShows)
{
    for (bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        TrendGraphInput in = MainGraph(700, 460, nullptr);
        in.ZoomWindowVisible = visible;
        RecordingCanvas canvas;
        const TrendGraphResult r = DrawTrendGraph(canvas, in);

        const auto bands = canvas.Where([](const CanvasCall& c) { return c.What == Kind::Rectangle && c.Brush.Color == kGrey; });
        const auto hints = canvas.Where([](const CanvasCall& c) { return c.Text == kHint; });
        ASSERT_EQ(bands.size(), visible ? 1u : 0u);
        ASSERT_EQ(hints.size(), visible ? 1u : 0u);
        if (visible) {
            // The band spans from x 1 to the right edge and from BandTop 230 down to BandBottom
            // 300.
            EXPECT_EQ(Coords(bands[0]), (Quad{1, 230, 700, 300}));
            EXPECT_EQ(bands[0].Pen, (TPen{clBlack, 1, TPenStyle::psSolid}));
            EXPECT_EQ(bands[0].Brush.Style, TBrushStyle::bsSolid);
            // The hint sits 2 pixels in from the band's top-left corner.
            EXPECT_EQ(hints[0].X1, 3);
            EXPECT_EQ(hints[0].Y1, 232);
            EXPECT_EQ(hints[0].Brush, (TBrush{kGrey, TBrushStyle::bsSolid})); // on the band's grey
            EXPECT_EQ(hints[0].Font, (TFont{"arial", 7, clBlack, false, false}));
        }
        // Computed whether shown or not.
        EXPECT_EQ(r.Band->BandBottom, 300);
        EXPECT_EQ(r.Band->RangeText, "20\u00B0C to 30\u00B0C");
    }
}

TEST_F(TrendGraphTest, ZoomGraphSpansTheBandWithItsTitle)
{
    const PlotSamples samples = Filled(25, 30);
    RecordingCanvas canvas;
    // 20.2 and 30.2 round to a zoom range of 20 to 30.
    const TrendGraphResult r = DrawTrendGraph(canvas, ZoomGraph(400, 400, &samples, 20.2, 30.2));
    EXPECT_EQ(r.ZoomLow, 20);
    EXPECT_EQ(r.ZoomHigh, 30);

    const CanvasCall& background = canvas.Calls.front();
    EXPECT_EQ(background.What, Kind::Rectangle);
    EXPECT_EQ(background.Brush, (TBrush{kZoomGrey, TBrushStyle::bsSolid}));
    // The zoom graph has no band and no hint.
    EXPECT_TRUE(canvas.Where([](const CanvasCall& c) { return c.Text == kHint || c.Brush.Color == kGrey; }).empty());

    const auto titles = canvas.Where([](const CanvasCall& c) { return c.Text == "Zoom Window"; });
    ASSERT_EQ(titles.size(), 1u);
    // RecordingCanvas measures text as kCharWidth per character; "Zoom Window" has 11, so the
    // title is centred in 400 pixels.
    EXPECT_EQ(titles[0].X1, (400 - 11 * RecordingCanvas::kCharWidth) / 2);
    EXPECT_EQ(titles[0].Y1, 2);
    EXPECT_EQ(titles[0].Font, (TFont{"arial", 8, clBlack, false, false}));
    EXPECT_EQ(titles[0].Brush, (TBrush{kZoomGrey, TBrushStyle::bsSolid}));

    // 36 pixels per degree; the temperatures at 25 sit 5 degrees up.
    const auto labels = canvas.Where([](const CanvasCall& c) { return c.What == Kind::Text && c.X1 == 360; });
    // Value labels at x 360, 10 pixels right of the axis at 350 = 400 - 50; the plot runs from row
    // 20 to 380, giving 360 pixels for 10 degrees.
    ASSERT_EQ(labels.size(), 11u);
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(labels[i].Text, QString::number(30 - i) + ".00");
        EXPECT_EQ(labels[i].Y1, 20 + 36 * i - 5);
    }
    const auto temps = SeriesLines(canvas, clNavy);
    ASSERT_EQ(temps.size(), 119u);
    // 25 is 5 degrees above 20, or 180 pixels above row 380; the last line ends on the axis at x
    // 350.
    EXPECT_EQ(temps.back().Y2, 380 - 180);
    EXPECT_EQ(temps.back().X2, 350);

    RecordingCanvas hidden;
    TrendGraphInput in = ZoomGraph(400, 400, &samples, 20, 30);
    in.ZoomWindowVisible = false;
    DrawTrendGraph(hidden, in);
    // With the zoom window hidden, the title is not drawn.
    EXPECT_TRUE(hidden.Where([](const CanvasCall& c) { return c.Text == "Zoom Window"; }).empty());
}

TEST_F(TrendGraphTest, ZeroWidthZoomRangePutsEverythingOnTheTopMargin)
{
    // A 1-degree band whose top is 32.5 rounds to 32 to 32.
    PlotSamples samples = Filled(32, 31.9);
    RecordingCanvas canvas;
    // 31.5 and 32.5 both round to 32, so low equals high and the scale has no height.
    const TrendGraphResult r = DrawTrendGraph(canvas, ZoomGraph(400, 400, &samples, 31.5, 32.5));
    EXPECT_EQ(r.ZoomSpan, 0);

    const auto labels = canvas.Where([](const CanvasCall& c) { return c.What == Kind::Text && c.X1 == 360; });
    ASSERT_EQ(labels.size(), 11u);
    for (const CanvasCall& l : labels) {
        EXPECT_EQ(l.Text, "32.00");
        // Every label sits 5 pixels above row 20.
        EXPECT_EQ(l.Y1, 15);
    }
    const auto temps = SeriesLines(canvas, clNavy);
    ASSERT_EQ(temps.size(), 119u);
    for (const CanvasCall& l : temps) {
        EXPECT_EQ(l.Y1, 20);
        EXPECT_EQ(l.Y2, 20);
    }
    EXPECT_TRUE(SeriesLines(canvas, clRed).empty()); // 31.9 lies outside 32 to 32
    // The value axis shrinks to a single point at (350,20), and the time axis lies on row 20.
    EXPECT_TRUE(HasLine(canvas.Calls, 350, 20, 350, 20));
    EXPECT_TRUE(HasLine(canvas.Calls, 350, 20, 50, 20));
}

TEST_F(TrendGraphTest, EmptySlotsRiseFromTheZeroLevel)
{
    // Times left at 0 format as 00:00, so all six time labels read that.
    PlotSamples samples; // empty: every time reads 00:00
    for (int i = 100; i < kPlotSlots; ++i) {
        samples.Temps[i] = 25;
        samples.Setpoints[i] = 30;
    }
    RecordingCanvas canvas;
    DrawTrendGraph(canvas, MainGraph(700, 460, &samples));

    // 700 x 460: x(i) = 650 - 5 (119 - i), y(v) = 440 - 7 v.
    const auto temps = SeriesLines(canvas, clNavy);
    ASSERT_EQ(temps.size(), 20u);
    // Slot 99 is empty (0), so the first line rises from the zero level at row 440, x 550, to 25
    // at row 265 for slot 100.
    EXPECT_TRUE(HasLine(temps, 550, 440, 555, 265));
    EXPECT_TRUE(HasLine(temps, 645, 265, 650, 265));
    const auto setpoints = SeriesLines(canvas, clRed);
    ASSERT_EQ(setpoints.size(), 20u);
    EXPECT_TRUE(HasLine(setpoints, 550, 440, 555, 230));

    // Time labels sit at row 443, 3 pixels under the axis at 440.
    const auto timeLabels = canvas.Where([](const CanvasCall& c) { return c.What == Kind::Text && c.Y1 == 443; });
    ASSERT_EQ(timeLabels.size(), 6u);
    for (const CanvasCall& l : timeLabels)
        EXPECT_EQ(l.Text, "00:00");
}

TEST_F(TrendGraphTest, UnreadableAndOutOfRangeSamplesLeaveGaps)
{
    PlotSamples samples = Filled(25, 30);
    samples.Temps[50] = -1000; // a reading that did not convert
    samples.Temps[60] = 60.01;
    samples.Temps[70] = -0.01;
    samples.Temps[80] = 60; // the ends of the range are drawn
    samples.Temps[90] = 0;
    RecordingCanvas canvas;
    DrawTrendGraph(canvas, MainGraph(700, 460, &samples));

    const auto temps = SeriesLines(canvas, clNavy);
    // Two pairs lost round each of 50, 60 and 70; the pair ending on the 0 at 90 draws nothing.
    EXPECT_EQ(temps.size(), 119u - 6 - 1);
    auto startsAt = [&](int slot) {
        // x of a slot's line start: 650 minus 5 pixels for each slot before the last.
        const int x = 650 - 5 * (119 - slot);
        return std::any_of(temps.begin(), temps.end(), [x](const CanvasCall& c) { return c.X1 == x; });
    };
    for (int slot : {49, 50, 59, 60, 69, 70, 89})
        EXPECT_FALSE(startsAt(slot)) << slot;
    for (int slot : {48, 51, 79, 80, 90})
        EXPECT_TRUE(startsAt(slot)) << slot;
    // 60 maps to the top row 20 and 0 to plotBottom 440, so values exactly at the range's ends
    // still draw.
    EXPECT_TRUE(HasLine(temps, 650 - 5 * 40, 265, 650 - 5 * 39, 20));  // up to 60
    EXPECT_TRUE(HasLine(temps, 650 - 5 * 29, 440, 650 - 5 * 28, 265)); // up from 0
    // The setpoints are untouched, so all 119 setpoint lines remain.
    EXPECT_EQ(SeriesLines(canvas, clRed).size(), 119u);
}

class FailingCanvas : public RecordingCanvas {
public:
    // failingLine counts DrawLine calls from the first one, starting at 1.
    explicit FailingCanvas(int failingLine) : failingLine_(failingLine) {}

protected:
    void DrawLine(int x1, int y1, int x2, int y2) override
    {
        // The failing call throws before recording, so that line is missing from Calls.
        if (++lines_ == failingLine_)
            throw std::runtime_error("canvas failed");
        RecordingCanvas::DrawLine(x1, y1, x2, y2);
    }

private:
    int failingLine_;
    int lines_ = 0;
};

TEST_F(TrendGraphTest, AFailingSeriesDropsOnlyItsOwnRest)
{
    const PlotSamples samples = Filled(25, 30);
    struct Case {
        int failingLine;
        size_t temps, setpoints;
    };
    for (const Case& fc : {Case{5, 4, 119}, Case{119 + 3, 119, 2}}) {
        SCOPED_TRACE(fc.failingLine);
        FailingCanvas canvas(fc.failingLine);
        const TrendGraphResult r = DrawTrendGraph(canvas, MainGraph(700, 460, &samples));
        EXPECT_EQ(SeriesLines(canvas, clNavy).size(), fc.temps);
        EXPECT_EQ(SeriesLines(canvas, clRed).size(), fc.setpoints);
        // Grid, major ticks, text and band all survive the failure.
        EXPECT_EQ(canvas.Where(IsDashed).size(), 6u);
        EXPECT_EQ(canvas.Where([](const CanvasCall& c) { return IsSolid(c, clNavy, 2); }).size(), 7u);
        // One hint, six time labels and eleven value labels.
        EXPECT_EQ(canvas.OfKind(Kind::Text).size(), 1u + 6u + 11u);
        EXPECT_EQ(r.Band->RangeText, "20\u00B0C to 30\u00B0C");
    }
}

TEST_F(TrendGraphTest, MainGraphFortyPixelsHighDrawsWithoutDividingByZero)
{
    struct Case {
        int bandTop;
        double high, low;
        QString text;
    };
    const PlotSamples samples = Filled(25, 30);
    for (const Case& c : {Case{20, 10, 0, "0\u00B0C to 10\u00B0C"}, Case{5, 60, 50, "50\u00B0C to 60\u00B0C"},
                          Case{35, 10, 0, "0\u00B0C to 10\u00B0C"}}) {
        SCOPED_TRACE(c.bandTop);
        TrendGraphInput in = MainGraph(700, 40, &samples);
        in.BandTop = c.bandTop;
        RecordingCanvas canvas;
        const TrendGraphResult r = DrawTrendGraph(canvas, in);
        ASSERT_TRUE(r.Band.has_value());
        // With a plot of no height the band's bottom equals its top, and each case still spans 10
        // degrees.
        EXPECT_EQ(r.Band->BandBottom, c.bandTop);
        EXPECT_EQ(r.Band->BandHigh, c.high);
        EXPECT_EQ(r.Band->BandLow, c.low);
        EXPECT_EQ(r.Band->RangeText, c.text);
        // The whole plot lies on row 20.
        EXPECT_TRUE(HasLine(canvas.Calls, 650, 20, 50, 20));
        // Every temperature line ends on row 20.
        for (const CanvasCall& l : SeriesLines(canvas, clNavy))
            EXPECT_EQ(l.Y2, 20);

        RecordingCanvas zoomCanvas;
        const TrendGraphResult zoom =
            DrawTrendGraph(zoomCanvas, ZoomGraph(400, 400, &samples, r.Band->BandLow, r.Band->BandHigh));
        // The zoom graph built from that band still spans 10 degrees.
        EXPECT_EQ(zoom.ZoomSpan, 10);
    }
}

TEST(BandDegrees, TheLaterSelectedButtonWins)
{
    // When several buttons are selected, the last one selected among the three arguments wins;
    // none selected gives 10.
    EXPECT_EQ(BandDegreesFor(true, false, false), 10);
    EXPECT_EQ(BandDegreesFor(false, true, false), 5);
    EXPECT_EQ(BandDegreesFor(false, false, true), 1);
    EXPECT_EQ(BandDegreesFor(true, true, false), 5);
    EXPECT_EQ(BandDegreesFor(true, true, true), 1);
    EXPECT_EQ(BandDegreesFor(false, false, false), 10);
}

} // namespace
