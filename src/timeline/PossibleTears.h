#pragma once
// Records that a power cut may have torn (RecordTear.h finds them), as the
// integrity check names them. Readers show such a record as stored: the
// finding is a doubt for a person to weigh, not a reason to hide readings.
#include "RecordTear.h"

#include <QString>

#include <functional>

// The finding for record `index`, possibly torn as `tear` says; `record` its
// bytes.
QString PossibleTearFinding(qint64 index, const char* record, const PossibleTear& tear);
// Gives `report` the finding when record `index` may be torn; returns the
// first sample past the boundary, whose step from the one before is the
// finding's and no step of its own, or -1.
int ReportPossibleTear(qint64 index, const char* record, const std::function<void(const QString&)>& report);
