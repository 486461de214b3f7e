// Moving and resizing the zoom window: the opposite edges stay put and the
// window never gets smaller than 100 x 100.
#include "SizePanel.h"
#include "ZoomBand.h"

#include <gtest/gtest.h>

TEST(ZoomWindowDrag, EdgesAndCornersResizeAndTheFaceMoves)
{
    const QRect start(200, 8, 400, 400);  // left, top, width, height
    struct Case { int code; QPoint delta; QRect expected; };
    const Case cases[] = {
        {HTCAPTION, {-50, 30}, QRect(150, 38, 400, 400)},
        {HTRIGHT, {40, 99}, QRect(200, 8, 440, 400)},
        {HTLEFT, {40, 0}, QRect(240, 8, 360, 400)},
        {HTBOTTOM, {0, -100}, QRect(200, 8, 400, 300)},
        {HTTOP, {0, 50}, QRect(200, 58, 400, 350)},
        {HTTOPLEFT, {-10, -10}, QRect(190, -2, 410, 410)},
        {HTBOTTOMRIGHT, {1000, 1000}, QRect(200, 8, 1400, 1400)},  // no maximum
        // Never below 100 x 100, the far edges staying where they were.
        {HTRIGHT, {-390, 0}, QRect(200, 8, 100, 400)},
        {HTLEFT, {390, 0}, QRect(500, 8, 100, 400)},
        {HTTOPRIGHT, {-500, 500}, QRect(200, 308, 100, 100)},
        {HTBOTTOMLEFT, {500, -500}, QRect(500, 8, 100, 100)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DraggedGeometry(c.code, start, c.delta), c.expected) << "code " << c.code;
}

TEST(ZoomWindowDrag, TheWindowKeepsEnoughOfItselfInsideItsPanel)
{
    const QSize area(800, 600);
    struct Case { QRect geometry; QPoint expected; };
    const Case cases[] = {
        {QRect(100, 50, 400, 400), QPoint(100, 50)},      // inside: stays
        {QRect(-300, 50, 400, 400), QPoint(-300, 50)},    // 100 pixels still inside
        {QRect(-390, 50, 400, 400), QPoint(-360, 50)},    // only 10: back to 40
        {QRect(900, 700, 400, 400), QPoint(760, 560)},    // wholly beyond the far corner
        {QRect(-5000, -5000, 100, 100), QPoint(-60, -60)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeptReachable(c.geometry, area).topLeft(), c.expected) << c.geometry.x();
    // A panel smaller than the margin keeps the window's corner in it.
    EXPECT_EQ(KeptReachable(QRect(500, 500, 400, 400), QSize(20, 20)).topLeft(), QPoint(0, 0));
}
