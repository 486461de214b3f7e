/*
 * Pixel-level tests of QPainterCanvas. Each test paints into a QImage through a canvas held in its
 * own block, then reads the pixels back once that block has ended. The pixels are compared as
 * counts, as coordinate lists or as a '#'/'.'/'?' picture against shapes worked out by hand. The
 * parameterised CanvasPixels suite runs every shape check on both image formats. The plain tests
 * cover point-to-pixel font sizing, text width, and painting an image whose pixels are shared with
 * a copy.
 */
#include "QPainterCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

// Exact RGB values: the helpers compare pixels with ==, so an antialiased or blended shade counts
// as neither ink nor white.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);

// A 32-bit white image for the non-parameterised tests; inside CanvasPixels tests the fixture's
// member of the same name hides it.
QImage WhiteImage(int w = 16, int h = 16)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kWhite);
    return img;
}

// The picture as rows of '#' (the colour asked for), '.' (white) and '?'.
std::string Picture(const QImage& img, QRgb ink = kBlack)
{
    // One line of text per image row, each ended by '\n', so a failing EXPECT_EQ prints a readable
    // grid.
    std::string out;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            out += p == ink ? '#' : p == kWhite ? '.' : '?';
        }
        out += '\n';
    }
    return out;
}

// Collects ink pixels in row-major order, top row first; the tests count them and check that each
// lies on the intended line.
std::vector<QPoint> InkPixels(const QImage& img, QRgb ink = kBlack)
{
    std::vector<QPoint> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == ink)
                out.push_back({x, y});
    return out;
}

// Each meaning is checked on a 32-bit image, whose scan lines the canvas writes
// itself, and on a 24-bit one, which it paints through QPainter.
class CanvasPixels : public ::testing::TestWithParam<QImage::Format> {
protected:
    // The same white fill as the free function, but in the format of the current parameter, so one
    // test body covers both formats.
    QImage WhiteImage(int w = 16, int h = 16) const
    {
        QImage img(w, h, GetParam());
        img.fill(kWhite);
        return img;
    }
};

// The name generator gives the two instantiations readable suffixes: Direct for Format_RGB32 and
// ThroughQPainter for Format_RGB888.
INSTANTIATE_TEST_SUITE_P(QPainterCanvas, CanvasPixels,
                         ::testing::Values(QImage::Format_RGB32, QImage::Format_RGB888),
                         [](const auto& info) {
                             return info.param == QImage::Format_RGB32 ? std::string("Direct")
                                                                       : std::string("ThroughQPainter");
                         });

TEST_P(CanvasPixels, RectangleLeavesOutItsRightAndBottomEdges)
{
    // Rectangle(2, 3, 7, 8) covers columns 2..6 and rows 3..7. The border pixels of that area are
    // black and the inside yellow; column 7 and row 8 stay white.
    QImage img = WhiteImage(10, 10);
    {
        QPainterCanvas canvas(img);
        canvas.SetBrushColor(clYellow);
        canvas.Rectangle(2, 3, 7, 8);
    }
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x <= 6 && y >= 3 && y <= 7;
            const bool edge = inside && (x == 2 || x == 6 || y == 3 || y == 7);
            const QRgb expected = edge ? kBlack : inside ? kYellow : kWhite;
            EXPECT_EQ(img.pixel(x, y), expected) << "at " << x << ", " << y;
        }
    }
}

TEST_P(CanvasPixels, RectangleWithClearBrushOnlyOutlinesAndCornersMayComeInAnyOrder)
{
    QImage img = WhiteImage(8, 8);
    {
        QPainterCanvas canvas(img);
        canvas.SetBrushStyle(TBrushStyle::bsClear);
        // With the corners given as (6,5) and (1,1), the outline still spans columns 1..5 and rows
        // 1..4, and the clear brush leaves the inside white.
        canvas.Rectangle(6, 5, 1, 1); // corners swapped
    }
    EXPECT_EQ(Picture(img), "........\n"
                            ".#####..\n"
                            ".#...#..\n"
                            ".#...#..\n"
                            ".#####..\n"
                            "........\n"
                            "........\n"
                            "........\n");
}

