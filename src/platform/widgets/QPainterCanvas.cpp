#include "QPainterCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QStaticText>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <unordered_map>

struct CanvasFontEntry {
    QFont font;
    QFontMetrics metrics;
    int ascent;
    int height;
    std::unordered_map<QString, int> widths;
    std::unordered_map<QString, QStaticText> texts;

    explicit CanvasFontEntry(const QFont& f)
        : font(f), metrics(f), ascent(metrics.ascent()), height(metrics.height())
    {
    }
};

namespace {

// Widths and layouts are remembered per font; a long run of changing labels
// (times of day, zoom ranges) must not grow the tables without bound.
constexpr std::size_t kMaxCachedTexts = 4096;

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

// Far beyond any device, so pixels kept there are never seen, yet near enough
// that no rectangle edge overflows an int.
constexpr long long kFarAway = 1LL << 29;

// Runs of a line are a few pixels each, where QPainter's fixed cost per
// rectangle dominates; areas are left to its vectorised fill.
constexpr int kDirectFillMaxArea = 1024;

void FillImageRuns(QPainter& painter, QImage& image, const std::vector<QRect>& runs,
                   const QColor& color)
{
    const QRgb pixel = color.rgb(); // opaque: the same word in all three formats
    const QRect bounds = image.rect();
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (const QRect& run : runs) {
        const QRect r = run & bounds;
        if (r.isEmpty())
            continue;
        if (r.width() * r.height() > kDirectFillMaxArea) {
            painter.fillRect(r, color);
            continue;
        }
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(bits + y * stride) + r.left();
            std::fill(line, line + r.width(), pixel);
        }
    }
}

} // namespace

QPainterCanvas::QPainterCanvas(QPaintDevice& device)
    : ownPainter_(std::make_unique<QPainter>(&device)), painter_(ownPainter_.get())
{
}

QPainterCanvas::QPainterCanvas(QPainter& painter) : painter_(&painter) {}

QPainterCanvas::~QPainterCanvas() = default;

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

void QPainterCanvas::PrepareFont()
{
    if (!fontEntry_) {
        fontEntry_ = &FontEntryFor(Font());
        painterFontSet_ = false;
    }
}

QImage* QPainterCanvas::DirectImage() const
{
    QPaintDevice* device = painter_->device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
        f != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    if (image->devicePixelRatio() != 1.0 || painter_->hasClipping() ||
        painter_->transform().type() != QTransform::TxNone || painter_->opacity() != 1.0 ||
        painter_->compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    return image;
}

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
    const bool fillGaps = styled && brushSolid_;

    // Pixels from..to (steps along the line, both included) on one row or column.
    auto addRun = [&](long long from, long long to, long long minor, bool on) {
        if (!on && !fillGaps)
            return;
        auto keep = [](long long v) { return std::clamp(v, -kFarAway, kFarAway); };
        const long long a = keep(majorStart + majorStep * from);
        const long long b = keep(majorStart + majorStep * to);
        const int lo = static_cast<int>(std::min(a, b));
        const int len = static_cast<int>(std::llabs(b - a) + 1);
        const int m = static_cast<int>(keep(minor + across));
        const QRect r = xMajor ? QRect(lo, m, len, width) : QRect(m, lo, width, len);
        (on ? penRuns_ : brushRuns_).push_back(r);
    };

    // Only the steps whose major coordinate can touch the device are walked,
    // so a line reaching far outside costs no more than one across it.
    long long first = 0;
    long long last = n - 1;
    const QPaintDevice* device = painter_->device();
    if (device && painter_->transform().type() == QTransform::TxNone) {
        const long long lo = -width;
        const long long hi = static_cast<long long>(xMajor ? device->width() : device->height()) + width;
        if (majorStep > 0) {
            first = std::max(first, lo - majorStart);
            last = std::min(last, hi - majorStart);
        } else {
            first = std::max(first, majorStart - hi);
            last = std::min(last, majorStart - lo);
        }
        if (first > last)
            return;
    }

    // Pixel t lies at minorStart + floor((2 minorDelta t + n) / 2n): the
    // nearest row (or column), halves going down (or right). The remainder is
    // kept in [0, 2n) step by step; as |minorDelta| <= n it moves by one at most.
    const long long twoN = 2 * n;
    const __int128 numerator = static_cast<__int128>(2 * minorDelta) * first + n;
    __int128 quotient = numerator / twoN;
    if (numerator % twoN < 0)
        --quotient;
    long long minor = minorStart + static_cast<long long>(quotient);
    long long rem = static_cast<long long>(numerator - quotient * twoN);

    int dashIndex = 0;
    int dashLeft = kDashDotDot[0];
    bool on = true;
    if (styled) {
        int phase = static_cast<int>(first % kDashDotDotPeriod);
        while (phase >= dashLeft) {
            phase -= dashLeft;
            dashIndex = (dashIndex + 1) % static_cast<int>(std::size(kDashDotDot));
            dashLeft = kDashDotDot[dashIndex];
            on = !on;
        }
        dashLeft -= phase;
    }

    long long runStart = first;
    long long runMinor = minor;
    bool runOn = on;
    for (long long t = first + 1; t <= last; ++t) {
        if (minorDelta != 0) {
            rem += 2 * minorDelta;
            if (rem >= twoN) {
                rem -= twoN;
                ++minor;
            } else if (rem < 0) {
                rem += twoN;
                --minor;
            }
        } else if (!styled) {
            break; // one straight run
        }
        if (styled && --dashLeft == 0) {
            dashIndex = (dashIndex + 1) % static_cast<int>(std::size(kDashDotDot));
            dashLeft = kDashDotDot[dashIndex];
            on = !on;
        }
        if (minor != runMinor || on != runOn) {
            addRun(runStart, t - 1, runMinor, runOn);
            runStart = t;
            runMinor = minor;
            runOn = on;
        }
    }
    addRun(runStart, last, runMinor, runOn);
}

