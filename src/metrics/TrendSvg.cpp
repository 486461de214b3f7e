/*
 * Draws the sampled minutes as an inline SVG: a plot box, three labelled grid lines, clock labels
 * at both ends, then setpoint and temperature polylines. One value range is computed from both
 * series together. The time axis is anchored to the last minute, which is taken as the newest. A
 * Scale built from these maps each instant and degree value to viewBox coordinates, and Polylines
 * uses it for each field.
 */
#include "TrendSvg.h"

#include <QPointF>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// These are the viewBox size in user units; the margins leave room on the left for the degree
// labels and at the bottom for the clock labels.
constexpr double kWidth = 600, kHeight = 220;
constexpr double kLeft = 62, kRight = 10, kTop = 12, kBottom = 30;
constexpr qint64 kMinuteMs = 60000;
// 119 minutes, not 120: 120 samples one minute apart span 119 intervals, so the oldest sample
// lands on the left edge and the newest on the right.
constexpr qint64 kSpanMs = 119 * kMinuteMs;  // 120 slots, oldest to newest
// Samples further apart than this have a minute missing between them.
constexpr qint64 kLongestStepMs = 90000;

QString Coordinate(double v) { return QString::number(v, 'f', 1); }

QString ClockText(const Instant& t)
{
    constexpr qint64 kDayMs = 86400000;
    // The double modulo keeps a negative local time within one day, so -60000 ms becomes 86340000,
    // which is 23:59.
    const qint64 ms = ((t.LocalMs() % kDayMs) + kDayMs) % kDayMs;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)).toString("HH:mm");
}

// X maps firstMs to the left edge of the plot. With the plot 528 wide, a sample 60 minutes later
// lands at 62 + 528·60/119 ≈ 328.2. Y puts high at the top margin and low at the bottom one.
struct Scale {
    qint64 firstMs;
    double low, high;
    double X(qint64 utcMs) const { return kLeft + (kWidth - kLeft - kRight) * double(utcMs - firstMs) / kSpanMs; }
    double Y(double value) const
    {
        // TrendSvg only builds a Scale with high at least two above low, so this never divides by
        // zero.
        return kTop + (kHeight - kTop - kBottom) * (high - value) / (high - low);
    }
};

using Field = std::function<std::optional<double>(const StatusMinute&)>;

// The lines of one field: a point per minute that has a value, a new line
// after each gap.
QString Polylines(const std::vector<StatusMinute>& minutes, const Field& field, const Scale& scale,
                  const QString& cssClass)
{
    // svg gathers the finished polylines; points holds the line still being built as "x,y" pairs.
    QString svg, points;
    std::optional<qint64> previousMs;
    const auto endLine = [&] {
        if (!points.isEmpty()) {
            // A lone point is drawn as a dot: a line from it to itself.
            if (!points.contains(' '))
                points += ' ' + points;
            svg += QString("<polyline class=\"%1\" points=\"%2\"/>").arg(cssClass, points);
        }
        points.clear();
    };
    for (const StatusMinute& m : minutes) {
        const std::optional<double> value = field(m);
        // A sample continues the line only if it is later than the previous one and at most 90 s
        // after it. A repeated or earlier time, a missing minute or a failed value each end the
        // current line.
        const bool follows = previousMs && m.time.utcMs > *previousMs && m.time.utcMs - *previousMs <= kLongestStepMs;
        if (!follows || !value || !std::isfinite(*value) || m.time.utcMs < scale.firstMs)
            endLine();
        // previousMs moves on even past a failed sample; the line already ended there, so the next
        // valued sample starts a new one.
        previousMs = m.time.utcMs;
        if (!value || !std::isfinite(*value) || m.time.utcMs < scale.firstMs)
            continue;
        if (!points.isEmpty())
            points += ' ';
        points += Coordinate(scale.X(m.time.utcMs)) + ',' + Coordinate(scale.Y(*value));
    }
    // This flushes the last line, which no later sample ended.
    endLine();
    return svg;
}

}  // namespace

QString TrendSvg(const std::vector<StatusMinute>& minutes)
{
    QString svg = QString("<svg class=\"trend\" viewBox=\"0 0 %1 %2\" role=\"img\" "
                          "aria-label=\"Temperature and setpoint, last 120 minutes\" "
                          "xmlns=\"http://www.w3.org/2000/svg\">")
                      .arg(kWidth)
                      .arg(kHeight);
    svg += QString("<rect class=\"plot\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/>")
               .arg(kLeft)
               .arg(kTop)
               .arg(kWidth - kLeft - kRight)
               .arg(kHeight - kTop - kBottom);

    double low = INFINITY, high = -INFINITY;
    for (const StatusMinute& m : minutes)
        for (const std::optional<double> v : {m.temperature, m.setpoint})
            if (v && std::isfinite(*v)) {
                low = std::min(low, *v);
                high = std::max(high, *v);
            }
    // low > high means neither series had a finite value, including when there are no minutes at
    // all.
    if (minutes.empty() || low > high) {
        svg += QString("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">No minute sampled yet</text></svg>")
                   .arg(kWidth / 2)
                   .arg(kHeight / 2);
        return svg;
    }
    // Whole degrees around the values, at least two apart, so that a steady
    // incubator's line lies flat in the middle rather than filling the box.
    low = std::floor(low - 0.5);
    high = std::ceil(high + 0.5);
    if (high - low < 2) {
        low -= 1;
        high += 1;
    }
    const Instant& newest = minutes.back().time;
    // The newest minute sits on the right edge; anything older than the span falls before firstMs
    // and is skipped.
    const Scale scale{newest.utcMs - kSpanMs, low, high};

    // The grid lines sit at top, middle and bottom; for 36 to 39 they are labelled "39.0", "37.5"
    // and "36.0".
    for (const double v : {high, (low + high) / 2, low}) {
        const QString y = Coordinate(scale.Y(v));
        svg += QString("<line class=\"grid\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\"/>")
                   .arg(kLeft)
                   .arg(y)
                   .arg(kWidth - kRight);
        svg += QString("<text x=\"%1\" y=\"%2\" text-anchor=\"end\" dominant-baseline=\"middle\">%3</text>")
                   .arg(kLeft - 4)
                   .arg(y, QString::number(v, 'f', 1));
    }
    // The left clock label uses the instant at the left edge, with the newest minute's offset.
    const Instant oldest{newest.utcMs - kSpanMs, newest.offsetSeconds};
    svg += QString("<text x=\"%1\" y=\"%2\">%3</text>").arg(kLeft).arg(kHeight - 8).arg(ClockText(oldest));
    svg += QString("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
               .arg(kWidth - kRight)
               .arg(kHeight - 8)
               .arg(ClockText(newest));

    // The setpoint is drawn first, so the temperature line is painted over it where they cross.
    svg += Polylines(minutes, [](const StatusMinute& m) { return m.setpoint; }, scale, "setpoint");
    svg += Polylines(minutes, [](const StatusMinute& m) { return m.temperature; }, scale, "temperature");
    return svg + "</svg>";
}
