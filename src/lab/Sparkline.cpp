/*
 * Draws an incubator's recent temperatures as broken lines. SetMinutes stores the minutes and
 * colour and asks for a repaint. paintEvent gets the runs from SparklineRuns and draws a lone
 * point for a one-minute run.
 */
#include "Sparkline.h"

#include "TileValues.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

Sparkline::Sparkline(QWidget* parent) : QWidget(parent) { setMinimumHeight(36); }

void Sparkline::SetMinutes(std::vector<std::optional<double>> minutes, QColor ink)
{
    minutes_ = std::move(minutes);
    ink_ = ink;
    update();
}

std::vector<std::vector<QPointF>> SparklineRuns(const std::vector<std::optional<double>>& minutes, const QRectF& area)
{
    std::vector<std::vector<QPointF>> runs;
    double low = 0, high = 0;
    bool any = false;
    // The scale spans only minutes that read; with none, nothing is drawn.
    for (const std::optional<double>& m : minutes)
        if (m) {
            low = any ? std::min(low, *m) : *m;
            high = any ? std::max(high, *m) : *m;
            any = true;
        }
    if (!any)
        return runs;
    // At least half a degree each way, so that a steady incubator's noise
    // stays a flat line rather than filling the tile.
    const double middle = (low + high) / 2, half = std::max((high - low) / 2, 0.5);
    // For example, readings between 37.0 and 37.2 give middle 37.1 and half 0.5, so the scale runs
    // from 36.6 to 37.6.
    low = middle - half;
    high = middle + half;
    const int slotCount = std::max<int>(kTileMinutes, static_cast<int>(minutes.size()));
    // A short history starts `first` slots in, so its last minute sits at the right edge.
    const int first = slotCount - static_cast<int>(minutes.size());
    // The first slot is on the left edge and the last slot on the right.
    const double dx = area.width() / (slotCount - 1);
    bool inRun = false;
    for (size_t i = 0; i < minutes.size(); ++i) {
        if (!minutes[i]) {
            inRun = false;
            continue;
        }
        if (!inRun)
            runs.emplace_back();
        inRun = true;
        const double x = area.left() + dx * (first + static_cast<double>(i));
        // Low values are at the bottom and high ones at the top.
        const double y = area.bottom() - (*minutes[i] - low) / (high - low) * area.height();
        runs.back().emplace_back(x, y);
    }
    return runs;
}

void Sparkline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink_, 1.5));
    const QRectF area = QRectF(rect()).adjusted(2, 3, -2, -3);
    for (const std::vector<QPointF>& run : SparklineRuns(minutes_, area)) {
        if (run.size() == 1)
            painter.drawPoint(run.front());
        else
            painter.drawPolyline(run.data(), static_cast<int>(run.size()));
    }
}
