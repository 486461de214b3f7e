#pragma once
// GET /history: a period of the log as one page for a phone or a desk, all
// in one document (no scripts, fonts or images from elsewhere): the form
// for the period, the graph, the extremes with their times, the alarms of
// the period, the seal's line and the downloads of the same period. Every
// text from the log, the journal or the request is escaped for HTML.
#include "HistoryData.h"
#include "HistoryPeriod.h"

#include <QByteArray>

inline constexpr char kHistoryPageContentType[] = "text/html; charset=utf-8";

QByteArray HistoryPage(const HistoryPeriod& period, const HistoryData& data, const QTimeZone& zone);
