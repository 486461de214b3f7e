// The number and date texts: what arrives on the line and what a log file
// holds is parsed with them, and any double from disk is formatted with them.
//
// Input: one byte of regional settings, a current year, a double, then a text.
// Beyond not crashing, the properties the windows rely on:
// - a value formatted "0.00" reads back strictly within half a hundredth;
// - a date and a time written "dd/mm/yy" and "hh:nn:ss" (the history table)
//   read back to the same second, in a day-month-year region whose
//   separators can be told apart;
// - the fast period text of the log file agrees with the general formatter.
#include "DateTime.h"
#include "Errors.h"
#include "Formats.h"
#include "StoredNumber.h"
#include "FuzzCheck.h"
#include "FuzzRegional.h"
#include "PeriodText.h"
#include "RegionalSettings.h"
#include "TextCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kMsDays = 1.0 / 86400000.0;

QString Describe(double v) { return QString::number(v, 'g', 17); }

void CheckFormatFloat00(double v)
{
    const QString text = FormatFloat00(v);
    if (!std::isfinite(v)) {
        FUZZ_CHECK(text == "NAN" || text == "INF" || text == "-INF", text);
        return;
    }
    const QChar sep = Regional().DecimalSeparator;
    const qsizetype at = text.size() - 3;
    FUZZ_CHECK(at >= 1 && text.at(at) == sep && text.indexOf(sep) == at,
               Describe(v) + " -> " + text);
    double back = 0;
    try {
        back = StrToFloat(text);
    } catch (const EConvertError&) {
        FuzzFailure("FormatFloat00 text reads back", Describe(v) + " -> " + text);
    }
    // Half a hundredth, plus what the decimal conversions may lose on large values.
    const double slack = 0.005 + std::fabs(v) * 1e-15;
    FUZZ_CHECK(std::fabs(back - v) <= slack, Describe(v) + " -> " + text + " -> " + Describe(back));
}

// Patterns over any value: the general formatter and the fast stamp agree.
void CheckDateTexts(double v)
{
    const DateTimeParts p = DecodeDateTime(v);
    const bool zero = p.year == 0 && p.month == 0 && p.day == 0 && p.hour == 0 && p.minute == 0 &&
                      p.second == 0 && p.msec == 0;
    FUZZ_CHECK(zero || (p.year >= 1 && p.year <= 9999 && p.month >= 1 && p.month <= 12 &&
                        p.day >= 1 && p.day <= 31 && p.hour >= 0 && p.hour <= 23 &&
                        p.minute >= 0 && p.minute <= 59 && p.second >= 0 && p.second <= 59 &&
                        p.msec >= 0 && p.msec <= 999),
               Describe(v));
    // Encoding the decoded fields comes back within the millisecond rounding.
    // Values between -1 and 0 name the same times as those between 0 and 1.
    if (!zero && !(v > -1 && v < 0)) {
        TDateTime again = 0;
        FUZZ_CHECK(TryEncodeDateTime(p, again), Describe(v));
        FUZZ_CHECK(std::fabs(again - v) <= 0.5001 * kMsDays + std::fabs(v) * 1e-15,
                   Describe(v) + " -> " + Describe(again));
    }
    const QString stamp = FormatDateTime("dd/mm/yy hh:nn:ss", v);
    FUZZ_CHECK(stamp.size() == kStampChars, Describe(v) + " -> " + stamp);
    PeriodTextFormatter fast(Regional());
    FUZZ_CHECK(fast.Stamp(v) == stamp, Describe(v) + ": " + fast.Stamp(v) + " vs " + stamp);
    (void)LongTimeText(v);
}

// The history table's date and time columns, read back as the graph reads them.
void CheckTableTimeRoundTrip(double v, int currentYear)
{
    const RegionalSettings& rs = Regional();
    if (rs.DateSeparator.isDigit() || rs.TimeSeparator.isDigit())
        return;
    if (!(v >= 0))
        return;
    const DateTimeParts p = DecodeDateTime(v);
    if (p.year == 0 || p.year < currentYear - 50 || p.year >= currentYear + 50)
        return;
    const QString dateText = FormatDateTime("dd/mm/yy", v);
    const QString timeText = FormatDateTime("hh:nn:ss", v);
    TDateTime read = 0;
    try {
        read = TableTimeToDateTime(timeText) + TableDateToDateTime(dateText, currentYear);
    } catch (const EConvertError&) {
        FuzzFailure("table date and time read back", dateText + " " + timeText);
    }
    const TDateTime expected = EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second);
    FUZZ_CHECK(read == expected, Describe(v) + ": " + dateText + " " + timeText + " -> " +
                                     Describe(read) + " expected " + Describe(expected));
}

void ParseText(const QString& text, int currentYear)
{
    try {
        const double v = StrToFloat(text);
        FUZZ_CHECK(!std::isnan(v), text);
        CheckFormatFloat00(v);
    } catch (const EConvertError&) {
    }
    double dot = 0;
    if (TryParseDotFloat(text, dot))
        FUZZ_CHECK(!std::isnan(dot), text);
    try {
        FUZZ_CHECK(!std::isnan(StrToFloatReading(text)), text);
    } catch (const EConvertError&) {
    }
    const StoredNumber stored = ReadStoredNumber(QStringView(text));
    FUZZ_CHECK(std::isfinite(stored.value), text);
    try {
        FUZZ_CHECK(std::isfinite(TableDateToDateTime(text, currentYear) + TableTimeToDateTime(text)), text);
    } catch (const EConvertError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    SetRegional(RegionalFromByte(in.ConsumeIntegral<std::uint8_t>()));
    // The year of the clock; 0 when the clock cannot be decoded.
    const int currentYear = in.ConsumeIntegralInRange(0, 9999);
    // Any bit pattern, as eight bytes of a record would give it.
    const double v = std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
    const bool wide = in.ConsumeBool();
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    // Texts from the line and from files are single-byte; the grid can hold
    // anything, so digits and blanks of other scripts are tried too.
    const QString text = wide ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
                              : DecodeWindows1252(bytes.data(), static_cast<qsizetype>(bytes.size()));

    CheckFormatFloat00(v);
    CheckDateTexts(v);
    CheckTableTimeRoundTrip(v, currentYear);
    ParseText(text, currentYear);
    return 0;
}