struct LineCase {
    QPoint from, to;
};

TEST_P(CanvasPixels, LineToLeavesOutTheEndPointInEveryDirection)
{
    // Horizontal, vertical, shallow, steep and diagonal lines, each drawn in both directions, so
    // the end-point rule is checked for every octant.
    const LineCase cases[] = {
        {{2, 5}, {12, 5}},  {{12, 5}, {2, 5}},  {{5, 2}, {5, 12}}, {{5, 12}, {5, 2}},
        {{1, 1}, {13, 5}},  {{13, 5}, {1, 1}},  {{2, 13}, {6, 1}}, {{6, 1}, {2, 13}},
        {{3, 3}, {10, 10}}, {{10, 3}, {3, 10}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(QString("(%1, %2) to (%3, %4)").arg(c.from.x()).arg(c.from.y()).arg(c.to.x()).arg(c.to.y()).toStdString());
        QImage img = WhiteImage();
        {
            QPainterCanvas canvas(img);
            canvas.MoveTo(c.from.x(), c.from.y());
            canvas.LineTo(c.to.x(), c.to.y());
            // The pen ends on the end point even though that pixel stays unpainted, so a following
            // LineTo continues from there.
            EXPECT_EQ(canvas.PenX(), c.to.x());
            EXPECT_EQ(canvas.PenY(), c.to.y());
        }
        EXPECT_EQ(img.pixel(c.from), kBlack);
        EXPECT_EQ(img.pixel(c.to), kWhite);
        // One pixel per step along the longer direction, all of them on the
        // line within half a pixel.
        const int dx = c.to.x() - c.from.x(), dy = c.to.y() - c.from.y();
        const int steps = std::max(std::abs(dx), std::abs(dy));
        const auto ink = InkPixels(img);
        EXPECT_EQ(static_cast<int>(ink.size()), steps);
        for (const QPoint& p : ink) {
            // cross is the cross product of the pixel's offset and the line's direction; divided
            // by steps it is the pixel's distance from the ideal line along the shorter axis. For
            // (1,1) to (13,5), pixel (4,2) gives (3*4 - 1*12) / 12 = 0.
            const double cross = double(p.x() - c.from.x()) * dy - double(p.y() - c.from.y()) * dx;
            EXPECT_LE(std::abs(cross) / steps, 0.5 + 1e-9) << p.x() << ", " << p.y();
        }
    }
}

TEST_P(CanvasPixels, LinesReachingFarOutsideDrawTheirVisiblePart)
{
    QImage img = WhiteImage();
    {
        QPainterCanvas canvas(img);
        // Endpoints near plus or minus 2e9: only the visible parts (row 3, column 7 and the
        // diagonal x == y) may be painted.
        canvas.MoveTo(-2000000000, 3);
        canvas.LineTo(2000000000, 3);
        canvas.MoveTo(7, 2000000000);
        canvas.LineTo(7, -2000000000);
        canvas.MoveTo(-1000000000, -1000000000);
        canvas.LineTo(1000000000, 1000000000);
    }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(img.pixel(x, y), (y == 3 || x == 7 || x == y) ? kBlack : kWhite) << x << ", " << y;
}

TEST_P(CanvasPixels, ALineStartingOutsideDrawsAsOnALargerImage)
{
    // The same lines drawn on a large image and, shifted, on a small one that
    // shows the large one's bottom-right corner.
    const QPoint shift(300, 150);
    // Every line starts outside the small image. Shifted by (300,150), the same lines start inside
    // the large one, so the small picture must match the large image's corner exactly, dashes
    // included.
    const LineCase lines[] = {{{-300, -150}, {12, 9}}, {{14, -140}, {3, 15}}, {{-290, 12}, {15, 1}}};
    for (bool dashed : {false, true}) {
        QImage large = WhiteImage(320, 170);
        QImage small = WhiteImage(20, 20);
        for (auto* img : {&large, &small}) {
            // Only the large image gets the shift; the small one is drawn at the original
            // coordinates.
            const QPoint offset = img == &large ? shift : QPoint();
            // Declared inside the loop body, so each image's canvas ends before the next one
            // starts and before the comparison.
            QPainterCanvas canvas(*img);
            if (dashed)
                canvas.SetPenStyle(TPenStyle::psDashDotDot);
            for (const LineCase& l : lines) {
                canvas.MoveTo(l.from.x() + offset.x(), l.from.y() + offset.y());
                canvas.LineTo(l.to.x() + offset.x(), l.to.y() + offset.y());
            }
        }
        // Compares the 20x20 area of the large image at (300,150) with the whole small image.
        EXPECT_EQ(Picture(large.copy(QRect(shift, QSize(20, 20)))), Picture(small))
            << (dashed ? "dashed" : "solid");
    }
}

TEST_P(CanvasPixels, LineToTheCurrentPointDrawsNothing)
{
    QImage img = WhiteImage();
    {
        QPainterCanvas canvas(img);
        canvas.MoveTo(4, 4);
        // A zero-length line has no pixels left once its end point is left out.
        canvas.LineTo(4, 4);
    }
    EXPECT_TRUE(InkPixels(img).empty());
}

TEST_P(CanvasPixels, TwoPixelPenWidensToTheLeftAndUp)
{
    QImage img = WhiteImage(8, 8);
    {
        QPainterCanvas canvas(img);
        // Width 2 adds a column left of the vertical line (x 2 and 3) and a row above the
        // horizontal one (y 5 and 6). Both lines still leave out their end points, giving rows
        // 1..3 and columns 4..6.
        canvas.SetPenWidth(2);
        canvas.MoveTo(3, 1);
        canvas.LineTo(3, 4);
        canvas.MoveTo(4, 6);
        canvas.LineTo(7, 6);
    }
    EXPECT_EQ(Picture(img), "........\n"
                            "..##....\n"
                            "..##....\n"
                            "..##....\n"
                            "........\n"
                            "....###.\n"
                            "....###.\n"
                            "........\n");
}

TEST_P(CanvasPixels, DashDotDotGapsShowTheBrushOnlyWhenItIsSolid)
{
    // 9 on, 3 off, 3 on, 3 off, 3 on, 3 off, then again.
    const std::string pattern = "#########...###...###...######";
    // The gaps show white under a clear brush and the brush's yellow under a solid one. Pixels 30
    // and 31 lie at or past the end point and stay white either way.
    for (bool solid : {false, true}) {
        QImage img = WhiteImage(32, 1);
        {
            QPainterCanvas canvas(img);
            canvas.SetPenStyle(TPenStyle::psDashDotDot);
            if (solid)
                canvas.SetBrushColor(clYellow);
            else
                canvas.SetBrushStyle(TBrushStyle::bsClear);
            canvas.MoveTo(0, 0);
            canvas.LineTo(30, 0);
        }
        std::string row = Picture(img);
        // Drops the trailing '\n', so the row has exactly 32 characters.
        row.pop_back();
        std::string expected = pattern + "..";
        if (solid) {
            for (size_t i = 0; i < 30; ++i)
                if (expected[i] == '.')
                    expected[i] = '?'; // yellow
        }
        EXPECT_EQ(row, expected) << (solid ? "solid" : "clear");
        if (solid) {
            // Pixel 9 is the first gap pixel, just after the 9-pixel dash.
            EXPECT_EQ(img.pixel(9, 0), kYellow);
        }
    }
}

TEST(QPainterCanvas, PointsBecomePixelsAsAt96Dpi)
{
    // 96/72 pixels per point, rounded to the nearest pixel: 7 pt is 9.33 and gives 9, 8 pt is
    // 10.67 and gives 11, 12 pt is exactly 16.
    EXPECT_EQ(FontPixelSize(7), 9);
    EXPECT_EQ(FontPixelSize(8), 11);
    EXPECT_EQ(FontPixelSize(9), 12);
    EXPECT_EQ(FontPixelSize(10), 13);
    EXPECT_EQ(FontPixelSize(12), 16);
}

TEST_P(CanvasPixels, TextSitsBelowAndRightOfItsCornerOnTheBrushWhenSolid)
{
    for (bool solid : {true, false}) {
        SCOPED_TRACE(solid ? "solid" : "clear");
        QImage img = WhiteImage(120, 40);
        int width = 0, height = 0;
        {
            QPainterCanvas canvas(img);
            canvas.SetFontSize(8);
            if (solid)
                canvas.SetBrushColor(clYellow);
            else
                canvas.SetBrushStyle(TBrushStyle::bsClear);
            canvas.TextOut(10, 12, "Zoom Window");
            // TextWidth and the height of an 11-pixel arial font (8 pt at 96 dpi) give the box the
            // text must stay inside, below and right of (10,12).
            width = canvas.TextWidth("Zoom Window");
            QFont font("arial");
            font.setPixelSize(11);
            height = QFontMetrics(font).height();
        }
        ASSERT_GT(width, 20);
        int glyphPixels = 0, yellow = 0, white = 0, outsideInk = 0, topRowsInk = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // The box starts at the text's corner (10,12) and reaches width pixels right and
                // one font height down.
                const bool inBox = x >= 10 && x < 10 + width && y >= 12 && y < 12 + height;
                if (!inBox) {
                    // Antialiasing may tint a pixel past the advance width of
                    // the last glyph; nothing else lies outside the box.
                    const bool faintOverhang = x >= 10 + width && qGray(p) > 200;
                    if (p != kWhite && !faintOverhang)
                        ADD_FAILURE() << "ink at " << x << ", " << y;
                    outsideInk += p != kWhite && !faintOverhang;
                    continue;
                }
                yellow += p == kYellow;
                white += p == kWhite;
                // Ink is counted as pixels darker than mid-grey, so antialiased fringes on either
                // background are not counted.
                const bool dark = qGray(p) < 128;
                glyphPixels += dark;
                topRowsInk += dark && y < 12 + height / 2;
            }
        }
        EXPECT_EQ(outsideInk, 0);
        EXPECT_GT(glyphPixels, 20);
        EXPECT_GT(topRowsInk, 0); // capitals reach into the upper half of the box
        // A solid brush fills the whole box, leaving no white in it; a clear brush leaves the
        // white background and no yellow.
        if (solid) {
            EXPECT_EQ(white, 0);
            EXPECT_GT(yellow, 0);
        } else {
            EXPECT_EQ(yellow, 0);
            EXPECT_GT(white, 0);
        }
    }
}

