#pragma once
// The one page of a period report, for the lab book or an audit: the log and
// the period, the trend graph, the figures in a table, the alarms from the
// event journal, and lines for the reviewer's name, signature and date.
// Dates are ISO 8601 and numbers use "." whatever the region, so a page
// reads the same wherever it is printed.
#include "ReportContent.h"

#include <QPainter>
#include <QSizeF>

// Paints the page on a device of `page` size (device units) with `dpi`
// device units per inch; the layout is in points, so a PDF and a PNG of
// the same report look alike.
void PaintReportPage(QPainter& painter, const QSizeF& page, double dpi, const ReportContent& content);
