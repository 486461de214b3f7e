#pragma once
// The graph page both data windows lay out alike: a strip of captions and
// values on top, the graph filling the rest, and over it the small panel
// with the zoom controls and "Show time-list"; and the table of a block.
#include "Controls.h"
#include "ZoomControls.h"

#include <QCheckBox>

#include <utility>

struct GraphPageDesign {
    int zoomPanelHeight;   // of the small panel over the graph
    int zoomControlsTop;   // the range caption's top in it
    QString rangeText;     // the range text before the first drawing
    int timeListCheckTop;  // "Show time-list"'s top in it
};

struct GraphPage {
    TPanel* Panel4;   // the caption strip
    TPanel* Panel7;   // holds the graph; the zoom window floats in it
    TPaintBox* PaintBox1;
    TPanel* Panel10;  // the small panel over the graph
    ZoomControls Zoom;
    QCheckBox* CheckBox2;
};

GraphPage MakeGraphPage(QWidget* page, const GraphPageDesign& design);

// A caption of a strip, right-aligned in 111 pixels at left 8, and its value
// label at left 128, both 11 pixels bold, at row top `y`.
// Returns the caption and the value.
std::pair<QLabel*, QLabel*> MakeCaptionRow(TPanel* strip, const QString& caption, int y, const QColor& colour,
                          const QString& value);

// The table of a block: 5 columns and 121 rows, column 0 and row 0 fixed,
// columns 100 and rows 18 pixels, 11 pixels regular, filling `page`.
TStringGrid* MakeBlockTable(QWidget* page);
