#pragma once
// The status page's trend: the sampled minutes as an inline SVG drawing,
// temperature and setpoint each a line, drawn by the server so the page
// needs nothing from elsewhere. A failed minute, or a minute missing from
// the series, breaks a line: a gap, never a line drawn across it.
#include "EngineStatus.h"

#include <QString>

#include <vector>

QString TrendSvg(const std::vector<StatusMinute>& minutes);
