#pragma once
// The zoom controls both data windows carry in their small panel over the
// graph: the range caption and text, "Show zoom window" and the three band
// heights, the first of them chosen.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

struct ZoomControls {
    QLabel* Label14;
    QLabel* Label15;
    QCheckBox* CheckBox1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
};

// Lays them out in `panel` with the range caption's top at `top`.
ZoomControls MakeZoomControls(QWidget* panel, int top, const QString& rangeText);

// Moves a caption so that it ends just before the value column at `rightEdge`,
// whatever the font's width.
void AlignCaptionRight(QLabel* caption, int rightEdge);
