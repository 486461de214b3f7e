#pragma once
// What both data windows have of the trend graph: its fields, its drawing,
// the zoom band and the zoom window with their handlers. A window derives
// from it, hands over its controls, and says where its samples come from.
#include "Controls.h"
#include "PlotSamples.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

class TSizePanel;

struct GraphControls {
    TPaintBox* PaintBox1;
    TPanel* Panel7;   // holds the main graph; the zoom window floats in it
    TPanel* Panel10;  // the zoom controls
    TPanel* Panel1;   // the panel on the window's left side
    QLabel* Label15;  // the zoom range text
    QCheckBox* CheckBox1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
};

class ZoomableGraph {
public:
    virtual ~ZoomableGraph() = default;

    double ZoomLow = 0, ZoomHigh = 0, ZoomSpan = 0;
    int BandTop = 0, BandBottom = 0;
    double BandHigh = 0, BandLow = 0;
    bool BandDragging = false;
    TSizePanel* ZoomPanel = nullptr;
    TPaintBox* ZoomPaintBox = nullptr;

    // Draws the main graph into PaintBox1, any other box as the zoom graph.
    void DrawTrendGraph(TPaintBox* Box);
    // The main graph, then the zoom graph while the zoom window is shown.
    void RedrawGraphs();
    bool ZoomWindowShown() const;

    void PaintBox1Paint();
    void PaintBox1MouseDown(Qt::MouseButton Button, ShiftState Shift, int X, int Y);
    void PaintBox1MouseMove(ShiftState Shift, int X, int Y);
    void PaintBox1MouseUp(Qt::MouseButton Button, ShiftState Shift, int X, int Y);
    void Panel1MouseMove();
    void CheckBox1Click();
    void RadioButton1Click();

protected:
    // Wires the graph's handlers to the controls.
    void AttachGraph(const GraphControls& controls);
    // The creation steps: the band in the middle of the graph, the zoom window.
    void CreateBandAndZoomWindow();
    // Fills the samples of one drawing and returns the grid phase to draw with.
    virtual int LoadSamples(PlotSamples& samples) = 0;

private:
    GraphControls c_{};
};
