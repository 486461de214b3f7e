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
    if (high - low < 0.2) {
        low -= 0.1;
        high += 0.1;
    }
    const double span = high - low;
    low -= span * 0.05;
    high += span * 0.05;
    const double rough = (high - low) / 6;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * magnitude >= rough) {
            step = m * magnitude;
            break;
        }
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

QFont PlotFont(double points)
{
    QFont font("DejaVu Sans");
    font.setPointSizeF(points);
    return font;
}

}  // namespace

void PaintTrendPlot(QPainter& painter, const QRectF& area, double pt, const MinuteBuckets& buckets,
                    const QTimeZone& zone, double tolerance)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFont small = PlotFont(7.5);
    painter.setFont(small);
    const QFontMetricsF metrics(small, painter.device());

    // Legend above the plot.
    const double legendHeight = metrics.height() + 4 * pt;
    {
        double x = area.right();
        const double y = area.top() + metrics.ascent();
        const struct {
            QString text;
            QColor colour;
            bool band;
        } items[] = {
            {QString("Setpoint \u00b1 %1 \u00b0C").arg(tolerance, 0, 'f', 1), kToleranceBand, true},
            {"Setpoint", kSetpoint, false},
            {"Temperature", kTemperature, false},
        };
        for (const auto& item : items) {
            x -= metrics.horizontalAdvance(item.text);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(x, y), item.text);
            x -= 16 * pt;
            const QRectF swatch(x, y - metrics.ascent() / 2 - 2 * pt, 12 * pt, 4 * pt);
            if (item.band)
                painter.fillRect(swatch, item.colour);
            else
                painter.fillRect(swatch.adjusted(0, 1 * pt, 0, -1 * pt), item.colour);
            x -= 14 * pt;
        }
    }

    const double labelWidth = metrics.horizontalAdvance("0000.0") + 6 * pt;
    const QRectF plot(area.left() + labelWidth, area.top() + legendHeight, area.width() - labelWidth,
                      area.height() - legendHeight - 2.4 * metrics.height() - 6 * pt);

    const std::vector<MinuteBucket>& slices = buckets.Buckets();
    bool any = false;
    double low = 0, high = 0;
    const auto widen = [&](double a, double b) {
        low = any ? std::min(low, a) : a;
        high = any ? std::max(high, b) : b;
        any = true;
    };
    for (const MinuteBucket& b : slices) {
        if (b.temperature.count > 0)
            widen(b.temperature.minimum, b.temperature.maximum);
        if (b.setpoint.count > 0)
            widen(b.setpoint.minimum - tolerance, b.setpoint.maximum + tolerance);
    }
    const ValueScale scale = any ? ScaleFor(low, high) : ValueScale{};
    const auto yOf = [&](double v) { return plot.bottom() - (v - scale.low) / (scale.high - scale.low) * plot.height(); };
    const double spanMs = static_cast<double>(buckets.Range().untilMs - buckets.Range().fromMs);
    const double columnWidth = buckets.BucketLengthMs() / spanMs * plot.width();
    const auto xOf = [&](size_t i) {
        const double middle = static_cast<double>(buckets.BucketStart(static_cast<int>(i)) - buckets.Range().fromMs) +
                              buckets.BucketLengthMs() / 2;
        return plot.left() + middle / spanMs * plot.width();
    };

    // Grid and value labels.
    const QPen gridPen(QColor(215, 215, 215), 0.5 * pt);
    painter.setPen(gridPen);
    if (any) {
        const int decimals = scale.step < 1 ? (scale.step < 0.1 ? 2 : 1) : 0;
        for (double v = scale.low; v <= scale.high + scale.step / 2; v += scale.step) {
            const double y = yOf(v);
            painter.setPen(gridPen);
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            painter.setPen(Qt::black);
            const QString text = QString::number(v, 'f', decimals);
            painter.drawText(QPointF(plot.left() - 4 * pt - metrics.horizontalAdvance(text), y + metrics.ascent() / 2 - 1 * pt),
                             text);
        }
    }
    const TimeAxis axis = MakeTimeAxis(buckets.Range(), zone, std::max(2, static_cast<int>(plot.width() / (70 * pt))));
    for (const AxisTick& tick : axis.ticks) {
        const double x = plot.left() + static_cast<double>(tick.utcMs - buckets.Range().fromMs) / spanMs * plot.width();
        painter.setPen(gridPen);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom() + 3 * pt));
        painter.setPen(Qt::black);
        const double w = metrics.horizontalAdvance(tick.label);
        const double left = std::clamp(x - w / 2, area.left(), area.right() - w);
        painter.drawText(QPointF(left, plot.bottom() + 4 * pt + metrics.ascent()), tick.label);
    }
    painter.drawText(QRectF(plot.left(), plot.bottom() + 5 * pt + metrics.height(), plot.width(), metrics.height() + 2 * pt),
                     Qt::AlignHCenter | Qt::AlignTop, axis.caption);
    // The unit of the value axis, above its labels.
    painter.drawText(QPointF(area.left(), plot.top() - metrics.descent() - 2 * pt), "\u00b0C");

    if (!any) {
        painter.setPen(Qt::darkGray);
        painter.drawText(plot, Qt::AlignCenter, "No logged minutes with a value in the period");
    }

    painter.setClipRect(plot);
    // Runs of adjacent slices that hold a value; a slice without one breaks
    // the line, so a failed sample shows as a gap.
    const auto runs = [&](auto valueOf, auto draw) {
        std::vector<size_t> run;
        for (size_t i = 0; i <= slices.size(); ++i) {
            if (i < slices.size() && valueOf(slices[i]).count > 0) {
                run.push_back(i);
                continue;
            }
            if (!run.empty())
                draw(run);
            run.clear();
        }
    };
    const auto setpointOf = [](const MinuteBucket& b) -> const ValueSpan& { return b.setpoint; };
    const auto temperatureOf = [](const MinuteBucket& b) -> const ValueSpan& { return b.temperature; };

    painter.setPen(Qt::NoPen);
    painter.setBrush(kToleranceBand);
    runs(setpointOf, [&](const std::vector<size_t>& run) {
        QPolygonF band;
        for (size_t i : run)
            band << QPointF(xOf(i) - columnWidth / 2, yOf(slices[i].setpoint.Mean() + tolerance))
                 << QPointF(xOf(i) + columnWidth / 2, yOf(slices[i].setpoint.Mean() + tolerance));
        for (auto it = run.rbegin(); it != run.rend(); ++it)
            band << QPointF(xOf(*it) + columnWidth / 2, yOf(slices[*it].setpoint.Mean() - tolerance))
                 << QPointF(xOf(*it) - columnWidth / 2, yOf(slices[*it].setpoint.Mean() - tolerance));
        painter.drawPolygon(band);
    });

    const auto drawLine = [&](const QColor& colour, auto valueOf) {
        painter.setPen(QPen(colour, 1.1 * pt, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        runs(valueOf, [&](const std::vector<size_t>& run) {
            if (run.size() == 1) {
                const double x = xOf(run[0]), y = yOf(valueOf(slices[run[0]]).Mean());
                painter.drawLine(QPointF(x - 0.8 * pt, y), QPointF(x + 0.8 * pt, y));
                return;
            }
            QPolygonF line;
            for (size_t i : run)
                line << QPointF(xOf(i), yOf(valueOf(slices[i]).Mean()));
            painter.drawPolyline(line);
        });
    };
    drawLine(kSetpoint, setpointOf);

    // Where a slice holds many minutes, their spread as a light bar.
    QColor spread = kTemperature;
    spread.setAlpha(70);
    painter.setPen(QPen(spread, std::max(columnWidth, 0.5 * pt)));
    for (size_t i = 0; i < slices.size(); ++i) {
        const ValueSpan& t = slices[i].temperature;
        if (t.count > 1 && t.maximum > t.minimum)
            painter.drawLine(QPointF(xOf(i), yOf(t.minimum)), QPointF(xOf(i), yOf(t.maximum)));
    }
    drawLine(kTemperature, temperatureOf);
    painter.setClipping(false);

    painter.setPen(QPen(Qt::black, 0.7 * pt));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
    painter.restore();
}
