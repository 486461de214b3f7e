/*
 * Draws the trend graph into a given rectangle. Along the top is a legend. A value scale is chosen
 * to hold every temperature and the tolerance band, with horizontal grid lines and labels, and a
 * time axis from MakeTimeAxis. Then, clipped to the plot, come the tolerance band, the setpoint
 * line, the temperature spread bars and the temperature line, with a frame over them.
 * TrendPlotDrawing holds the painter and the geometry these steps share. Draw has to run them in
 * its order, because the plot rectangle depends on the legend's height, and the scale has to exist
 * before anything is placed by value. Runs of slices that hold values are drawn as separate
 * pieces.
 */
#include "TrendPlot.h"

#include "TimeAxis.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {

using namespace trend_plot;

struct ValueScale {
    double low = 0, high = 1, step = 0.5;
};

// Round ticks over the values, with a margin above and below.
ValueScale ScaleFor(double low, double high)
{
    // Widening a narrow range keeps the span above zero for log10. For example, 37.0 to 37.05
    // becomes 36.9 to 37.15. The 5% margins make that 36.8875 to 37.1625, and rough is 0.275 / 6 ≈
    // 0.0458. Step 0.05 is the first candidate that reaches rough, which gives bounds of 36.85 to
    // 37.2.
    if (high - low < 0.2) {
        low -= 0.1;
        high += 0.1;
    }
    const double span = high - low;
    low -= span * 0.05;
    high += span * 0.05;
    const double rough = (high - low) / 6;
    // magnitude is the power of ten at or below rough. The step is the first of 1, 2, 2.5, 5 or 10
    // times it that reaches rough, so the scale shows at most about six intervals.
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * magnitude >= rough) {
            step = m * magnitude;
            break;
        }
    // The bounds are pushed outward to whole multiples of the step, so the first and last grid
    // lines sit on round values.
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

QFont PlotFont(double points)
{
    QFont font("DejaVu Sans");
    font.setPointSizeF(points);
    return font;
}

// One drawing of the plot, step by step: legend, value scale, grid and
// labels, time axis, tolerance band, traces, frame.
class TrendPlotDrawing {
public:
    TrendPlotDrawing(QPainter& painter, const QRectF& area, double pt, const MinuteBuckets& buckets,
                     const QTimeZone& zone, double tolerance)
        : painter_(painter), area_(area), pt_(pt), buckets_(buckets), slices_(buckets.Buckets()), zone_(zone),
          tolerance_(tolerance), font_(PlotFont(7.5)), metrics_(font_, painter.device())
    {
    }

    void Draw()
    {
        // The save and restore keep the plot's font, pen, brush, clip and antialiasing from
        // leaking into the rest of the page.
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, true);
        painter_.setFont(font_);
        const double legendHeight = DrawLegend();
        // The column for value labels is as wide as "0000.0" plus 6 points, whatever the actual
        // values are.
        const double labelWidth = metrics_.horizontalAdvance("0000.0") + 6 * pt_;
        // The plot's height leaves room below it for a row of tick labels and the caption: 2.4
        // line heights plus 6 points.
        plot_ = QRectF(area_.left() + labelWidth, area_.top() + legendHeight, area_.width() - labelWidth,
                       area_.height() - legendHeight - 2.4 * metrics_.height() - 6 * pt_);
        spanMs_ = static_cast<double>(buckets_.Range().untilMs - buckets_.Range().fromMs);
        // columnWidth is one bucket's share of the plot width, and it sets the width of the band
        // steps and the spread bars.
        columnWidth_ = buckets_.BucketLengthMs() / spanMs_ * plot_.width();
        ChooseScale();
        DrawValueGrid();
        DrawTimeAxis();
        // The grid labels and the time axis sit outside the plot, so they are drawn before
        // clipping; the band and traces are clipped so they cannot spill over the frame.
        painter_.setClipRect(plot_);
        DrawToleranceBand();
        DrawTraces();
        painter_.setClipping(false);
        painter_.setPen(QPen(Qt::black, 0.7 * pt_));
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(plot_);
        painter_.restore();
    }

