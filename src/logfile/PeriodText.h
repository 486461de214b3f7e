#pragma once
// The period text of a block, built without the general pattern formatter:
// listing a long log formats tens of thousands of these. The text is the same
// as FormatDateTime("dd/mm/yy hh:nn:ss", ...) gives for every value.
#include "DateTime.h"
#include "RegionalSettings.h"

#include <QString>

constexpr int kStampChars = 17;  // "dd/mm/yy hh:nn:ss"
constexpr int kPeriodTextChars = 2 * kStampChars + 8;

class PeriodTextFormatter {
public:
    explicit PeriodTextFormatter(const RegionalSettings& settings);

    // Writes the kStampChars characters of "dd/mm/yy hh:nn:ss" for `value`.
    void WriteStamp(TDateTime value, char16_t* out);
    QString Stamp(TDateTime value);
    // Start stamp, "   to   ", end stamp.
    QString PeriodText(TDateTime start, TDateTime end);

private:
    char16_t dateSeparator_;
    char16_t timeSeparator_;
    // The "dd/mm/yy" of the last whole day decoded: the blocks of a log lie
    // hours apart, so most stamps fall on the day before them.
    double cachedDay_ = -1;
    char16_t cachedDate_[8] = {};
};

// An extreme as the windows show it: "0.00", "°C at : ", then the time
// "hh:nn:ss".
QString ExtremeText(double value, TDateTime time);
