#include "WholeFileGraph.h"

#include "TrendPlot.h"

#include <QPainter>

namespace {

// More slices than pixels would only be drawn over each other.
constexpr int kMinSlices = 200;

}  // namespace

WholeFileGraph::WholeFileGraph(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool WholeFileGraph::Load(const QString& logPath, const QTimeZone& zone)
{
    buckets_.reset();
    zone_ = zone;
    const std::optional<TimeRange> extent = LogMinuteExtent(logPath, zone);
    if (extent)
        buckets_ = LoadMinuteBuckets(logPath, zone, *extent, std::max(width(), kMinSlices));
    update();
    return buckets_.has_value();
}

void WholeFileGraph::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!buckets_) {
        p.setPen(Qt::darkGray);
        p.drawText(rect(), Qt::AlignCenter, "No logged minute to show");
        return;
    }
    // Device pixels at 96 per inch: a point is 4/3 of a pixel.
    PaintTrendPlot(p, QRectF(rect()).adjusted(8, 8, -8, -8), 4.0 / 3.0, *buckets_, zone_, 1.0);
}
