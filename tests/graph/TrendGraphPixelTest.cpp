// The whole graph through the QPainter canvas: a few pixels that only come out
// right when renderer and canvas agree.
#include "QPainterCanvas.h"
#include "RegionalSettings.h"
#include "TrendGraph.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(TrendGraphPixels, MainGraphOnAnImage)
{
    SetRegional(RegionalSettings{});
    PlotSamples samples;
    for (int i = 0; i < kPlotSlots; ++i) {
        samples.Temps[i] = 25;
        samples.Setpoints[i] = 50;
    }
    TrendGraphInput in;
    in.Width = 700;
    in.Height = 460;
    in.IsMain = true;
    in.Samples = &samples;
    in.BandTop = 230;
    in.BandDegrees = 10;
    in.ZoomWindowVisible = true;

    QImage img(700, 460, QImage::Format_RGB32);
    img.fill(Qt::magenta);
    {
        QPainterCanvas canvas(img);
        DrawTrendGraph(canvas, in);
    }
    if (qEnvironmentVariableIsSet("HARVIX_SAVE_PICTURES"))
        img.save("trend-graph-main.png");

    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0), grey = qRgb(233, 233, 233);
    // Frame and fill of the background; nothing left of the magenta.
    int magenta = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            magenta += img.pixel(x, y) == qRgb(255, 0, 255);
    EXPECT_EQ(magenta, 0);
    EXPECT_EQ(img.pixel(0, 0), black);
    EXPECT_EQ(img.pixel(699, 459), black);
    EXPECT_EQ(img.pixel(680, 100), white);
    EXPECT_EQ(img.pixel(200, 100), white);
    // Band from row 230 to 299 on the left of the plot, its outline black.
    EXPECT_EQ(img.pixel(1, 260), black);
    EXPECT_EQ(img.pixel(300, 230), black);
    EXPECT_EQ(img.pixel(300, 299), black);
    EXPECT_EQ(img.pixel(300, 300), white);
    EXPECT_EQ(img.pixel(680, 260), grey);
    // Value axis at x 650 from row 20, the time axis along row 440 to x 51.
    for (int y = 20; y < 440; y += 7)
        EXPECT_EQ(img.pixel(650, y), black) << y;
    EXPECT_EQ(img.pixel(51, 440), black);
    // The temperature at 25 on row 265, the setpoint at 50 on row 90.
    EXPECT_EQ(img.pixel(400, 265), qRgb(0, 0, 128));
    EXPECT_EQ(img.pixel(400, 90), qRgb(255, 0, 0));
    // Major time tick 2 pixels wide under the axis at x 450.
    EXPECT_EQ(img.pixel(449, 442), qRgb(0, 0, 128));
    EXPECT_EQ(img.pixel(450, 442), qRgb(0, 0, 128));
    EXPECT_EQ(img.pixel(449, 443), white);
}

} // namespace
