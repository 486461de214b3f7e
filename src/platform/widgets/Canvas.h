#pragma once
// A drawing surface with the meanings the trend graph is written against:
// a pen, a brush and a font as state, and four drawing operations that use it.
//
// - Rectangle(X1, Y1, X2, Y2) outlines with the pen and fills with the brush;
//   the right and bottom edges are left out, so it covers X1..X2-1, Y1..Y2-1.
// - MoveTo makes a point current; LineTo draws from the current point with the
//   pen, leaves the end point out, and makes the end point current.
// - TextOut puts the top-left corner of the text at (X, Y), on an opaque
//   background in the brush colour when the brush is solid, transparent when
//   the brush is clear.
// - Font sizes are points, converted to pixels as at 96 DPI, so a drawing looks
//   the same whatever the screen's resolution.
#include <QColor>
#include <QString>

#include <cstdint>

// A colour as six hexadecimal digits reading blue, green, red (0x00BBGGRR).
using TColor = std::uint32_t;

constexpr TColor RgbToColor(int r, int g, int b)
{
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clYellow = 0x00FFFF;

inline QColor ToQColor(TColor c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

enum class TPenStyle { psSolid, psDashDotDot };
enum class TBrushStyle { bsSolid, bsClear };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
    bool operator==(const TPen&) const = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
    bool operator==(const TBrush&) const = default;
};

struct TFont {
    QString Name = "arial";
    int Size = 8; // points
    TColor Color = clBlack;
    bool Bold = false;
    bool Italic = false;
    bool operator==(const TFont&) const = default;
};

// Points to pixels at 96 DPI, rounded as the platform's MulDiv rounds
// (7 pt -> 9 px, 8 pt -> 11 px).
constexpr int FontPixelSize(int points)
{
    const long long scaled = static_cast<long long>(points) * 96;
    const long long q = (scaled >= 0 ? scaled + 36 : scaled - 36) / 72;
    return static_cast<int>(q);
}

class TCanvas {
public:
    virtual ~TCanvas() = default;

    const TPen& Pen() const { return pen_; }
    const TBrush& Brush() const { return brush_; }
    const TFont& Font() const { return font_; }

    void SetPenColor(TColor c) { ChangePen(&TPen::Color, c); }
    void SetPenWidth(int w) { ChangePen(&TPen::Width, w); }
    void SetPenStyle(TPenStyle s) { ChangePen(&TPen::Style, s); }

    // Setting the colour makes the brush solid.
    void SetBrushColor(TColor c)
    {
        const TBrush next{c, TBrushStyle::bsSolid};
        if (!(next == brush_)) {
            brush_ = next;
            BrushChanged();
        }
    }
    void SetBrushStyle(TBrushStyle s)
    {
        if (brush_.Style != s) {
            brush_.Style = s;
            BrushChanged();
        }
    }

    void SetFontName(const QString& name) { ChangeFont(&TFont::Name, name); }
    void SetFontSize(int points) { ChangeFont(&TFont::Size, points); }
    void SetFontColor(TColor c) { ChangeFont(&TFont::Color, c); }
    void SetFontStyle(bool bold, bool italic)
    {
        if (font_.Bold != bold || font_.Italic != italic) {
            font_.Bold = bold;
            font_.Italic = italic;
            FontChanged();
        }
    }

    int PenX() const { return penX_; }
    int PenY() const { return penY_; }

    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    void MoveTo(int x, int y)
    {
        penX_ = x;
        penY_ = y;
    }
    // Draws before it moves: a canvas that fails while drawing leaves the
    // current point where it was.
    void LineTo(int x, int y)
    {
        DrawLine(penX_, penY_, x, y);
        penX_ = x;
        penY_ = y;
    }
    virtual void TextOut(int x, int y, const QString& text) = 0;
    virtual int TextWidth(const QString& text) = 0;

protected:
    // (x1, y1) drawn, (x2, y2) left out.
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void PenChanged() {}
    virtual void BrushChanged() {}
    virtual void FontChanged() {}

private:
    template <typename T, typename V>
    void ChangePen(T TPen::*field, const V& value)
    {
        if (!(pen_.*field == value)) {
            pen_.*field = value;
            PenChanged();
        }
    }
    template <typename T, typename V>
    void ChangeFont(T TFont::*field, const V& value)
    {
        if (!(font_.*field == value)) {
            font_.*field = value;
            FontChanged();
        }
    }

    TPen pen_;
    TBrush brush_;
    TFont font_;
    int penX_ = 0;
    int penY_ = 0;
};
