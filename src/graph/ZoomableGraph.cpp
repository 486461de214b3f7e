/*
 * Joins the pure band rules and the trend-graph drawing to the window's controls. The fields hold
 * the band's rows, its temperature range and the drag state; each drawing passes them in and
 * stores what comes back. Only the main drawing returns a band, whose high and low the zoom
 * drawing then reads, so the main graph is drawn first, as RedrawGraphs does. AttachGraph must run
 * before CreateBandAndZoomWindow, which reads the stored controls.
 */
#include "ZoomableGraph.h"

#include "Application.h"
#include "QPainterCanvas.h"
#include "ScreenCursor.h"
#include "SizePanel.h"
#include "TrendGraph.h"
#include "ZoomBand.h"

void ZoomableGraph::AttachGraph(const GraphControls& controls)
{
    c_ = controls;
    // Only the main paint box gets paint and mouse handlers. The zoom paint box gets just its draw
    // callback, in CreateBandAndZoomWindow.
    c_.PaintBox1->OnPaint = [this] { PaintBox1Paint(); };
    c_.PaintBox1->OnMouseDown = [this](Qt::MouseButton b, ShiftState s, int x, int y) {
        PaintBox1MouseDown(b, s, x, y);
    };
    c_.PaintBox1->OnMouseMove = [this](ShiftState s, int x, int y) { PaintBox1MouseMove(s, x, y); };
    c_.PaintBox1->OnMouseUp = [this](Qt::MouseButton b, ShiftState s, int x, int y) {
        PaintBox1MouseUp(b, s, x, y);
    };
    // Tracking lets the panel receive moves with no button held, so the pointer returns to the
    // default over the left panel.
    c_.Panel1->setMouseTracking(true);
    c_.Panel1->OnMouseMove = [this](Qt::KeyboardModifiers, int, int) { Panel1MouseMove(); };
    ConnectHandler(c_.CheckBox1, &QCheckBox::clicked, c_.CheckBox1, [this] { CheckBox1Click(); });
    // The three buttons share one handler, because the band height is read from all three states
    // at each drawing.
    for (QRadioButton* r : {c_.RadioButton1, c_.RadioButton2, c_.RadioButton3})
        ConnectHandler(r, &QRadioButton::clicked, r, [this] { RadioButton1Click(); });
}

void ZoomableGraph::CreateBandAndZoomWindow()
{
    // Bottom equals top until the first main drawing returns the real bottom. Until then no row
    // lies strictly inside the band, so no drag can start.
    BandTop = InitialBandTop(c_.PaintBox1->height());
    BandBottom = BandTop;
    BandDragging = false;
    // The zoom window's box is not PaintBox1, so its callback draws the zoom graph.
    CreateZoomWindow(c_.Panel7, c_.Panel10, ZoomPanel, ZoomPaintBox,
                     [this] { DrawTrendGraph(ZoomPaintBox); });
}

// A null ZoomPanel, before the zoom window is created, counts as hidden.
bool ZoomableGraph::ZoomWindowShown() const { return ZoomPanel && !ZoomPanel->isHidden(); }

void ZoomableGraph::DrawTrendGraph(TPaintBox* Box)
{
    PlotSamples samples;
    // Samples are reloaded for every drawing, and the deriving window supplies the grid phase.
    const int phase = LoadSamples(samples);
    TrendGraphInput in;
    in.Width = Box->width();
    in.Height = Box->height();
    // Which box is drawn, and nothing else, chooses between the main and the zoom graph.
    in.IsMain = Box == c_.PaintBox1;
    in.Samples = &samples;
    in.GridPhase = phase;
    in.BandTop = BandTop;
    in.BandDegrees = BandDegreesFor(c_.RadioButton1->isChecked(), c_.RadioButton2->isChecked(),
                                    c_.RadioButton3->isChecked());
    in.BandHigh = BandHigh;
    in.BandLow = BandLow;
    in.ZoomWindowVisible = ZoomWindowShown();
    TrendGraphResult result;
    {
        QPainterCanvas canvas(Box->Canvas());
        result = ::DrawTrendGraph(canvas, in);
    }
    ZoomLow = result.ZoomLow;
    ZoomHigh = result.ZoomHigh;
    ZoomSpan = result.ZoomSpan;
    // The zoom drawing returns no band, so it leaves the band's rows, range and text as the main
    // drawing set them.
    if (result.Band) {
        BandBottom = result.Band->BandBottom;
        BandHigh = result.Band->BandHigh;
        BandLow = result.Band->BandLow;
        SetLabelCaption(c_.Label15, result.Band->RangeText);
    }
    Box->Invalidate();
}

void ZoomableGraph::RedrawGraphs()
{
    DrawTrendGraph(c_.PaintBox1);
    if (ZoomWindowShown())
        DrawTrendGraph(ZoomPaintBox);
}

void ZoomableGraph::PaintBox1Paint() { DrawTrendGraph(c_.PaintBox1); }

void ZoomableGraph::PaintBox1MouseDown(Qt::MouseButton, ShiftState Shift, int, int Y)
{
    BandDragging = BandDragStarts(Shift.Shift, Shift.Left, Y, BandTop, BandBottom);
}

void ZoomableGraph::PaintBox1MouseMove(ShiftState Shift, int X, int Y)
{
    SetScreenCursor(BandCursorIsHand(X, Y, BandTop, BandBottom, ZoomWindowShown(),
                                     c_.PaintBox1->width())
                        ? TCursor::HandPoint
                        : TCursor::Default);
    // The band's top follows the pointer's row. RedrawGraphs then gets the new bottom and range
    // from the main drawing and draws the zoom graph with that range.
    if (BandDragMoves(Shift.Shift, Shift.Left, BandDragging)) {
        BandTop = Y;
        RedrawGraphs();
    }
}

// A release of any button ends the drag.
void ZoomableGraph::PaintBox1MouseUp(Qt::MouseButton, ShiftState, int, int) { BandDragging = false; }

void ZoomableGraph::Panel1MouseMove() { SetScreenCursor(TCursor::Default); }

void ZoomableGraph::CheckBox1Click()
{
    // Only the main graph is redrawn, because its ZoomWindowVisible input changes with the check
    // box.
    ZoomPanel->setVisible(c_.CheckBox1->isChecked());
    DrawTrendGraph(c_.PaintBox1);
}

void ZoomableGraph::RadioButton1Click() { RedrawGraphs(); }
