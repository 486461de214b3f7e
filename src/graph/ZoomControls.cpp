/*
 * Builds the zoom controls at fixed offsets below a given top row and returns pointers to them.
 * The caption is right-aligned against the value column once MakeLabel has placed it.
 */
#include "ZoomControls.h"

#include "Controls.h"

void AlignCaptionRight(QLabel* caption, int rightEdge)
{
    // Keeps the caption's row. A caption 75 wide with rightEdge 98 moves to x 23.
    caption->move(rightEdge - caption->width(), caption->y());
}

ZoomControls MakeZoomControls(QWidget* panel, int top, const QString& rangeText)
{
    ZoomControls c{};
    c.Label14 = MakeLabel(panel, "Zoom Range:", 23, top, 11, true);
    AlignCaptionRight(c.Label14, 98);
    c.Label15 = MakeLabel(panel, rangeText, 102, top, 11, true);
    c.CheckBox1 = new QCheckBox("Show zoom window", panel);
    c.CheckBox1->move(4, top + 16);
    c.CheckBox1->adjustSize();
    c.RadioButton1 = new QRadioButton("10°C", panel);
    c.RadioButton2 = new QRadioButton("5°C", panel);
    c.RadioButton3 = new QRadioButton("1°C", panel);
    // Each radio button sits 16 rows below the one before it: with top 0 they are at rows 38, 54
    // and 70.
    int buttonTop = top + 38;
    for (QRadioButton* r : {c.RadioButton1, c.RadioButton2, c.RadioButton3}) {
        r->move(24, buttonTop);
        r->adjustSize();
        buttonTop += 16;
    }
    // Setting the state in code emits no clicked signal, so no redraw follows from it.
    c.RadioButton1->setChecked(true);
    return c;
}
