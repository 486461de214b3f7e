#pragma once
// The user's regional settings as the number and date texts need them.
#include <QLocale>
#include <QString>

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

struct RegionalSettings {
    QChar DecimalSeparator = '.';
    QChar DateSeparator = '/';
    QChar TimeSeparator = ':';
    DateOrder ShortDateOrder = DateOrder::DayMonthYear;
    // The long time format: the hour with or without a leading zero, ":mm:ss",
    // and on a 12-hour clock a blank and the AM or PM text.
    bool LongTimeHourTwoDigits = true;
    bool LongTimeTwelveHour = false;
    QString TimeAMString = "AM";
    QString TimePMString = "PM";

    static RegionalSettings FromLocale(const QLocale& locale);
};

// The settings in force. Read from QLocale::system() on first use; the
// application re-reads them on a locale change and tests set them directly.
const RegionalSettings& Regional();
void SetRegional(const RegionalSettings& settings);
void ReloadRegionalFromSystem();
