#pragma once
// Rules of the zoom band and the zoom window as pure functions; the windows'
// mouse handlers and the zoom window's hit-test handler call them.

// Hit-test codes of the platform's window handling.
inline constexpr int HTCAPTION = 2;
inline constexpr int HTLEFT = 10;
inline constexpr int HTRIGHT = 11;
inline constexpr int HTTOP = 12;
inline constexpr int HTTOPLEFT = 13;
inline constexpr int HTTOPRIGHT = 14;
inline constexpr int HTBOTTOM = 15;
inline constexpr int HTBOTTOMLEFT = 16;
inline constexpr int HTBOTTOMRIGHT = 17;

// (x, y) in the zoom window's client coordinates, w and h its size. A border
// 10 pixels deep resizes (the right edge taking precedence over the left in a
// window narrower than 21 pixels, the top over the bottom); everything else
// moves the window.
int ZoomPanelHitTest(int x, int y, int w, int h);

// Smallest size of the zoom window, and its size when it is created.
inline constexpr int kZoomPanelMinSize = 100;
inline constexpr int kZoomPanelInitialSize = 400;

// The band's top row when a window is created: the middle of the main graph.
int InitialBandTop(int boxHeight);

// A press starts a drag with the Shift key and the left button held, on a row
// strictly inside the band; any other press ends one.
bool BandDragStarts(bool shiftKey, bool leftButton, int y, int bandTop, int bandBottom);

// While a drag is under way, a move moves the band only with the Shift key and
// the left button held; without them the drag waits.
bool BandDragMoves(bool shiftKey, bool leftButton, bool dragging);

// The hand pointer over the band's rows, ends included, while the zoom window
// is shown, away from the 20-pixel side strips of the main graph.
bool BandCursorIsHand(int x, int y, int bandTop, int bandBottom, bool zoomVisible, int boxWidth);
