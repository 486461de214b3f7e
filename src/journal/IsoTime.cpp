/*
 * Turns an Instant into fixed-width ISO text and back without going through a time zone. The
 * writer adds the stored offset to the UTC milliseconds and splits the result into a civil date
 * and a second of the day. The parser checks every separator and digit by position, then subtracts
 * the offset to get back to UTC. Only InstantOfLocalTime asks this system's zone, through
 * QDateTime, for the offset a local time had.
 */
#include "IsoTime.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Division that rounds toward minus infinity, which C++ division does not do for negative
// operands: FloorDiv(-1, 86400000) is 0 - 1 = -1, so a moment one millisecond before the epoch
// falls on the day before.
qint64 FloorDiv(qint64 a, qint64 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Exactly `width` decimal digits with leading zeros, filled from the right: value 7 with width 2
// gives "07".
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
    // After the floored division the remainder is never negative, so dividing by 1000 cuts the
    // milliseconds: local -1 ms gives day -1 and second 86399, written 23:59:59.
    const int secondOfDay = static_cast<int>((local - days * kMsPerDay) / 1000);
    int year = 0, month = 0, day = 0;
    // 2440588 is the Julian day of 1970-01-01, which turns days since the epoch into the day
    // number QDate counts by.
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
    out.append(offset < 0 ? '-' : '+');
    // The sign is written on its own and the magnitude is split: -05:30 (offset -19800) gives
    // 19800 / 3600 = 5 hours and 19800 / 60 % 60 = 30 minutes.
    const int magnitude = offset < 0 ? -offset : offset;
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

Instant InstantOfLocalTime(TDateTime localTime)
{
    const QDateTime when = ToQDateTime(localTime);
    return {when.toMSecsSinceEpoch(), when.offsetFromUtc()};
}

namespace {

// `count` ASCII digits at `text[at]`, or -1.
int Digits(QStringView text, qsizetype at, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

}  // namespace

std::optional<Instant> ParseIsoLocalTime(QStringView text)
{
    // YYYY-MM-DDThh:mm:ss, then Z or +hh:mm.
    constexpr qsizetype kDateTime = 19;
    // Only two lengths are accepted: 20 for a trailing Z and 25 for +hh:mm. This also keeps every
    // fixed index below inside the text.
    if (text.size() != kDateTime + 1 && text.size() != kDateTime + 6)
        return std::nullopt;
    for (const auto& [at, c] : {std::pair{4, u'-'}, {7, u'-'}, {10, u'T'}, {13, u':'}, {16, u':'}})
        if (text[at] != c)
            return std::nullopt;
    const int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Digits yields -1 for a non-digit. That is checked here together with QDate and QTime, which
    // reject values like a 30th of February or hour 24.
    if (year < 0 || month < 0 || day < 0 || !date.isValid() || hour < 0 || minute < 0 || second < 0 ||
        !time.isValid())
        return std::nullopt;
    int offset = 0;
    const QStringView zone = text.sliced(kDateTime);
    if (zone != u"Z") {
        if (zone.size() != 6 || (zone[0] != u'+' && zone[0] != u'-') || zone[3] != u':')
            return std::nullopt;
        const int hours = Digits(zone, 1, 2), minutes = Digits(zone, 4, 2);
        if (hours < 0 || minutes < 0 || hours > 14 || minutes > 59)
            return std::nullopt;
        offset = (hours * 60 + minutes) * 60 * (zone[0] == u'-' ? -1 : 1);
    }
    // The parsed wall time counts as local milliseconds, and subtracting the offset gives UTC:
    // 02:30:00+01:00 becomes 01:30:00 UTC, with the offset 3600 kept.
    const qint64 localMs = (date.toJulianDay() - 2440588) * kMsPerDay + time.msecsSinceStartOfDay();
    return Instant{localMs - offset * qint64{1000}, offset};
}
