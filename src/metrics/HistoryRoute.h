#pragma once
// The history pages and downloads as routes of the web front.
#include "HistoryService.h"
#include "WebRoute.h"

// /history, /history.csv and /report.pdf, read-only: GET and HEAD.
WebRoute HistoryRoute(HistoryService& history);
