#pragma once
// ISO 8601 texts of instants as local time with the UTC offset:
// "2026-10-25T02:30:00+01:00". The offset tells the two passes through an
// autumn's repeated hour apart.
#include "LocalTimeMapper.h"

#include <QByteArray>
#include <QString>

// Appends "YYYY-MM-DDThh:mm:ss+hh:mm"; the seconds are cut, not rounded.
void AppendIsoLocalTime(const Instant& instant, QByteArray& out);
QString IsoLocalTime(const Instant& instant);
