/*
 * Writes an Instant's local wall-clock time by hand as fixed-width ISO 8601 text, always ending
 * with a signed hh:mm offset.
 */
#include "IsoTime.h"

#include <QDate>

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Rounds toward minus infinity: FloorDiv(-1, 86400000) is -1, so a time before the day origin
// falls on the previous day with a non-negative time of day.
qint64 FloorDiv(qint64 a, qint64 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Writes exactly width digits with leading zeros. A value too wide for the field loses its high
// digits, and width can be at most 8.
void AppendDigits(QByteArray& out, int value, int width)
{
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, width);
}

}  // namespace

void AppendIsoLocalTime(const Instant& instant, QByteArray& out)
{
    const qint64 local = instant.LocalMs();
    const qint64 days = FloorDiv(local, kMsPerDay);
    // Integer division drops the milliseconds.
    const int secondOfDay = static_cast<int>((local - days * kMsPerDay) / 1000);
    int year = 0, month = 0, day = 0;
    QDate::fromJulianDay(days + 2440588).getDate(&year, &month, &day);
    AppendDigits(out, year, 4);
    out.append('-');
    AppendDigits(out, month, 2);
    out.append('-');
    AppendDigits(out, day, 2);
    out.append('T');
    AppendDigits(out, secondOfDay / 3600, 2);
    out.append(':');
    AppendDigits(out, secondOfDay / 60 % 60, 2);
    out.append(':');
    AppendDigits(out, secondOfDay % 60, 2);
    const int offset = instant.offsetSeconds;
    // A zero offset is written as "+00:00", never as "Z".
    out.append(offset < 0 ? '-' : '+');
    const int magnitude = offset < 0 ? -offset : offset;
    // An offset of -5400 s gives "-01:30".
    AppendDigits(out, magnitude / 3600, 2);
    out.append(':');
    AppendDigits(out, magnitude / 60 % 60, 2);
}

QString IsoLocalTime(const Instant& instant)
{
    QByteArray bytes;
    AppendIsoLocalTime(instant, bytes);
    return QString::fromLatin1(bytes);
}
