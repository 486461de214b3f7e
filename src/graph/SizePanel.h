#pragma once
// The zoom window: a frameless panel floating over the graph that the user
// moves by its face and resizes by its edges and corners, never below
// 100 x 100.
#include "Controls.h"

#include <functional>

class TSizePanel : public TPanel {
    Q_OBJECT
public:
    explicit TSizePanel(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int dragCode_ = 0;  // hit-test code of the press that started a drag, 0 for none
    QPoint dragStart_;  // in the parent's coordinates
    QRect startGeometry_;
};

// Creates the zoom window of a data window, hidden, in `graphPanel` beside
// `zoomControls`, with a paint box filling it whose paint draws the zoom graph.
void CreateZoomWindow(TPanel* graphPanel, const QWidget* zoomControls, TSizePanel*& zoomPanel,
                      TPaintBox*& zoomPaintBox, std::function<void()> paintZoomGraph);

// How much of the zoom window stays inside the panel it floats in, in each
// direction, so that its face can always be grabbed again.
inline constexpr int kZoomPanelKeptInside = 40;

// `geometry` moved, as little as need be, so that at least
// kZoomPanelKeptInside pixels of it lie inside an area of size `area` both
// across and down (all of it where the window or the area is smaller).
QRect KeptReachable(const QRect& geometry, const QSize& area);

// The geometry a drag from `code` gives, starting from `start` and moved by
// `delta`; the size never drops below the minimum and the opposite edges stay.
QRect DraggedGeometry(int code, const QRect& start, const QPoint& delta);
