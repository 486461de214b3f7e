#pragma once
// TCanvas over QPainter, for a QImage or a widget.
//
// Lines and rectangles are rasterised here into pixel runs, not handed to
// QPainter's line drawing: QPainter decides for itself which end of a 1-px
// line it leaves out (the lower-right one, whatever the direction) and how a
// 2-px line straddles its centre, while LineTo must leave out the end point in
// every direction. On a 32-bit QImage painted without transform, clip or
// opacity the runs are written straight into the scan lines (the raster
// engine paints synchronously, so this interleaves safely with its text);
// elsewhere they go to QPainter as rectangles. Text goes through QPainter.
//
// Fonts, metrics, text widths and laid-out texts are cached per thread, keyed
// by face, pixel size and style, so a canvas made for every paint does not
// resolve and shape the same labels again.
#include "Canvas.h"

#include <QPainter>

#include <memory>
#include <vector>

class QImage;
class QPaintDevice;
struct CanvasFontEntry;

class QPainterCanvas final : public TCanvas {
public:
    // Paints on the device with a painter of its own, from now until destroyed.
    explicit QPainterCanvas(QPaintDevice& device);
    // Paints with a painter that the caller has begun and keeps.
    explicit QPainterCanvas(QPainter& painter);
    ~QPainterCanvas() override;

    QPainterCanvas(const QPainterCanvas&) = delete;
    QPainterCanvas& operator=(const QPainterCanvas&) = delete;

    void Rectangle(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const QString& text) override;
    int TextWidth(const QString& text) override;

protected:
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void PenChanged() override { penDirty_ = true; }
    void BrushChanged() override { brushDirty_ = true; }
    void FontChanged() override { fontEntry_ = nullptr; }

private:
    void Prepare();
    void PrepareFont();
    // Adds the pixel runs of one line (start drawn, end left out) with the
    // current pen to penRuns_, and the gaps of a styled pen to brushRuns_.
    void AddLineRuns(int x1, int y1, int x2, int y2);
    void FillRuns(std::vector<QRect>& runs, const QColor& color);
    void FlushRuns();
    QImage* DirectImage() const;

    std::unique_ptr<QPainter> ownPainter_;
    QPainter* painter_;

    bool penDirty_ = true;
    bool brushDirty_ = true;
    QColor penColor_;
    QColor brushColor_;
    bool brushSolid_ = true;

    CanvasFontEntry* fontEntry_ = nullptr;
    bool painterFontSet_ = false;

    std::vector<QRect> penRuns_;
    std::vector<QRect> brushRuns_; // gaps of a styled pen, fills, text backgrounds

    // What the painter was last given when runs go through it: rectangles
    // filled with the brush and no pen; text takes the pen as its colour.
    enum class PainterPen { Unknown, None, Text };
    PainterPen painterPen_ = PainterPen::Unknown;
    QColor painterTextColor_;
    bool painterBrushSet_ = false;
    QColor painterBrush_;
};