private:
    // Legend above the plot; returns its height.
    double DrawLegend()
    {
        // The legend is laid out right to left from the area's right edge. Each item is its text,
        // with a 12-point swatch to its left and 14 points of space before the next item. The
        // band's swatch is 4 points high and a line's swatch is 2 points high.
        double x = area_.right();
        const double y = area_.top() + metrics_.ascent();
        const struct {
            QString text;
            QColor colour;
            bool band;
        } items[] = {
            {QString("Setpoint \u00b1 %1 \u00b0C").arg(tolerance_, 0, 'f', 1), kToleranceBand, true},
            {"Setpoint", kSetpoint, false},
            {"Temperature", kTemperature, false},
        };
        for (const auto& item : items) {
            x -= metrics_.horizontalAdvance(item.text);
            painter_.setPen(Qt::black);
            painter_.drawText(QPointF(x, y), item.text);
            x -= 16 * pt_;
            const QRectF swatch(x, y - metrics_.ascent() / 2 - 2 * pt_, 12 * pt_, 4 * pt_);
            if (item.band)
                painter_.fillRect(swatch, item.colour);
            else
                painter_.fillRect(swatch.adjusted(0, 1 * pt_, 0, -1 * pt_), item.colour);
            x -= 14 * pt_;
        }
        return metrics_.height() + 4 * pt_;
    }

    // The value range: every temperature and the tolerance band around every
    // setpoint.
    void ChooseScale()
    {
        double low = 0, high = 0;
        const auto widen = [&](double a, double b) {
            // The first call sets both bounds and later calls only extend them. any_ then tells
            // the grid whether there is any value at all.
            low = any_ ? std::min(low, a) : a;
            high = any_ ? std::max(high, b) : b;
            any_ = true;
        };
        for (const MinuteBucket& b : slices_) {
            if (b.temperature.count > 0)
                widen(b.temperature.minimum, b.temperature.maximum);
            if (b.setpoint.count > 0)
                widen(b.setpoint.minimum - tolerance_, b.setpoint.maximum + tolerance_);
        }
        scale_ = any_ ? ScaleFor(low, high) : ValueScale{};
    }

    // Linear, with scale_.low at the plot's bottom; when there are no values, the default 0 to 1
    // scale keeps the divisor non-zero.
    double YOf(double v) const { return plot_.bottom() - (v - scale_.low) / (scale_.high - scale_.low) * plot_.height(); }
    double XOf(size_t i) const
    {
        // Each slice is placed at its middle: its start's offset from the period start, plus half
        // a bucket.
        const double middle = static_cast<double>(buckets_.BucketStart(static_cast<int>(i)) - buckets_.Range().fromMs) +
                              buckets_.BucketLengthMs() / 2;
        return plot_.left() + middle / spanMs_ * plot_.width();
    }

    void DrawValueGrid()
    {
        painter_.setPen(gridPen_);
        if (any_) {
            // Decimals follow the step: 0.05 gives 2, 0.5 gives 1, and 2 gives 0.
            const int decimals = scale_.step < 1 ? (scale_.step < 0.1 ? 2 : 1) : 0;
            // The extra half step lets the top grid line survive rounding errors as v keeps adding
            // the step.
            for (double v = scale_.low; v <= scale_.high + scale_.step / 2; v += scale_.step) {
                const double y = YOf(v);
                painter_.setPen(gridPen_);
                painter_.drawLine(QPointF(plot_.left(), y), QPointF(plot_.right(), y));
                painter_.setPen(Qt::black);
                const QString text = QString::number(v, 'f', decimals);
                painter_.drawText(
                    QPointF(plot_.left() - 4 * pt_ - metrics_.horizontalAdvance(text), y + metrics_.ascent() / 2 - 1 * pt_),
                    text);
            }
        }
        // The unit of the value axis, above its labels.
        painter_.setPen(Qt::black);
        painter_.drawText(QPointF(area_.left(), plot_.top() - metrics_.descent() - 2 * pt_), "\u00b0C");
        if (!any_) {
            painter_.setPen(Qt::darkGray);
            painter_.drawText(plot_, Qt::AlignCenter, "No logged minutes with a value in the period");
        }
    }

    void DrawTimeAxis()
    {
        const TimeAxis axis =
            MakeTimeAxis(buckets_.Range(), zone_, std::max(2, static_cast<int>(plot_.width() / (70 * pt_))));
        for (const AxisTick& tick : axis.ticks) {
            const double x =
                plot_.left() + static_cast<double>(tick.utcMs - buckets_.Range().fromMs) / spanMs_ * plot_.width();
            painter_.setPen(gridPen_);
            painter_.drawLine(QPointF(x, plot_.top()), QPointF(x, plot_.bottom() + 3 * pt_));
            painter_.setPen(Qt::black);
            const double w = metrics_.horizontalAdvance(tick.label);
            // Labels near the edges are shifted inward so they stay within the graph's area.
            const double left = std::clamp(x - w / 2, area_.left(), area_.right() - w);
            painter_.drawText(QPointF(left, plot_.bottom() + 4 * pt_ + metrics_.ascent()), tick.label);
        }
        painter_.drawText(QRectF(plot_.left(), plot_.bottom() + 5 * pt_ + metrics_.height(), plot_.width(),
                                 metrics_.height() + 2 * pt_),
                          Qt::AlignHCenter | Qt::AlignTop, axis.caption);
    }

    // Runs of adjacent slices that hold a value; a slice without one breaks
    // the line, so a failed sample shows as a gap.
    template <typename ValueOf, typename Draw>
    void ForEachRun(ValueOf valueOf, Draw draw) const
    {
        std::vector<size_t> run;
        // The loop runs one past the end, so a run that reaches the last slice is still drawn.
        for (size_t i = 0; i <= slices_.size(); ++i) {
            if (i < slices_.size() && valueOf(slices_[i]).count > 0) {
                run.push_back(i);
                continue;
            }
            if (!run.empty())
                draw(run);
            run.clear();
        }
    }

    static const ValueSpan& SetpointOf(const MinuteBucket& b) { return b.setpoint; }
    static const ValueSpan& TemperatureOf(const MinuteBucket& b) { return b.temperature; }

    void DrawToleranceBand()
    {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(kToleranceBand);
        ForEachRun(SetpointOf, [&](const std::vector<size_t>& run) {
            // The top edge runs left to right across each slice's full column at mean + tolerance.
            // The bottom edge then runs back right to left at mean − tolerance, closing a stepped
            // polygon.
            QPolygonF band;
            for (size_t i : run)
                band << QPointF(XOf(i) - columnWidth_ / 2, YOf(slices_[i].setpoint.Mean() + tolerance_))
                     << QPointF(XOf(i) + columnWidth_ / 2, YOf(slices_[i].setpoint.Mean() + tolerance_));
            for (auto it = run.rbegin(); it != run.rend(); ++it)
                band << QPointF(XOf(*it) + columnWidth_ / 2, YOf(slices_[*it].setpoint.Mean() - tolerance_))
                     << QPointF(XOf(*it) - columnWidth_ / 2, YOf(slices_[*it].setpoint.Mean() - tolerance_));
            painter_.drawPolygon(band);
        });
    }

    void DrawLine(const QColor& colour, const ValueSpan& (*valueOf)(const MinuteBucket&))
    {
        painter_.setPen(QPen(colour, 1.1 * pt_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter_.setBrush(Qt::NoBrush);
        ForEachRun(valueOf, [&](const std::vector<size_t>& run) {
            // A lone value is drawn as a 1.6-point dash so that it stays visible between gaps.
            if (run.size() == 1) {
                const double x = XOf(run[0]), y = YOf(valueOf(slices_[run[0]]).Mean());
                painter_.drawLine(QPointF(x - 0.8 * pt_, y), QPointF(x + 0.8 * pt_, y));
                return;
            }
            QPolygonF line;
            for (size_t i : run)
                line << QPointF(XOf(i), YOf(valueOf(slices_[i]).Mean()));
            painter_.drawPolyline(line);
        });
    }

    void DrawTraces()
    {
        DrawLine(kSetpoint, SetpointOf);
        // Where a slice holds many minutes, their spread as a light bar.
        QColor spread = kTemperature;
        spread.setAlpha(70);
        // Each bar is one column wide but at least 0.5 points, and 70 of 255 opaque. Bars are
        // drawn before the temperature line so that the line lies on top of them.
        painter_.setPen(QPen(spread, std::max(columnWidth_, 0.5 * pt_)));
        for (size_t i = 0; i < slices_.size(); ++i) {
            const ValueSpan& t = slices_[i].temperature;
            // A bar appears only where a slice holds more than one temperature minute and they
            // differ.
            if (t.count > 1 && t.maximum > t.minimum)
                painter_.drawLine(QPointF(XOf(i), YOf(t.minimum)), QPointF(XOf(i), YOf(t.maximum)));
        }
        DrawLine(kTemperature, TemperatureOf);
    }

    QPainter& painter_;
    const QRectF area_;
    const double pt_;
    const MinuteBuckets& buckets_;
    const std::vector<MinuteBucket>& slices_;
    const QTimeZone& zone_;
    const double tolerance_;
    const QFont font_;
    const QFontMetricsF metrics_;
    const QPen gridPen_{QColor(215, 215, 215), 0.5 * pt_};
    QRectF plot_;
    double spanMs_ = 1, columnWidth_ = 0;
    bool any_ = false;
    ValueScale scale_;
};

}  // namespace

void PaintTrendPlot(QPainter& painter, const QRectF& area, double pt, const MinuteBuckets& buckets,
                    const QTimeZone& zone, double tolerance)
{
    // A fresh drawing object is used for each call, so no state carries over from one graph to the
    // next.
    TrendPlotDrawing(painter, area, pt, buckets, zone, tolerance).Draw();
}
