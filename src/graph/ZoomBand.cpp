/*
 * Decides, for the zoom window's edges and the main graph's mouse events, which hit-test code,
 * drag state or pointer applies. Each function only compares its arguments, so callers must pass
 * the band's current rows and the current sizes.
 */
#include "ZoomBand.h"

namespace {
constexpr int kBorder = 10;
constexpr int kCursorSideStrip = 20;
} // namespace

int ZoomPanelHitTest(int x, int y, int w, int h)
{
    // The checks run right, left, top, then bottom, so a point on two edges gets the corner code.
    // In a 400 by 400 window, (395, 3) is both right and top and returns HTTOPRIGHT.
    const bool right = x >= w - kBorder;
    const bool left = x <= kBorder;
    const bool top = y <= kBorder;
    const bool bottom = y >= h - kBorder;
    if (right && top)
        return HTTOPRIGHT;
    if (right && bottom)
        return HTBOTTOMRIGHT;
    if (right)
        return HTRIGHT;
    if (left && top)
        return HTTOPLEFT;
    if (left && bottom)
        return HTBOTTOMLEFT;
    if (left)
        return HTLEFT;
    if (top)
        return HTTOP;
    if (bottom)
        return HTBOTTOM;
    return HTCAPTION;
}

int InitialBandTop(int boxHeight)
{
    // Integer division: a box 301 rows high puts the band's top at row 150.
    return boxHeight / 2;
}

bool BandDragStarts(bool shiftKey, bool leftButton, int y, int bandTop, int bandBottom)
{
    return shiftKey && leftButton && bandTop < y && y < bandBottom;
}

bool BandDragMoves(bool shiftKey, bool leftButton, bool dragging)
{
    return shiftKey && leftButton && dragging;
}

bool BandCursorIsHand(int x, int y, int bandTop, int bandBottom, bool zoomVisible, int boxWidth)
{
    // With boxWidth 400, x must lie between 21 and 379 inclusive.
    return bandTop <= y && y <= bandBottom && zoomVisible && kCursorSideStrip < x &&
           x < boxWidth - kCursorSideStrip;
}
