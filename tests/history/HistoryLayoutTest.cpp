/*
 * Pins the history window's designed layout and starting state. A HistoryFixture opens the window,
 * and the test checks geometry, texts, fonts, colours and parent widgets against fixed tables, so
 * a changed layout fails with the widget's name. A second test checks that the sub-window has no
 * frame and refuses to close, even when the area closes all its sub-windows. A third test unchecks
 * and rechecks the time-list box. It checks that the list's panel hides, that the page control
 * takes the freed width, and that the list keeps its items and selection.
 */
#include "HistoryFixture.h"
#include "SizePanel.h"

#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace {

// The window and its labels go through the same helper, so a label whose expected colour is `text`
// must keep the window's own window-text colour.
QColor PaletteText(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

TEST(HistoryLayoutTest, PlacesEveryControlAsDesigned)
{
    HistoryFixture f;
    THistoryWindow* w = f.Window;
    const QColor headerBlue(2, 53, 115);
    const QColor navy(0, 0, 128);

    EXPECT_EQ(w->windowTitle(), "Historical Data");
    EXPECT_EQ(w->font().pixelSize(), 12);
    EXPECT_TRUE(w->font().bold());
    const QSize client = f.Area->viewport()->size();
    // The sub-window fills the area's viewport less 10 pixels on the left and right and 20 at the
    // bottom, starting at the top edge. For example, a 1000x700 viewport gives QRect(10, 0, 980,
    // 680).
    EXPECT_EQ(w->SubWindow()->geometry(), QRect(10, 0, client.width() - 20, client.height() - 20));

    struct Place {
        const char* name;
        QWidget* widget;
        QRect geometry;
    };
    // The page width is read from the created TabSheet3, so the page-level rectangles follow
    // whatever size the page control gives its pages.
    const int pageWidth = w->TabSheet3->width();
    // Each rectangle is relative to the widget's parent. The header band is 70 high and the left
    // column is 249 wide. ListBox1 sits under Label2's 24-pixel caption inside Panel1, so its
    // height is Panel1's height, height() - 70, less 24.
    const Place places[] = {
        {"Panel5", w->Panel5, {0, 0, w->width(), 70}},
        {"Panel6", w->Panel6, {w->Panel5->width() - 135, 0, 135, 70}},
        {"Image1", w->Image1, {15, 4, 106, 59}},
        {"Label1", w->Label1, {736, 24, 121, 19}},
        {"BitBtn1", w->BitBtn1, {8, 28, 153, 36}},
        {"Panel1", w->Panel1, {0, 70, 249, w->height() - 70}},
        {"Label2", w->Label2, {0, 0, 249, 24}},
        {"ListBox1", w->ListBox1, {0, 24, 249, w->height() - 70 - 24}},
        {"PageControl1", w->PageControl1, {249, 70, w->width() - 249, w->height() - 70}},
        {"Panel9", w->Panel9, {0, 0, pageWidth, 73}},
        {"StringGrid2", w->StringGrid2, {0, 73, pageWidth, w->TabSheet3->height() - 73}},
        {"Panel10", w->Panel10, {8, 8, 193, 129}},
    };
    // The name is streamed into each failure, so a mismatch names the widget and not just two
    // rectangles.
    for (const Place& p : places)
        EXPECT_EQ(p.widget->geometry(), p.geometry) << p.name;

    struct Text {
        const char* name;
        QLabel* label;
        QString text;
        QPoint at;
        int pixels;
        QColor color;
    };
    const QColor text = PaletteText(w);
    // Label14 is placed by its right edge: its x is 98 minus its own width, so the right edge
    // stays at 98 however wide its text measures.
    const Text labels[] = {
        {"Label16", w->Label16, "Log File:", {16, 8}, 12, Qt::white},
        {"Label1", w->Label1, "History Data", {736, 24}, 16, Qt::white},
        {"Label8", w->Label8, "Current temp °C", {8, 8}, 11, navy},
        {"Label10", w->Label10, "Setpoint °C", {8, 24}, 11, Qt::red},
        {"Label4", w->Label4, "Maximum temp:", {8, 40}, 11, text},
        {"Label6", w->Label6, "Minimum temp:", {8, 56}, 11, text},
        {"Label3", w->Label3, "°C", {128, 40}, 11, text},
        {"Label5", w->Label5, "°C", {128, 56}, 11, text},
        {"Label19", w->Label19, "Maximum temp:", {8, 16}, 11, text},
        {"Label18", w->Label18, "Minimum temp:", {8, 32}, 11, text},
        {"Label20", w->Label20, "", {128, 16}, 11, text},
        {"Label21", w->Label21, "", {128, 32}, 11, text},
        {"Label14", w->Label14, "Zoom Range:", {98 - w->Label14->width(), 10}, 11, text},
    };
    for (const Text& l : labels) {
        SCOPED_TRACE(l.name);
        EXPECT_EQ(l.label->text(), l.text);
        EXPECT_EQ(l.label->pos(), l.at);
        EXPECT_EQ(l.label->font().pixelSize(), l.pixels);
        EXPECT_TRUE(l.label->font().bold());
        EXPECT_EQ(PaletteText(l.label), l.color);
    }
    // All six captions are 111 wide and right-aligned at x 8, so their right edges line up at 119,
    // just left of the values at x 128.
    for (QLabel* caption : {w->Label8, w->Label10, w->Label4, w->Label6, w->Label19, w->Label18}) {
        EXPECT_EQ(caption->width(), 111) << caption->text().toStdString();
        EXPECT_TRUE(caption->alignment() & Qt::AlignRight);
    }
    EXPECT_EQ(w->Label2->text(), "Times");
    EXPECT_EQ(w->Label2->alignment(), Qt::AlignCenter);
    EXPECT_FALSE(w->Label2->autoFillBackground());

    EXPECT_EQ(w->Panel5->Color(), headerBlue);
    EXPECT_EQ(w->Panel6->Color(), headerBlue);
    EXPECT_EQ(w->Panel6->BevelOuter(), Bevel::None);
    // An empty pixmap's cache key is what an unloaded image would give. ASSERT stops the test here
    // so the size check does not go on to report a misleading size.
    ASSERT_NE(w->Image1->pixmap().cacheKey(), QPixmap().cacheKey());
    EXPECT_EQ(w->Image1->pixmap().size(), QSize(106, 59));
    EXPECT_EQ(w->BitBtn1->text(), "View in Excel");
    EXPECT_FALSE(w->BitBtn1->icon().isNull());

    ASSERT_EQ(w->PageControl1->count(), 3);  // the designed two, then the whole file's
    EXPECT_EQ(w->PageControl1->tabText(0), "Trend Graph");
    EXPECT_EQ(w->PageControl1->tabText(1), "Tabular Data");
    EXPECT_EQ(w->PageControl1->tabText(2), "Whole File");
    // TabSheet3, the page that holds Panel9 and StringGrid2, is the one shown first.
    EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheet3);

    EXPECT_EQ(w->ListBox1->font().pixelSize(), 11);
    // The list uses a regular 11-pixel font, unlike the bold labels around it.
    EXPECT_FALSE(w->ListBox1->font().bold());
    w->ListBox1->addItem("05/03/24 07:20:00   to   05/03/24 09:19:00");
    // Adding one period line makes the row height measurable: 13 pixels for the 11-pixel regular
    // font.
    EXPECT_EQ(w->ListBox1->visualItemRect(w->ListBox1->item(0)).height(), 13);

    const TStringGrid* grid = w->StringGrid2;
    EXPECT_EQ(grid->ColCount(), 5);
    // There is one heading row plus 120 rows, one per slot of a log block, and column 0's heading
    // is empty.
    EXPECT_EQ(grid->RowCount(), 121);
    EXPECT_EQ(grid->columnWidth(2), 100);
    EXPECT_EQ(grid->rowHeight(60), 18);
    EXPECT_EQ(grid->font().pixelSize(), 11);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QStringList headings{"", "Temperature °C", "Setpoint °C", "Date", "Time"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid->Cells(c, 0), headings[c]);

    EXPECT_EQ(w->CheckBox1->text(), "Show zoom window");
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_EQ(w->CheckBox2->text(), "Show time-list");
    EXPECT_EQ(w->CheckBox2->pos(), QPoint(8, 104));
    EXPECT_TRUE(w->CheckBox2->isChecked());
    EXPECT_EQ(w->RadioButton1->text(), "10°C");
    EXPECT_EQ(w->RadioButton2->text(), "5°C");
    EXPECT_EQ(w->RadioButton3->text(), "1°C");
    EXPECT_TRUE(w->RadioButton1->isChecked());
    // Each of these controls must lie wholly inside Panel10's own 193x129 rectangle, so none of
    // them is clipped.
    for (QWidget* inPanel : {static_cast<QWidget*>(w->Label15), static_cast<QWidget*>(w->CheckBox1),
                             static_cast<QWidget*>(w->RadioButton3), static_cast<QWidget*>(w->CheckBox2)})
        EXPECT_TRUE(QRect(QPoint(0, 0), w->Panel10->size()).contains(inPanel->geometry()));

    // The zoom window waits hidden in the graph's panel; the band starts at
    // the middle of the graph as the page will show it.
    EXPECT_EQ(w->PaintBox1->parentWidget(), w->Panel7);
    // Panel7 takes the same place on its page as StringGrid2 does on the table page: below
    // Panel9's 73 pixels, full page width.
    EXPECT_EQ(w->Panel7->geometry(), QRect(0, 73, pageWidth, w->TabSheet3->height() - 73));
    EXPECT_EQ(w->PaintBox1->geometry(), QRect(QPoint(0, 0), w->Panel7->size()));
    // BandTop is the paint box height halved with integer division, so a box 301 pixels high puts
    // the band at 150.
    EXPECT_EQ(w->BandTop, w->PaintBox1->height() / 2);
    ASSERT_NE(w->ZoomPanel, nullptr);
    EXPECT_EQ(w->ZoomPanel->parentWidget(), w->Panel7);
    EXPECT_TRUE(w->ZoomPanel->isHidden());
    EXPECT_EQ(w->GridPhase, 0);

    // Showing the graph's page keeps the size the band was placed for.
    const int boxHeight = w->PaintBox1->height();
    // BandTop was set from PaintBox1's earlier height. Showing TabSheet2 and letting the queued
    // layout events run must not resize the box out from under it.
    w->PageControl1->setCurrentWidget(w->TabSheet2);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->PaintBox1->height(), boxHeight);
}

