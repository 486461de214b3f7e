/*
 * Converts between calendar dates with times of day and TDateTime day counts from 1899-12-30.
 * DaysFromCivil and CivilFromDays map dates to and from days since 1970-01-01 in 400-year eras,
 * and kEpochOffset shifts those counts to the TDateTime origin in both directions.
 */
#include "DateTime.h"

#include <cmath>

namespace {

// Days from 0001-01-01 in the proleptic Gregorian calendar (H. Hinnant's method).
constexpr long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Counting years from March puts the leap day last in the year. For 1970-01-01, y becomes
    // 1969, era is 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;  // days since 1970-01-01
}

void CivilFromDays(long long z, int& y, int& m, int& d)
{
    // This is the inverse of DaysFromCivil: z counts days since 1970-01-01, and adding 719468
    // moves the count to start at 0000-03-01 before it is split into eras.
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Known at compile time: other files' constants are computed from it while
// the program starts, in whatever order the linker put them.
constexpr long long kEpochOffset = DaysFromCivil(1899, 12, 30);  // relative to 1970-01-01
// kMinValue and kMaxValue bound the values that DecodeDateTime accepts. kMaxValue itself falls on
// 10000-01-01 and is rejected.
constexpr double kMinValue = -693593.0;                       // 0001-01-01
constexpr double kMaxValue = 2958466.0;                       // 9999-12-31 + 1 day
constexpr long long kMsPerDay = 86400000;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

}  // namespace

bool TryEncodeDateTime(const DateTimeParts& p, TDateTime& out)
{
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month))
        return false;
    if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 ||
        p.second > 59 || p.msec < 0 || p.msec > 999)
        return false;
    const double days = static_cast<double>(
        DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day)) -
        kEpochOffset);
    const double time =
        ((p.hour * 60.0 + p.minute) * 60.0 + p.second) * 1000.0 + p.msec;
    // Days before the epoch keep the time of day as a positive distance from
    // midnight, away from zero: -1.25 is 29/12/1899 06:00.
    out = days >= 0 ? days + time / kMsPerDay : days - time / kMsPerDay;
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    // Invalid fields leave out untouched, so they give 0.
    TDateTime out = 0;
    TryEncodeDateTime({year, month, day, hour, minute, second, msec}, out);
    return out;
}

DateTimeParts DecodeDateTime(TDateTime value)
{
    DateTimeParts p;
    if (!std::isfinite(value) || value < kMinValue || value >= kMaxValue)
        return p;
    // trunc and fabs split the value the way TryEncodeDateTime built it: -1.25 gives a whole part
    // of -1 and 6 hours.
    double whole = std::trunc(value);
    long long ms = std::llround(std::fabs(value - whole) * kMsPerDay);
    // A fraction within half a millisecond of a full day carries over. For a positive value the
    // day moves forward, and for a negative one it moves further back.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        whole += value < 0 ? -1 : 1;
    }
    const long long days = static_cast<long long>(whole);
    CivilFromDays(days + kEpochOffset, p.year, p.month, p.day);
    // The carry can push the last accepted day into year 10000, which still decodes to all-zero
    // fields.
    if (p.year < 1 || p.year > 9999)
        return DateTimeParts{};
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

TDateTime FromQDateTime(const QDateTime& local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                          t.msec());
}

QDateTime ToQDateTime(TDateTime value)
{
    const DateTimeParts p = DecodeDateTime(value);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}
