/*
 * Turns a period's minute slices into one inline SVG string: a frame, the axis labels, then a pink
 * band of temperature extremes, a dashed setpoint line and a solid temperature line, drawn in that
 * order so the temperature line ends on top. Scale maps a slice's index to x and a value to y
 * within the fixed 640 by 300 view box. EachRun splits the slices into runs of those that have a
 * value, so that a slice without a reading breaks every shape drawn across it.
 */
#include "HistorySvg.h"

#include "HtmlText.h"
#include "IsoTime.h"
#include "LocalTimeMapper.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Drawn for a phone's width first: the picture is scaled to the page's
// width, so its figures are sized for about 400 to 900 pixels, and lines keep
// their width in pixels whatever the scale.
constexpr double kWidth = 640, kHeight = 300;
constexpr double kLeft = 52, kRight = 8, kTop = 10, kBottom = 28;

// Every coordinate is written with one decimal, which keeps the markup short.
QString N(double v) { return QString::number(v, 'f', 1); }

struct Scale {
    double low = 0, high = 1;
    int count = 0;
    // Each slice gets an equal column and sits at its middle: with 10 slices the plot is 580 wide,
    // so slice 0 is at 52 + 0.5 × 58 = 81.
    double X(int i) const { return kLeft + (i + 0.5) * (kWidth - kLeft - kRight) / count; }
    // Higher values are drawn higher: with low 19 and high 24, 24 maps to the top edge at 10 and
    // 19 to the bottom edge at 272.
    double Y(double v) const { return kTop + (high - v) / (high - low) * (kHeight - kTop - kBottom); }
};

// Runs of slices that have a value: each is drawn alone, so gaps stay gaps.
template <typename Has, typename Draw>
void EachRun(const std::vector<MinuteBucket>& buckets, Has has, Draw draw)
{
    // For slices with, without, with, with a value, the runs drawn are 0 to 1 and 2 to 4, each end
    // exclusive.
    size_t i = 0;
    while (i < buckets.size()) {
        if (!has(buckets[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < buckets.size() && has(buckets[end]))
            ++end;
        draw(static_cast<int>(i), static_cast<int>(end));
        i = end;
    }
}

}  // namespace

QString HistorySvg(const MinuteBuckets& minutes, const QTimeZone& zone)
{
    const std::vector<MinuteBucket>& buckets = minutes.Buckets();
    Scale s;
    // At least 1, so X never divides by zero for an empty period.
    s.count = std::max<int>(1, static_cast<int>(buckets.size()));
    double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
    for (const MinuteBucket& b : buckets)
        for (const ValueSpan* v : {&b.temperature, &b.setpoint})
            if (v->count > 0) {
                low = std::min(low, v->minimum);
                high = std::max(high, v->maximum);
            }
    // No slice had a reading: an arbitrary range of 0 to 1 keeps Y from dividing by zero.
    if (low > high) {
        low = 0;
        high = 1;
    }
    // At least half a degree of margin, then rounded out to whole degrees: readings from 20 to 23
    // give pad 0.5 and a scale of 19 to 24, and a flat 21 gives 20 to 22, so high never equals
    // low.
    const double pad = std::max(0.5, (high - low) * 0.05);
    s.low = std::floor(low - pad);
    s.high = std::ceil(high + pad);

    QString svg = QString("<svg id=\"graph\" viewBox=\"0 0 %1 %2\" width=\"100%\" role=\"img\" "
                          "aria-label=\"temperature and setpoint\" xmlns=\"http://www.w3.org/2000/svg\">")
                      .arg(N(kWidth), N(kHeight));
    svg += QString("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#fff\" stroke=\"#999\"/>")
               .arg(N(kLeft), N(kTop), N(kWidth - kLeft - kRight), N(kHeight - kTop - kBottom));
    for (double v : {s.low, s.high})
        svg += QString("<text x=\"%1\" y=\"%2\" text-anchor=\"end\" font-size=\"15\">%3</text>")
                   .arg(N(kLeft - 4), N(s.Y(v) + 4), QString::number(v, 'f', 0) + " \u00b0C");
    LocalTimeMapper mapper(zone);
    const TimeRange& range = minutes.Range();
    // The start time goes at the bottom left and the end time at the bottom right, both in the
    // log's zone and escaped for the markup.
    svg += QString("<text x=\"%1\" y=\"%2\" font-size=\"15\">%3</text>")
               .arg(N(kLeft), N(kHeight - 8), HtmlEscaped(IsoLocalTime(mapper.AtUtc(range.fromMs))));
    svg += QString("<text x=\"%1\" y=\"%2\" text-anchor=\"end\" font-size=\"15\">%3</text>")
               .arg(N(kWidth - kRight), N(kHeight - 8), HtmlEscaped(IsoLocalTime(mapper.AtUtc(range.untilMs - 1000))));

    const auto hasTemperature = [](const MinuteBucket& b) { return b.temperature.count > 0; };
    const auto hasSetpoint = [](const MinuteBucket& b) { return b.setpoint.count > 0; };
    // The band of each slice's extremes: up along the highs, back along the lows.
    EachRun(buckets, hasTemperature, [&](int from, int to) {
        QString points;
        for (int i = from; i < to; ++i)
            points += N(s.X(i)) + ',' + N(s.Y(buckets[size_t(i)].temperature.maximum)) + ' ';
        // Coming back along the minimums closes the polygon, so the band spans each slice from its
        // lowest to its highest reading.
        for (int i = to - 1; i >= from; --i)
            points += N(s.X(i)) + ',' + N(s.Y(buckets[size_t(i)].temperature.minimum)) + ' ';
        svg += "<polygon class=\"range\" fill=\"#ef9a9a\" stroke=\"#ef9a9a\" stroke-width=\"1\" points=\"" +
               points.trimmed() + "\"/>";
    });
    // One routine draws both lines; `value` picks which mean to plot, and each run becomes its own
    // polyline.
    const auto line = [&](auto has, auto value, const char* cls, const char* style) {
        EachRun(buckets, has, [&](int from, int to) {
            QString points;
            for (int i = from; i < to; ++i)
                points += N(s.X(i)) + ',' + N(s.Y(value(buckets[size_t(i)]))) + ' ';
            if (to - from == 1)  // a lone slice is still seen
                points += N(s.X(from) + 1) + ',' + N(s.Y(value(buckets[size_t(from)]))) + ' ';
            svg += QString("<polyline class=\"%1\" fill=\"none\" %2 points=\"%3\"/>").arg(cls, style, points.trimmed());
        });
    };
    // The setpoint is drawn first, so the temperature line lies over it where the two meet.
    line(hasSetpoint, [](const MinuteBucket& b) { return b.setpoint.Mean(); }, "setpoint",
         "stroke=\"#1565c0\" stroke-width=\"2\" stroke-dasharray=\"6 4\" vector-effect=\"non-scaling-stroke\"");
    line(hasTemperature, [](const MinuteBucket& b) { return b.temperature.Mean(); }, "temperature",
         "stroke=\"#c62828\" stroke-width=\"2.5\" vector-effect=\"non-scaling-stroke\"");
    svg += "</svg>";
    return svg;
}
