#pragma once
// The history page's graph: a period's slices as an inline SVG that scales
// to the page's width. Each slice keeps its lowest and highest temperature,
// drawn as a band around the line of its means, so one minute's spike in a
// year's graph still shows. A slice without a reading is a gap: no line or
// band is drawn across it.
#include "MinuteBuckets.h"

#include <QString>
#include <QTimeZone>

QString HistorySvg(const MinuteBuckets& buckets, const QTimeZone& zone);
