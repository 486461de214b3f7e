// The history window's own zoom band and zoom window, driven with the mouse.
#include "HistoryFixture.h"
#include "HistoryLogs.h"
#include "LogFile.h"
#include "ScreenCursor.h"
#include "SizePanel.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using namespace history_logs;

// Moves carry NoButton as the changing button, presses and releases carry LeftButton; `buttons`
// gives the state held during the event.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, target->mapToGlobal(at), button, buttons, modifiers);
    QCoreApplication::sendEvent(target, &e);
}

TEST(HistoryGraphTest, TheBandAndTheZoomWindowFollowTheMouseAndTheZoomControls)
{
    HistoryFixture f;
    THistoryWindow* w = f.Window;
    const QString log = f.Path("run1.hvx");
    CreateLogFile(log, NumberedBlock(0));
    f.Open(log);
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    f.Pick(0);
    // The band's starting range on the graph tab, before any drag.
    EXPECT_EQ(w->Label15->text(), "20°C to 30°C");

    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    EXPECT_TRUE(w->ZoomPanel->isVisible());
    // The zoom window opens 400 by 400, 10 pixels right of Panel10 and level with its top.
    EXPECT_EQ(w->ZoomPanel->geometry(),
              QRect(w->Panel10->width() + 10, w->Panel10->y(), 400, 400));

    // Over the band the pointer is a hand; over the time list it is not.
    const int x = w->PaintBox1->width() / 2;
    // A row midway between the band's edges, so both the hover and the press land inside it.
    const int inside = (w->BandTop + w->BandBottom) / 2;
    SendMouse(w->PaintBox1, QEvent::MouseMove, {x, inside}, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(ScreenCursor(), TCursor::HandPoint);
    SendMouse(w->Panel1, QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(ScreenCursor(), TCursor::Default);

    // A shift-drag from inside the band moves its top to the pointer's row.
    const int target = w->BandTop - 2 * (w->BandBottom - w->BandTop);
    SendMouse(w->PaintBox1, QEvent::MouseButtonPress, {x, inside}, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(w->PaintBox1, QEvent::MouseMove, {x, target}, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(w->PaintBox1, QEvent::MouseButtonRelease, {x, target}, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(w->BandTop, target);
    // Moving the band up shifts the shown range from 20–30 to 40–50.
    EXPECT_EQ(w->Label15->text(), "40°C to 50°C");

    QTest::mouseClick(w->RadioButton3, Qt::LeftButton);
    // RadioButton3 narrows the range to the band's top degree, 49–50.
    EXPECT_EQ(w->Label15->text(), "49°C to 50°C");
    // ZoomLow and GridPhase show the zoom graph was redrawn with the narrowed range.
    EXPECT_EQ(w->ZoomLow, 49);  // the zoom graph was redrawn with the new range
    EXPECT_EQ(w->GridPhase, 0);
}

TEST(HistoryGraphTest, TheZoomWindowCannotBeDraggedOutOfReach)
{
    HistoryFixture f;
    THistoryWindow* w = f.Window;
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    TSizePanel* zoom = w->ZoomPanel;
    const auto reachable = [&] {
        // Reachable means at least kZoomPanelKeptInside pixels of the zoom window, across and
        // down, still overlap Panel7.
        const QRect inside = zoom->geometry().intersected(w->Panel7->rect());
        return inside.width() >= kZoomPanelKeptInside && inside.height() >= kZoomPanelKeptInside;
    };
    const QPoint face(200, 200);
    // Drags far past the right and bottom, far left and far above each must leave the window
    // within reach.
    for (const QPoint away : {QPoint(5000, 5000), QPoint(-5000, 300), QPoint(0, -5000)}) {
        SendMouse(zoom, QEvent::MouseButtonPress, face, Qt::LeftButton, Qt::NoModifier);
        SendMouse(zoom, QEvent::MouseMove, face + away, Qt::LeftButton, Qt::NoModifier);
        SendMouse(zoom, QEvent::MouseButtonRelease, face + away, Qt::NoButton, Qt::NoModifier);
        EXPECT_TRUE(reachable()) << away.x() << "," << away.y();
    }
    // Left near the far corner, then the panel it floats in shrinks.
    SendMouse(zoom, QEvent::MouseButtonPress, face, Qt::LeftButton, Qt::NoModifier);
    SendMouse(zoom, QEvent::MouseMove, face + QPoint(5000, 5000), Qt::LeftButton, Qt::NoModifier);
    SendMouse(zoom, QEvent::MouseButtonRelease, face, Qt::NoButton, Qt::NoModifier);
    // Shrinking the enclosing panel after the drag must also keep the window within reach.
    w->Panel7->resize(300, 200);
    EXPECT_TRUE(reachable());
}

}  // namespace
