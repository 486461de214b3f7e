/*
 * Checks the pure helpers behind the graph's zoom window and band. One maps a point in a panel of
 * a given size to a Windows hit-test code. Two decide when a Shift and left-button press starts a
 * band drag and when the drag keeps moving. One decides when the cursor over the graph becomes a
 * hand. Each test walks a table of cases, and any failure message carries that case's inputs.
 */
#include "ZoomBand.h"

#include <gtest/gtest.h>

namespace {

struct HitCase {
    int x, y, w, h, expected;
};

TEST(ZoomPanelHitTest, BorderResizesAndTheRestMoves)
{
    // The border is 10 pixels and includes its 10th pixel: in a 400-pixel panel, x 390 and 10 are
    // border and 389 and 11 are not. Corners win over edges. In a 15-pixel dimension, pixel 8 lies
    // in both borders (15 - 10 = 5 ≤ 8 ≤ 10), so the last three cases fix which border wins.
    const HitCase cases[] = {
        {395, 5, 400, 400, HTTOPRIGHT},
        {390, 10, 400, 400, HTTOPRIGHT}, // both borders include their 10th pixel
        {395, 395, 400, 400, HTBOTTOMRIGHT},
        {390, 390, 400, 400, HTBOTTOMRIGHT},
        {395, 200, 400, 400, HTRIGHT},
        {5, 5, 400, 400, HTTOPLEFT},
        {10, 10, 400, 400, HTTOPLEFT},
        {5, 395, 400, 400, HTBOTTOMLEFT},
        {0, 200, 400, 400, HTLEFT},
        {10, 200, 400, 400, HTLEFT},
        {200, 0, 400, 400, HTTOP},
        {200, 390, 400, 400, HTBOTTOM},
        {200, 200, 400, 400, HTCAPTION},
        {11, 11, 400, 400, HTCAPTION},
        {389, 389, 400, 400, HTCAPTION},
        // Too small for separate borders: right before left, top before bottom.
        {8, 50, 15, 100, HTRIGHT},
        {50, 8, 100, 15, HTTOP},
        {8, 8, 15, 15, HTTOPRIGHT},
    };
    for (const HitCase& c : cases)
        EXPECT_EQ(ZoomPanelHitTest(c.x, c.y, c.w, c.h), c.expected)
            << "at (" << c.x << ", " << c.y << ") in " << c.w << " x " << c.h;
}

struct PressCase {
    bool shift, left;
    int y;
    bool starts;
};

TEST(BandDrag, StartsOnlyWithShiftAndLeftStrictlyInsideTheBand)
{
    // The band spans rows 100 to 170. A press starts a drag only strictly between them, on rows
    // 101 to 169, and only with both flags set.
    const int top = 100, bottom = 170;
    const PressCase cases[] = {
        {true, true, 101, true},   {true, true, 169, true},   {true, true, 135, true},
        {true, true, 100, false},  {true, true, 170, false},  {true, true, 99, false},
        {true, true, 171, false},  {false, true, 135, false}, {true, false, 135, false},
        {false, false, 135, false},
    };
    for (const PressCase& c : cases)
        EXPECT_EQ(BandDragStarts(c.shift, c.left, c.y, top, bottom), c.starts)
            << "shift " << c.shift << " left " << c.left << " y " << c.y;
}

// With top 105 and bottom 95, no y satisfies top < y < bottom, so every row in 90 to 110 is
// refused.
TEST(BandDrag, AnUpsideDownBandCannotBeGrabbed)
{
    // A main graph under 40 pixels puts the band's bottom above its top.
    for (int y = 90; y <= 110; ++y)
        EXPECT_FALSE(BandDragStarts(true, true, y, 105, 95));
}

// The only true case has all three flags set. Clearing any one of them on its own stops the move.
TEST(BandDrag, MovesOnlyWhileDraggingWithShiftAndLeftHeld)
{
    EXPECT_TRUE(BandDragMoves(true, true, true));
    EXPECT_FALSE(BandDragMoves(false, true, true)); // Shift let go: the band waits
    EXPECT_FALSE(BandDragMoves(true, false, true));
    EXPECT_FALSE(BandDragMoves(true, true, false));
}

struct CursorCase {
    int x, y;
    bool visible;
    bool hand;
};

TEST(BandCursor, HandOverTheBandRowsWhileTheZoomWindowShows)
{
    // Unlike a press, hovering includes both end rows 100 and 170. x must also lie within 21 to
    // 679 of a 700-wide graph, which excludes 20 pixels at each side. When the zoom window is
    // hidden, no point gives a hand.
    const int top = 100, bottom = 170, width = 700;
    const CursorCase cases[] = {
        {300, 100, true, true},  {300, 170, true, true}, // ends included
        {300, 99, true, false},  {300, 171, true, false},
        {21, 130, true, true},   {20, 130, true, false}, // side strips excluded
        {679, 130, true, true},  {680, 130, true, false},
        {300, 130, false, false},
    };
    for (const CursorCase& c : cases)
        EXPECT_EQ(BandCursorIsHand(c.x, c.y, top, bottom, c.visible, width), c.hand)
            << "at (" << c.x << ", " << c.y << ") visible " << c.visible;
}

} // namespace
