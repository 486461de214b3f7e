#include "PeriodText.h"

#include "Formats.h"

#include <cmath>
#include <cstring>

namespace {

constexpr long long kMsPerDay = 86400000;
// The first day that DecodeDateTime no longer decodes (10000-01-01).
constexpr double kPastLastDay = 2958466.0;

inline void TwoDigits(int v, char16_t* out)
{
    out[0] = static_cast<char16_t>(u'0' + v / 10);
    out[1] = static_cast<char16_t>(u'0' + v % 10);
}

}  // namespace

PeriodTextFormatter::PeriodTextFormatter(const RegionalSettings& settings)
    : dateSeparator_(settings.DateSeparator.unicode()),
      timeSeparator_(settings.TimeSeparator.unicode())
{
}

void PeriodTextFormatter::WriteStamp(TDateTime value, char16_t* out)
{
    // Every field is 0..99 after decoding (the year is kept to two digits; a
    // value that cannot be decoded gives zeros), so two digits always do.
    if (!(value >= 0 && value < kPastLastDay)) {
        // Before the epoch the time of day counts the other way, and values
        // out of range or not finite decode to zeros: the general decoder
        // knows these rules, and logs never hold such times.
        const DateTimeParts p = DecodeDateTime(value);
        TwoDigits(p.day, out);
        out[2] = dateSeparator_;
        TwoDigits(p.month, out + 3);
        out[5] = dateSeparator_;
        TwoDigits(p.year % 100, out + 6);
        out[8] = u' ';
        TwoDigits(p.hour, out + 9);
        out[11] = timeSeparator_;
        TwoDigits(p.minute, out + 12);
        out[14] = timeSeparator_;
        TwoDigits(p.second, out + 15);
        return;
    }
    // The same arithmetic as DecodeDateTime for a value from 0 on: the time
    // of day rounded to the millisecond (halves up), carrying into the next
    // day. The fraction of a double is exact, so no rounding error creeps in.
    double day = std::trunc(value);
    const double msExact = (value - day) * kMsPerDay;
    long long ms = static_cast<long long>(msExact);
    if (msExact - static_cast<double>(ms) >= 0.5)
        ++ms;
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += 1;
    }
    if (day != cachedDay_) {
        const DateTimeParts p = DecodeDateTime(day);
        TwoDigits(p.day, cachedDate_);
        cachedDate_[2] = dateSeparator_;
        TwoDigits(p.month, cachedDate_ + 3);
        cachedDate_[5] = dateSeparator_;
        TwoDigits(p.year % 100, cachedDate_ + 6);
        cachedDay_ = day;
    }
    std::memcpy(out, cachedDate_, sizeof cachedDate_);
    const int seconds = static_cast<int>(ms / 1000);
    out[8] = u' ';
    TwoDigits(seconds / 3600, out + 9);
    out[11] = timeSeparator_;
    TwoDigits(seconds / 60 % 60, out + 12);
    out[14] = timeSeparator_;
    TwoDigits(seconds % 60, out + 15);
}

QString PeriodTextFormatter::Stamp(TDateTime value)
{
    QString text(kStampChars, Qt::Uninitialized);
    WriteStamp(value, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

QString PeriodTextFormatter::PeriodText(TDateTime start, TDateTime end)
{
    static constexpr char16_t kJoint[8] = {u' ', u' ', u' ', u't', u'o', u' ', u' ', u' '};
    QString text(kPeriodTextChars, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    WriteStamp(start, out);
    std::memcpy(out + kStampChars, kJoint, sizeof kJoint);
    WriteStamp(end, out + kStampChars + 8);
    return text;
}

QString ExtremeText(double value, TDateTime time)
{
    return FormatFloat00(value) + QStringLiteral("°C at : ") + FormatDateTime("hh:nn:ss", time);
}
