/*
 * Builds the shared graph page: a 73-pixel caption strip docked on top, a panel filling the rest
 * with the paint box filling that, and a small panel floating over it with the zoom controls and a
 * checked time-list box; also makes caption rows and block tables.
 */
#include "GraphPage.h"

#include "DockLayout.h"

GraphPage MakeGraphPage(QWidget* page, const GraphPageDesign& design)
{
    GraphPage g{};
    g.Panel4 = new TPanel;
    g.Panel4->resize(400, 73);
    Dock(page, g.Panel4, Align::Top);
    g.Panel7 = new TPanel;
    Dock(page, g.Panel7, Align::Client);
    g.PaintBox1 = new TPaintBox;
    Dock(g.Panel7, g.PaintBox1, Align::Client);

    // Given Panel7 as parent and a fixed geometry instead of Dock, so it lies over the paint box.
    g.Panel10 = new TPanel(g.Panel7);
    g.Panel10->setGeometry(8, 8, 193, design.zoomPanelHeight);
    g.Panel10->setFont(PixelFont("Tahoma", 11, true));
    g.Zoom = MakeZoomControls(g.Panel10, design.zoomControlsTop, design.rangeText);
    g.CheckBox2 = new QCheckBox("Show time-list", g.Panel10);
    g.CheckBox2->move(8, design.timeListCheckTop);
    g.CheckBox2->adjustSize();
    g.CheckBox2->setChecked(true);
    return g;
}

std::pair<QLabel*, QLabel*> MakeCaptionRow(TPanel* strip, const QString& caption, int y, const QColor& colour,
                          const QString& value)
{
    return {MakeCaptionLabel(strip, caption, y, colour), MakeLabel(strip, value, 128, y, 11, true, colour)};
}

TStringGrid* MakeBlockTable(QWidget* page)
{
    auto* table = new TStringGrid(5, 121, 100, 18);
    table->setFont(PixelFont("Tahoma", 11, false));
    Dock(page, table, Align::Client);
    return table;
}
