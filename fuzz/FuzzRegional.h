#pragma once
// Regional settings chosen by one byte of fuzz input: the separators and
// orders that real locales use, and some that only a user's own settings make.
#include "RegionalSettings.h"

#include <cstdint>

inline RegionalSettings RegionalFromByte(std::uint8_t b)
{
    static constexpr char16_t kDateSeparators[] = {u'/', u'.', u'-', u' ', u':', u','};
    static constexpr char16_t kTimeSeparators[] = {u':', u'.'};
    static constexpr DateOrder kOrders[] = {DateOrder::DayMonthYear, DateOrder::MonthDayYear,
                                            DateOrder::YearMonthDay};
    RegionalSettings rs;
    rs.DecimalSeparator = (b & 1) ? u',' : u'.';
    rs.DateSeparator = kDateSeparators[(b >> 1) % std::size(kDateSeparators)];
    rs.TimeSeparator = kTimeSeparators[(b >> 4) & 1];
    rs.ShortDateOrder = kOrders[(b >> 5) % std::size(kOrders)];
    rs.LongTimeTwelveHour = (b >> 7) & 1;
    rs.LongTimeHourTwoDigits = !rs.LongTimeTwelveHour;
    return rs;
}
