#pragma once
// ISO 8601 texts of instants as local time with the UTC offset:
// "2026-10-25T02:30:00+01:00". The offset tells the two passes through an
// autumn's repeated hour apart. The journal, hvx csv and the report write
// them; the journal's reader and hvx's time options read them back.
#include "Instant.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Appends "YYYY-MM-DDThh:mm:ss+hh:mm"; the seconds are cut, not rounded.
void AppendIsoLocalTime(const Instant& instant, QByteArray& out);
QString IsoLocalTime(const Instant& instant);

// Reads "YYYY-MM-DDThh:mm:ss" followed by "+hh:mm", "-hh:mm" or "Z": a date
// and time that exist and an offset of at most 14 hours; nothing otherwise.
std::optional<Instant> ParseIsoLocalTime(QStringView text);
