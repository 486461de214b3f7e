/*
 * Derives the decimal mark, the date and time separators, the date order and the long time form
 * from a QLocale's formats, and keeps one copy for the whole process. Regional builds that copy
 * from the system locale on its first call. SetRegional and ReloadRegionalFromSystem assign into
 * the same optional, so a reference returned earlier sees the new values.
 */
#include "RegionalSettings.h"

#include <optional>

namespace {

// A function-local static, so the settings are built on first use rather than during static
// initialisation.
std::optional<RegionalSettings>& Current()
{
    static std::optional<RegionalSettings> current;
    return current;
}

// The first character between two fields of a date or time format, if any.
QChar SeparatorIn(const QString& format, QChar fallback)
{
    // Quoted literal text is skipped. The first non-letter after a letter decides: a blank keeps
    // the fallback, and anything else is the separator. So "dd.MM.yy" gives '.' and "h:mm" gives
    // ':'.
    bool seenField = false;
    bool inQuote = false;
    for (const QChar c : format) {
        if (c == '\'') {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote)
            continue;
        if (c.isLetter()) {
            seenField = true;
        } else if (seenField && c != ' ') {
            return c;
        } else if (seenField && c == ' ') {
            // "d MMM yyyy" separates by blanks only: keep the default.
            return fallback;
        }
    }
    return fallback;
}

DateOrder OrderIn(const QString& format)
{
    // Only the first d, M and y count. In "yyyy-MM-dd", y is at 0, M at 5 and d at 8, so the order
    // is YearMonthDay. A format that lacks any of the three falls back to day-month-year.
    const qsizetype d = format.indexOf('d');
    const qsizetype m = format.indexOf('M');
    const qsizetype y = format.indexOf('y');
    if (d < 0 || m < 0 || y < 0)
        return DateOrder::DayMonthYear;
    if (y < m && m < d)
        return DateOrder::YearMonthDay;
    if (m < d)
        return DateOrder::MonthDayYear;
    return DateOrder::DayMonthYear;
}

}  // namespace

RegionalSettings RegionalSettings::FromLocale(const QLocale& locale)
{
    RegionalSettings s;
    const QString dec = locale.decimalPoint();
    // A decimal point longer than one UTF-16 unit leaves the default '.'.
    if (dec.size() == 1)
        s.DecimalSeparator = dec.at(0);
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    s.DateSeparator = SeparatorIn(shortDate, '/');
    s.ShortDateOrder = OrderIn(shortDate);
    s.TimeSeparator = SeparatorIn(locale.timeFormat(QLocale::ShortFormat), ':');
    // Qt's long time format carries the time zone; only the hour's form and
    // the use of AM/PM are taken from it.
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    // The first h or H marks the hour, and a second h right after it means two digits. So
    // "h:mm:ss" gives false and "HH:mm:ss" gives true.
    qsizetype hourAt = -1;
    for (qsizetype i = 0; i < longTime.size() && hourAt < 0; ++i)
        if (longTime.at(i) == 'h' || longTime.at(i) == 'H')
            hourAt = i;
    s.LongTimeHourTwoDigits =
        hourAt >= 0 && hourAt + 1 < longTime.size() && longTime.at(hourAt + 1).toLower() == 'h';
    // Any a or A counts as the AM/PM marker. Only then are the locale's texts copied; otherwise
    // the defaults stay.
    s.LongTimeTwelveHour = longTime.contains('a', Qt::CaseInsensitive);
    if (s.LongTimeTwelveHour) {
        s.TimeAMString = locale.amText();
        s.TimePMString = locale.pmText();
    }
    return s;
}

const RegionalSettings& Regional()
{
    if (!Current())
        Current() = RegionalSettings::FromLocale(QLocale::system());
    return *Current();
}

void SetRegional(const RegionalSettings& settings) { Current() = settings; }

void ReloadRegionalFromSystem() { Current() = RegionalSettings::FromLocale(QLocale::system()); }