TEST(HistoryLayoutTest, HasNoFrameAndCannotBeClosed)
{
    HistoryFixture f;
    QMdiSubWindow* sub = f.Window->SubWindow();
    EXPECT_TRUE(sub->windowFlags() & Qt::FramelessWindowHint);
    // close() returns false when the sub-window refuses to close. closeAllSubWindows is refused as
    // well, leaving exactly one sub-window visible.
    EXPECT_FALSE(sub->close());
    f.Area->closeAllSubWindows();
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(f.Area->subWindowList().size(), 1);
}

TEST(HistoryLayoutTest, ShowTimeListHidesTheListAndGivesItsWidthToThePages)
{
    HistoryFixture f;
    THistoryWindow* w = f.Window;
    w->ListBox1->addItems({"a", "b", "c"});
    // Selecting the middle item lets the test see whether hiding and reshowing the list keeps the
    // selection.
    w->ListBox1->SetItemIndex(1);

    w->PageControl1->setCurrentWidget(w->TabSheet2);
    QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->CheckBox2->isChecked());
    EXPECT_FALSE(w->Panel1->isVisible());
    // With the list hidden, the page control starts at x 0 and spans the full window width below
    // the 70-pixel header.
    EXPECT_EQ(w->PageControl1->geometry(), QRect(0, 70, w->width(), w->height() - 70));

    QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->Panel1->isVisible());
    EXPECT_TRUE(w->Label2->isVisible());
    // Rechecking the box restores the 249-pixel list column, and the pages move back to its right.
    EXPECT_EQ(w->PageControl1->x(), 249);
    EXPECT_EQ(w->ListBox1->count(), 3);
    EXPECT_EQ(w->ListBox1->ItemIndex(), 1);
}

}  // namespace