TEST(QPainterCanvas, PaintsTheImageItWasGivenEvenWhenACopySharesItsPixels)
{
    QImage img = WhiteImage(8, 8);
    // The test checks that painting detaches img from this copy, so before keeps its white pixels
    // while img gets the line.
    const QImage before = img; // shares the pixels until one of them is written
    {
        QPainterCanvas canvas(img);
        canvas.MoveTo(1, 1);
        canvas.LineTo(6, 1);
        // Text is drawn as well as a line, so both kinds of drawing are checked against the shared
        // pixels.
        canvas.TextOut(0, 2, "x");
    }
    EXPECT_EQ(img.pixel(1, 1), kBlack);
    EXPECT_EQ(img.pixel(5, 1), kBlack);
    EXPECT_EQ(before.pixel(1, 1), kWhite);
}

TEST(QPainterCanvas, TextWidthGrowsWithTheFont)
{
    QImage img = WhiteImage();
    // The canvas is only used to measure text here; nothing is drawn.
    QPainterCanvas canvas(img);
    canvas.SetFontSize(7);
    const int small = canvas.TextWidth("60.00");
    canvas.SetFontSize(8);
    const int large = canvas.TextWidth("60.00");
    // Bold on, measured, then bold off, so the final comparison sets bold width against the
    // regular width at the same 8 pt size.
    canvas.SetFontStyle(true, false);
    const int bold = canvas.TextWidth("Zoom Window");
    canvas.SetFontStyle(false, false);
    EXPECT_GT(small, 0);
    EXPECT_GT(large, small);
    EXPECT_GT(bold, canvas.TextWidth("Zoom Window"));
}

} // namespace
