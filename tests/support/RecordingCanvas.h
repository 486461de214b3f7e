#pragma once
// A canvas that draws nothing and records every drawing call with the pen,
// brush and font in force, for tests of drawing geometry. Texts are 6 pixels
// per character wide, so layouts that measure text are deterministic.
#include "Canvas.h"

#include <functional>
#include <vector>

struct CanvasCall {
    enum class Kind { Rectangle, Line, Text };
    Kind What = Kind::Line;
    // Rectangle: the corners as passed. Line: from the current point (X1, Y1)
    // to (X2, Y2). Text: the top-left corner in (X1, Y1).
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    QString Text;
    TPen Pen;
    TBrush Brush;
    TFont Font;
};

class RecordingCanvas : public TCanvas {
public:
    static constexpr int kCharWidth = 6;

    std::vector<CanvasCall> Calls;

    void Rectangle(int x1, int y1, int x2, int y2) override
    {
        Record(CanvasCall::Kind::Rectangle, x1, y1, x2, y2, {});
    }
    void TextOut(int x, int y, const QString& text) override
    {
        Record(CanvasCall::Kind::Text, x, y, 0, 0, text);
    }
    int TextWidth(const QString& text) override { return kCharWidth * static_cast<int>(text.size()); }

    std::vector<CanvasCall> Where(const std::function<bool(const CanvasCall&)>& pred) const
    {
        std::vector<CanvasCall> out;
        for (const CanvasCall& c : Calls)
            if (pred(c))
                out.push_back(c);
        return out;
    }
    std::vector<CanvasCall> OfKind(CanvasCall::Kind kind) const
    {
        return Where([kind](const CanvasCall& c) { return c.What == kind; });
    }

protected:
    void DrawLine(int x1, int y1, int x2, int y2) override
    {
        Record(CanvasCall::Kind::Line, x1, y1, x2, y2, {});
    }

private:
    void Record(CanvasCall::Kind kind, int x1, int y1, int x2, int y2, const QString& text)
    {
        Calls.push_back(CanvasCall{kind, x1, y1, x2, y2, text, Pen(), Brush(), Font()});
    }
};
