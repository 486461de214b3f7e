#pragma once
// The report's trend graph: temperature and setpoint over the whole period,
// with the tolerance band around the setpoint. Slices without a known value
// are gaps in the trace; a failed sample is never drawn as a value.
#include "MinuteBuckets.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QTimeZone>

namespace trend_plot {
// The trace colours, also what a test looks for in the picture.
inline const QColor kTemperature(200, 30, 30);
inline const QColor kSetpoint(20, 60, 160);
inline const QColor kToleranceBand(200, 230, 200);
}  // namespace trend_plot

// Draws into `area` (device units); `pt` is the device units per point.
void PaintTrendPlot(QPainter& painter, const QRectF& area, double pt, const MinuteBuckets& buckets,
                    const QTimeZone& zone, double tolerance);