void QPainterCanvas::FillRuns(std::vector<QRect>& runs, const QColor& color)
{
    if (runs.empty())
        return;
    if (QImage* image = DirectImage()) {
        FillImageRuns(*painter_, *image, runs, color);
        runs.clear();
        return;
    }
    if (painterPen_ != PainterPen::None) {
        painter_->setPen(Qt::NoPen);
        painterPen_ = PainterPen::None;
    }
    if (!painterBrushSet_ || painterBrush_ != color) {
        painter_->setBrush(color);
        painterBrush_ = color;
        painterBrushSet_ = true;
    }
    painter_->drawRects(runs.data(), static_cast<int>(runs.size()));
    runs.clear();
}

void QPainterCanvas::FlushRuns()
{
    FillRuns(brushRuns_, brushColor_);
    FillRuns(penRuns_, penColor_);
}

void QPainterCanvas::DrawLine(int x1, int y1, int x2, int y2)
{
    Prepare();
    AddLineRuns(x1, y1, x2, y2);
    FlushRuns();
}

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
        brushRuns_.push_back(QRect(x1, y1, x2 - x1, y2 - y1)); // filled before the outline
    // The outline walks round the covered pixels, each edge leaving out its
    // last pixel, which the next edge starts on.
    AddLineRuns(x1, y1, x2 - 1, y1);
    AddLineRuns(x2 - 1, y1, x2 - 1, y2 - 1);
    AddLineRuns(x2 - 1, y2 - 1, x1, y2 - 1);
    AddLineRuns(x1, y2 - 1, x1, y1);
    if (x2 - x1 == 1 || y2 - y1 == 1)
        penRuns_.push_back(QRect(x1, y1, x2 - x1, y2 - y1));
    FlushRuns();
}

void QPainterCanvas::TextOut(int x, int y, const QString& text)
{
    Prepare();
    PrepareFont();
    if (brushSolid_) {
        brushRuns_.push_back(QRect(x, y, TextWidth(text), fontEntry_->height));
        FillRuns(brushRuns_, brushColor_);
    }
    if (!painterFontSet_) {
        painter_->setFont(fontEntry_->font);
        painterFontSet_ = true;
    }
    const QColor textColor = ToQColor(Font().Color);
    if (painterPen_ != PainterPen::Text || painterTextColor_ != textColor) {
        painter_->setPen(textColor);
        painterPen_ = PainterPen::Text;
        painterTextColor_ = textColor;
    }
    auto& texts = fontEntry_->texts;
    auto it = texts.find(text);
    if (it == texts.end()) {
        if (texts.size() >= kMaxCachedTexts)
            texts.clear();
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        it = texts.emplace(text, std::move(laidOut)).first;
    }
    // The static text's top is the top of the line: its baseline lies one
    // ascent below, as the metrics give it.
    painter_->drawStaticText(QPoint(x, y), it->second);
}

int QPainterCanvas::TextWidth(const QString& text)
{
    PrepareFont();
    auto& widths = fontEntry_->widths;
    const auto it = widths.find(text);
    if (it != widths.end())
        return it->second;
    if (widths.size() >= kMaxCachedTexts)
        widths.clear();
    const int w = fontEntry_->metrics.horizontalAdvance(text);
    widths.emplace(text, w);
    return w;
}
