/*
 * Lets the user move the zoom panel by its face and resize it by its edges and corners. A press
 * stores the hit-test code, the press point in the parent's coordinates and the starting geometry;
 * every move recomputes the geometry from those through DraggedGeometry, and a release ends the
 * drag. KeptReachable pulls the panel back after a face drag, when it is shown, and when the
 * parent resizes while it is visible.
 */
#include "SizePanel.h"

#include "DockLayout.h"
#include "ZoomBand.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <QPainter>

namespace {

// A resize code gives its two-way arrow; any other code, HTCAPTION and 0 included, gives the move
// cursor.
Qt::CursorShape CursorFor(int code)
{
    switch (code) {
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return Qt::SizeBDiagCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return Qt::SizeFDiagCursor;
    case HTLEFT:
    case HTRIGHT: return Qt::SizeHorCursor;
    case HTTOP:
    case HTBOTTOM: return Qt::SizeVerCursor;
    default: return Qt::SizeAllCursor;
    }
}

}  // namespace

QRect DraggedGeometry(int code, const QRect& start, const QPoint& delta)
{
    if (code == HTCAPTION)
        return start.translated(delta);
    // Works on the four edges, right being left plus width and bottom top plus height, so a
    // dragged edge moves alone and its opposite stays.
    int left = start.left(), top = start.top();
    int right = start.left() + start.width(), bottom = start.top() + start.height();
    const bool movesLeft = code == HTLEFT || code == HTTOPLEFT || code == HTBOTTOMLEFT;
    const bool movesRight = code == HTRIGHT || code == HTTOPRIGHT || code == HTBOTTOMRIGHT;
    const bool movesTop = code == HTTOP || code == HTTOPLEFT || code == HTTOPRIGHT;
    const bool movesBottom = code == HTBOTTOM || code == HTBOTTOMLEFT || code == HTBOTTOMRIGHT;
    // Each moving edge stops the minimum short of its opposite: with a 100-pixel minimum, dragging
    // the left edge of a panel spanning 10 to 160 right by 80 would put it at 90, so it stops at
    // 60.
    if (movesLeft)
        left = std::min(left + delta.x(), right - kZoomPanelMinSize);
    if (movesRight)
        right = std::max(right + delta.x(), left + kZoomPanelMinSize);
    if (movesTop)
        top = std::min(top + delta.y(), bottom - kZoomPanelMinSize);
    if (movesBottom)
        bottom = std::max(bottom + delta.y(), top + kZoomPanelMinSize);
    return QRect(left, top, right - left, bottom - top);
}

QRect KeptReachable(const QRect& geometry, const QSize& area)
{
    const auto kept = [](int pos, int size, int room) {
        const int inside = std::min({kZoomPanelKeptInside, size, std::max(room, 0)});
        // Per axis: size 200 in room 500 gives inside 40 and holds pos to -160 to 460; in room 30,
        // inside is 30 and pos is held to -170 to 0. The max keeps the upper bound from falling
        // below the lower one, which std::clamp needs.
        return std::clamp(pos, inside - size, std::max(room - inside, inside - size));
    };
    return QRect(QPoint(kept(geometry.x(), geometry.width(), area.width()),
                        kept(geometry.y(), geometry.height(), area.height())),
                 geometry.size());
}

TSizePanel::TSizePanel(QWidget* parent) : TPanel(parent)
{
    // Tracking lets mouseMoveEvent update the cursor while no button is held.
    setMouseTracking(true);
    setMinimumSize(kZoomPanelMinSize, kZoomPanelMinSize);
    // A panel that shrinks must not leave the window beyond its edge.
    parent->installEventFilter(this);
}

bool TSizePanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only a window that is shown is kept in: the panel takes many sizes
    // while the window is laid out, and a hidden zoom window keeps its
    // designed place until it is shown.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        setGeometry(KeptReachable(geometry(), parentWidget()->size()));
    return TPanel::eventFilter(watched, event);
}

void TSizePanel::showEvent(QShowEvent* e)
{
    setGeometry(KeptReachable(geometry(), parentWidget()->size()));
    TPanel::showEvent(e);
}

void TSizePanel::paintEvent(QPaintEvent*)
{
    // Only the face and the bevel: the paint box inside draws the zoom graph.
    QPainter p(this);
    PaintFrame(p);
}

void TSizePanel::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint at = e->position().toPoint();
    dragCode_ = ZoomPanelHitTest(at.x(), at.y(), width(), height());
    // Kept in the parent's coordinates, since the panel itself moves under the pointer during the
    // drag.
    dragStart_ = mapToParent(at);
    startGeometry_ = geometry();
    raise();
}

void TSizePanel::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    // No drag, or the left button already up: only the cursor follows the part under the pointer.
    if (dragCode_ == 0 || !(e->buttons() & Qt::LeftButton)) {
        setCursor(CursorFor(ZoomPanelHitTest(at.x(), at.y(), width(), height())));
        return;
    }
    QRect dragged = DraggedGeometry(dragCode_, startGeometry_, mapToParent(at) - dragStart_);
    // Only a move is pulled back; a resize keeps the edges where the pointer put them.
    if (dragCode_ == HTCAPTION)
        dragged = KeptReachable(dragged, parentWidget()->size());
    setGeometry(dragged);
}

void TSizePanel::mouseReleaseEvent(QMouseEvent*) { dragCode_ = 0; }

void CreateZoomWindow(TPanel* graphPanel, const QWidget* zoomControls, TSizePanel*& zoomPanel,
                      TPaintBox*& zoomPaintBox, std::function<void()> paintZoomGraph)
{
    zoomPanel = new TSizePanel(graphPanel);
    zoomPanel->setGeometry(zoomControls->width() + 10, zoomControls->y(), kZoomPanelInitialSize,
                           kZoomPanelInitialSize);
    zoomPanel->SetColor(Qt::white);
    zoomPanel->hide();
    zoomPaintBox = new TPaintBox;
    // No mouse event reaches the paint box: every point of the panel either
    // moves it or resizes it.
    zoomPaintBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    Dock(zoomPanel, zoomPaintBox, Align::Client);
    // The 1-pixel margins leave the frame drawn by paintEvent uncovered around the paint box.
    zoomPanel->layout()->setContentsMargins(1, 1, 1, 1);
    zoomPaintBox->OnPaint = std::move(paintZoomGraph);
    zoomPanel->raise();
}
