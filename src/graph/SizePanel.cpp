#include "SizePanel.h"

#include "DockLayout.h"
#include "ZoomBand.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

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
    int left = start.left(), top = start.top();
    int right = start.left() + start.width(), bottom = start.top() + start.height();
    const bool movesLeft = code == HTLEFT || code == HTTOPLEFT || code == HTBOTTOMLEFT;
    const bool movesRight = code == HTRIGHT || code == HTTOPRIGHT || code == HTBOTTOMRIGHT;
    const bool movesTop = code == HTTOP || code == HTTOPLEFT || code == HTTOPRIGHT;
    const bool movesBottom = code == HTBOTTOM || code == HTBOTTOMLEFT || code == HTBOTTOMRIGHT;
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

TSizePanel::TSizePanel(QWidget* parent) : TPanel(parent)
{
    setMouseTracking(true);
    setMinimumSize(kZoomPanelMinSize, kZoomPanelMinSize);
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
    dragStart_ = mapToParent(at);
    startGeometry_ = geometry();
    raise();
}

void TSizePanel::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    if (dragCode_ == 0 || !(e->buttons() & Qt::LeftButton)) {
        setCursor(CursorFor(ZoomPanelHitTest(at.x(), at.y(), width(), height())));
        return;
    }
    setGeometry(DraggedGeometry(dragCode_, startGeometry_, mapToParent(at) - dragStart_));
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
    zoomPanel->layout()->setContentsMargins(1, 1, 1, 1);
    zoomPaintBox->OnPaint = std::move(paintZoomGraph);
    zoomPanel->raise();
}
