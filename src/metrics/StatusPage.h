#pragma once
// GET /: one incubator's status as a page for a phone or a wall screen, all
// in one document (no scripts, fonts or images from elsewhere), refreshing
// itself every 10 seconds. Every text that came from outside (the name, the
// port, the log, who acknowledged and why) is escaped for HTML.
#include "EngineStatus.h"
#include "HtmlText.h"

#include <QByteArray>
#include <QString>

inline constexpr char kStatusPageContentType[] = "text/html; charset=utf-8";
inline constexpr int kStatusPageRefreshSeconds = 10;

QByteArray StatusPage(const EngineStatus& status);
