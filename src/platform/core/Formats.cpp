/*
 * Formats and parses numbers and dates with the separators from Regional(). The number parsers
 * share ParseNumber, which hands the UTF-16 text to ReadNumberText with the decimal marks it
 * accepts. The block-table readers share ReadTwoDigitTriple, then TryEncodeDateTime validates the
 * fields. Strict failures throw EConvertError.
 */
#include "Formats.h"

#include "Errors.h"
#include "NumberText.h"
#include "RegionalSettings.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

QString TwoDigits(int v) { return QString::number(v).rightJustified(2, '0'); }

bool ParseNumber(const QString& text, QStringView marks, bool trailingBlanks, double& value)
{
    const auto* p = text.utf16();
    return ReadNumberText(
        p, p + text.size(), [marks](auto c) { return marks.contains(QChar(c)); }, trailingBlanks, value);
}

[[noreturn]] void BadDateTime(const QString& text)
{
    throw EConvertError(QString("'%1' is not a valid date and time").arg(text));
}

double StrictNumber(const QString& text, QStringView marks)
{
    double v = 0;
    if (!ParseNumber(text, marks, true, v))
        throw EConvertError(QString("'%1' is not a valid floating point value").arg(text));
    return v;
}

// "ab?cd?ef": three two-digit fields with one non-digit between each pair.
bool ReadTwoDigitTriple(const QString& text, int& first, int& second, int& third)
{
    // For "25/12/23" the fields read 25, 12 and 23; the characters at positions 2 and 5 may be any
    // non-digit.
    if (text.size() != 8)
        return false;
    const auto digit = [&](int i) { return text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; };
    const auto field = [&](int i) { return (text.at(i).unicode() - '0') * 10 + (text.at(i + 1).unicode() - '0'); };
    for (const int i : {0, 1, 3, 4, 6, 7})
        if (!digit(i))
            return false;
    if (digit(2) || digit(5))
        return false;
    first = field(0);
    second = field(3);
    third = field(6);
    return true;
}

}  // namespace

QString FormatFloat00(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    char buf[400];
    // to_chars without a precision gives the shortest decimal that reads back as the value, so
    // 2.675 prints as "2.675" and not as its binary neighbour. The magnitude is formatted here,
    // and the sign is added last.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    const std::string text(buf, res.ptr);
    const auto point = text.find('.');
    std::string whole = point == std::string::npos ? text : text.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : text.substr(point + 1);
    // Padding to three decimals makes frac[2] the rounding digit even for whole numbers: "5"
    // becomes whole "5" with frac "000".
    frac.resize(std::max<size_t>(frac.size(), 3), '0');
    std::string digits = whole + frac.substr(0, 2);
    // Rounding up carries through nines: 9.995 gives digits "999", which become "000" with a
    // leading 1 and print as 10.00.
    if (frac[2] >= '5') {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i];
    }
    // A value that rounds to zero, such as -0.001, prints without a minus sign.
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    QString out = QString::fromLatin1(digits.substr(0, digits.size() - 2));
    out += Regional().DecimalSeparator;
    out += QString::fromLatin1(digits.substr(digits.size() - 2));
    if (value < 0 && !zero)
        out.prepend('-');
    return out;
}

QString FormatDateTime(const QString& pattern, TDateTime value)
{
    const DateTimeParts p = DecodeDateTime(value);
    const RegionalSettings& rs = Regional();
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i).toLower();
        // Letters match in either case. A doubled letter prints two digits and uses up both
        // letters, while a single letter prints without padding, so 'm' on 5 June gives "6".
        const bool pair = i + 1 < pattern.size() && pattern.at(i + 1).toLower() == c;
        int field = -1;
        switch (c.unicode()) {
        case 'd': field = p.day; break;
        case 'm': field = p.month; break;
        case 'y': field = p.year % 100; break;
        case 'h': field = p.hour; break;
        case 'n': field = p.minute; break;
        case 's': field = p.second; break;
        case '/': out += rs.DateSeparator; continue;
        case ':': out += rs.TimeSeparator; continue;
        default: out += pattern.at(i); continue;
        }
        if (pair) {
            out += TwoDigits(field);
            ++i;
        } else {
            out += QString::number(field);
        }
    }
    return out;
}

QString LongTimeText(TDateTime value)
{
    const DateTimeParts p = DecodeDateTime(value);
    const RegionalSettings& rs = Regional();
    int hour = p.hour;
    if (rs.LongTimeTwelveHour)
        hour = hour % 12 == 0 ? 12 : hour % 12;
    QString out = rs.LongTimeHourTwoDigits ? TwoDigits(hour) : QString::number(hour);
    out += rs.TimeSeparator + TwoDigits(p.minute) + rs.TimeSeparator + TwoDigits(p.second);
    if (rs.LongTimeTwelveHour)
        out += ' ' + (p.hour < 12 ? rs.TimeAMString : rs.TimePMString);
    return out;
}

double StrToFloat(const QString& text)
{
    const QChar mark = Regional().DecimalSeparator;
    return StrictNumber(text, QStringView(&mark, 1));
}

double StrToFloatReading(const QString& text)
{
    const QChar marks[] = {Regional().DecimalSeparator, '.'};
    return StrictNumber(text, QStringView(marks, 2));
}

bool TryParseDotFloat(const QString& text, double& value)
{
    // The strict parses pass true for trailingBlanks; this one passes false.
    return ParseNumber(text, u".", false, value);
}

TDateTime TableDateToDateTime(const QString& text, int currentYear)
{
    int day = 0, month = 0, year = 0;
    if (!ReadTwoDigitTriple(text, day, month, year))
        BadDateTime(text);
    // With currentYear 2024 the window starts at 1974. "23" first becomes 1923, which is below the
    // start, so it moves to 2023; "80" stays 1980.
    const int start = currentYear - 50;
    year += start - start % 100;
    if (year < start)
        year += 100;
    TDateTime out = 0;
    if (!TryEncodeDateTime({year, month, day, 0, 0, 0, 0}, out))
        BadDateTime(text);
    return out;
}

TDateTime TableTimeToDateTime(const QString& text)
{
    int hour = 0, minute = 0, second = 0;
    TDateTime out = 0;
    // Encoding on 1899-12-30 leaves only the time-of-day fraction: "06:00:00" gives 0.25, and an
    // hour of 24 fails validation and throws.
    if (!ReadTwoDigitTriple(text, hour, minute, second) ||
        !TryEncodeDateTime({1899, 12, 30, hour, minute, second, 0}, out))
        BadDateTime(text);
    return out;
}
