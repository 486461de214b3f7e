/*
 * Draws on a QPainter, either owned on a paint device or borrowed, by filling rectangles rather
 * than stroking with the painter's pen. AddLineRuns splits a line into runs that each keep one
 * minor coordinate and queues them as pen runs or as dash gap runs; FlushRuns fills both queues
 * and empties them. Prepare caches the pen and brush colours before drawing, and PrepareFont binds
 * a per-thread font entry that TextOut and TextWidth use.
 */
#include "QPainterCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

struct CanvasFontEntry {
    QFont font;
    QFontMetrics metrics;
    int ascent;
    int height;
    std::unordered_map<QString, int> widths;

    explicit CanvasFontEntry(const QFont& f)
        : font(f), metrics(f), ascent(metrics.ascent()), height(metrics.height())
    {
    }
};

namespace {

// Widths are remembered per font; a long run of changing labels (times of day,
// zoom ranges) must not grow the table without bound.
constexpr std::size_t kMaxCachedWidths = 4096;

// Entries are kept per thread, never erased and held by unique_ptr, so the returned reference
// stays valid when the map rehashes. The 0x1F separator keeps a name that ends in digits apart
// from the size: "Font 1" at 2 px and "Font " at 12 px get different keys.
CanvasFontEntry& FontEntryFor(const TFont& f)
{
    thread_local std::unordered_map<QString, std::unique_ptr<CanvasFontEntry>> entries;
    const int px = std::max(1, FontPixelSize(f.Size));
    const QString key = f.Name + QChar(0x1F) + QString::number(px) + QChar(f.Bold ? 'B' : '-') +
                        QChar(f.Italic ? 'I' : '-');
    auto it = entries.find(key);
    if (it == entries.end()) {
        QFont font(f.Name);
        font.setPixelSize(px);
        font.setBold(f.Bold);
        font.setItalic(f.Italic);
        it = entries.emplace(key, std::make_unique<CanvasFontEntry>(font)).first;
    }
    return *it->second;
}

// The on/off lengths of a dash-dot-dot pen, in pixels along the line.
constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
constexpr int kDashDotDotPeriod = 24;

// In each 24-pixel period, positions 0-8 are on, 9-11 off, 12-14 on, 15-17 off, 18-20 on and 21-23
// off.
bool DashDotDotIsOn(int t)
{
    int pos = t % kDashDotDotPeriod;
    bool on = true;
    for (int len : kDashDotDot) {
        if (pos < len)
            return on;
        pos -= len;
        on = !on;
    }
    return on;
}

// floor(a / b) for b > 0.
long long FloorDiv(long long a, long long b)
{
    // Division truncates toward zero, so a negative quotient with a remainder comes out one too
    // high: -3 / 2 gives -1, and the floor is -2.
    const long long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

QPainterCanvas::QPainterCanvas(QPaintDevice& device)
    : ownPainter_(std::make_unique<QPainter>(&device)), painter_(ownPainter_.get())
{
}

QPainterCanvas::QPainterCanvas(QPainter& painter) : painter_(&painter) {}

QPainterCanvas::~QPainterCanvas() = default;

// Colours are converted only when the dirty flags are set. AddLineRuns relies on brushSolid_ being
// current, so each drawing call runs this first.
void QPainterCanvas::Prepare()
{
    if (penDirty_) {
        penColor_ = ToQColor(Pen().Color);
        penDirty_ = false;
    }
    if (brushDirty_) {
        brushColor_ = ToQColor(Brush().Color);
        brushSolid_ = Brush().Style == TBrushStyle::bsSolid;
        brushDirty_ = false;
    }
}

// Clearing painterFontSet_ when a new entry is bound makes the next TextOut hand that font to the
// painter.
void QPainterCanvas::PrepareFont()
{
    if (!fontEntry_) {
        fontEntry_ = &FontEntryFor(Font());
        painterFontSet_ = false;
    }
}

// Covers t from 0 to n - 1 along the major axis, so the end point is left out. The minor
// coordinate is minorDelta * t / n with halves rounded up. For (0,0)-(4,2), n is 4 and the pixels
// are (0,0), (1,1), (2,1) and (3,2), which make three runs. Each run is width pixels thick and
// starts width / 2 before the line.
void QPainterCanvas::AddLineRuns(int x1, int y1, int x2, int y2)
{
    const long long dx = static_cast<long long>(x2) - x1;
    const long long dy = static_cast<long long>(y2) - y1;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const long long n = std::max(std::llabs(dx), std::llabs(dy));
    if (n == 0)
        return;
    const long long majorStart = xMajor ? x1 : y1;
    const int majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
    const long long minorStart = xMajor ? y1 : x1;
    const long long minorDelta = xMajor ? dy : dx;
    const int width = std::max(1, Pen().Width);
    const int across = -(width / 2);
    const bool styled = Pen().Style == TPenStyle::psDashDotDot;
    // The off parts of the dash are drawn, in the brush colour, only when the brush is solid;
    // otherwise they stay unpainted.
    const bool fillGaps = styled && brushSolid_;

    auto minorAt = [&](long long t) { return minorStart + FloorDiv(2 * minorDelta * t + n, 2 * n); };
    auto addRun = [&](long long from, long long to, long long minor, bool on) {
        if (!on && !fillGaps)
            return;
        const long long a = majorStart + majorStep * from;
        const long long b = majorStart + majorStep * to;
        const int lo = static_cast<int>(std::min(a, b));
        const int len = static_cast<int>(std::llabs(b - a) + 1);
        const int m = static_cast<int>(minor) + across;
        const QRect r = xMajor ? QRect(lo, m, len, width) : QRect(m, lo, width, len);
        (on ? penRuns_ : gapRuns_).push_back(r);
    };

    long long runStart = 0;
    long long runMinor = minorAt(0);
    bool runOn = !styled || DashDotDotIsOn(0);
    for (long long t = 1; t < n; ++t) {
        const long long minor = minorAt(t);
        const bool on = !styled || DashDotDotIsOn(static_cast<int>(t % kDashDotDotPeriod));
        if (minor != runMinor || on != runOn) {
            addRun(runStart, t - 1, runMinor, runOn);
            runStart = t;
            runMinor = minor;
            runOn = on;
        }
    }
    addRun(runStart, n - 1, runMinor, runOn);
}

// Gaps are filled before pen runs, so pen pixels win wherever the two overlap.
void QPainterCanvas::FlushRuns()
{
    for (const QRect& r : gapRuns_)
        painter_->fillRect(r, brushColor_);
    for (const QRect& r : penRuns_)
        painter_->fillRect(r, penColor_);
    gapRuns_.clear();
    penRuns_.clear();
}

void QPainterCanvas::DrawLine(int x1, int y1, int x2, int y2)
{
    Prepare();
    AddLineRuns(x1, y1, x2, y2);
    FlushRuns();
}

// The rectangle covers x1..x2 - 1 and y1..y2 - 1, because the right and bottom coordinates are
// exclusive. A zero-width or zero-height rectangle draws nothing.
void QPainterCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    Prepare();
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if (x1 == x2 || y1 == y2)
        return;
    if (brushSolid_)
        painter_->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), brushColor_);
    // The outline walks round the covered pixels, each edge leaving out its
    // last pixel, which the next edge starts on.
    AddLineRuns(x1, y1, x2 - 1, y1);
    AddLineRuns(x2 - 1, y1, x2 - 1, y2 - 1);
    AddLineRuns(x2 - 1, y2 - 1, x1, y2 - 1);
    AddLineRuns(x1, y2 - 1, x1, y1);
    // When a side is one pixel long, some edges have zero length and draw nothing, and for a 1x1
    // rectangle all four do. The covered area is therefore added as a pen run.
    if (x2 - x1 == 1 || y2 - y1 == 1)
        penRuns_.push_back(QRect(x1, y1, x2 - x1, y2 - y1));
    FlushRuns();
}

// y is the top of the text, so the background box starts at y and the text sits on the baseline at
// y + ascent.
void QPainterCanvas::TextOut(int x, int y, const QString& text)
{
    Prepare();
    PrepareFont();
    if (brushSolid_)
        painter_->fillRect(QRect(x, y, TextWidth(text), fontEntry_->height), brushColor_);
    if (!painterFontSet_) {
        painter_->setFont(fontEntry_->font);
        painterFontSet_ = true;
    }
    const QColor textColor = ToQColor(Font().Color);
    if (painter_->pen().color() != textColor || painter_->pen().style() != Qt::SolidLine)
        painter_->setPen(QPen(textColor));
    painter_->drawText(QPoint(x, y + fontEntry_->ascent), text);
}

// Widths are cached in the shared font entry. Once 4096 are stored, the whole table is dropped and
// refilled from later calls.
int QPainterCanvas::TextWidth(const QString& text)
{
    PrepareFont();
    auto& widths = fontEntry_->widths;
    const auto it = widths.find(text);
    if (it != widths.end())
        return it->second;
    if (widths.size() >= kMaxCachedWidths)
        widths.clear();
    const int w = fontEntry_->metrics.horizontalAdvance(text);
    widths.emplace(text, w);
    return w;
}
