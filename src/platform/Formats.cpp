/*
 * Converts numbers, dates and times between values and text by the regional settings. Numbers are
 * read by reducing the text through NumberShape to C form for std::from_chars, with underflow read
 * as zero. Date and time text is split into parts, read field by field with ReadFields, and
 * encoded with TryEncodeDateTime. Output rounds to two decimals on decimal digits, or builds text
 * from DecodeDateTime's parts.
 */
#include "Formats.h"

#include "Errors.h"
#include "RegionalSettings.h"

#include <charconv>
#include <optional>
#include <cmath>
#include <string>

namespace {

// e.g. 7 gives "07"; 123 stays "123".
QString TwoDigits(int v) { return QString::number(v).rightJustified(2, '0'); }

// Digits, an optional fraction after `mark`, an optional exponent; sign and
// blanks are handled by the caller. Returns the number in the C form that
// std::from_chars reads, or nothing when the text is not of that shape.
std::optional<std::string> NumberShape(const QString& text, qsizetype pos, qsizetype end, QChar mark)
{
    std::string out;
    bool digits = false;
    // isDigit alone would accept digits of other scripts, which from_chars cannot read, hence the
    // ASCII test.
    while (pos < end && text.at(pos).isDigit() && text.at(pos).unicode() < 128) {
        out += static_cast<char>(text.at(pos).unicode());
        ++pos;
        digits = true;
    }
    // The regional mark becomes '.': with mark ',' the text "3,5" becomes "3.5".
    if (pos < end && text.at(pos) == mark) {
        out += '.';
        ++pos;
        while (pos < end && text.at(pos).unicode() >= '0' && text.at(pos).unicode() <= '9') {
            out += static_cast<char>(text.at(pos).unicode());
            ++pos;
            digits = true;
        }
    }
    // A digit is needed before or after the mark: ".5" and "5." pass, "." alone fails.
    if (!digits)
        return std::nullopt;
    if (pos < end && (text.at(pos) == 'e' || text.at(pos) == 'E')) {
        out += 'e';
        ++pos;
        if (pos < end && (text.at(pos) == '+' || text.at(pos) == '-')) {
            out += static_cast<char>(text.at(pos).unicode());
            ++pos;
        }
        bool expDigits = false;
        while (pos < end && text.at(pos).unicode() >= '0' && text.at(pos).unicode() <= '9') {
            out += static_cast<char>(text.at(pos).unicode());
            ++pos;
            expDigits = true;
        }
        // An exponent needs digits: "1e" and "1e+" fail.
        if (!expDigits)
            return std::nullopt;
    }
    // Anything left over fails the whole text, for example trailing blanks the caller kept or a
    // second mark.
    if (pos != end)
        return std::nullopt;
    return out;
}

// Roughly the power of ten of a number in C form: positive for numbers of
// magnitude 1 and above. Only its sign matters (to tell overflow from underflow).
long long DecimalMagnitude(const std::string& number)
{
    const auto e = number.find('e');
    const std::string mantissa = number.substr(0, e);
    long long exponent = 0;
    if (e != std::string::npos) {
        const std::string digits = number.substr(e + 1);
        for (const char c : digits)
            if (c >= '0' && c <= '9')
                exponent = std::min<long long>(exponent * 10 + (c - '0'), 1000000);
        if (!digits.empty() && digits[0] == '-')
            exponent = -exponent;
    }
    const auto point = mantissa.find('.');
    const std::string whole = mantissa.substr(0, point);
    const auto firstWhole = whole.find_first_not_of('0');
    // For "123.4e5" the whole part has 3 significant digits, giving 5+3 = 8. For "0.0001e-400" the
    // first nonzero fraction digit is at index 3, giving -403.
    if (firstWhole != std::string::npos)
        return exponent + static_cast<long long>(whole.size() - firstWhole);
    const std::string frac = point == std::string::npos ? std::string() : mantissa.substr(point + 1);
    const auto firstFrac = frac.find_first_not_of('0');
    // An all-zero mantissa counts as deep underflow.
    if (firstFrac == std::string::npos)
        return -1000000;
    return exponent - static_cast<long long>(firstFrac);
}

bool ParseNumber(const QString& text, QChar mark, bool trailingBlanks, double& value)
{
    qsizetype pos = 0;
    qsizetype end = text.size();
    // Leading spaces are always skipped; trailing ones only when trailingBlanks is set. Only ' '
    // counts as a blank.
    while (pos < end && text.at(pos) == ' ')
        ++pos;
    if (trailingBlanks)
        while (end > pos && text.at(end - 1) == ' ')
            --end;
    bool negative = false;
    // One sign, directly before the number: " -5" reads, "- 5" fails because NumberShape finds no
    // digit at the blank.
    if (pos < end && (text.at(pos) == '+' || text.at(pos) == '-')) {
        negative = text.at(pos) == '-';
        ++pos;
    }
    const auto shape = NumberShape(text, pos, end, mark);
    if (!shape)
        return false;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(shape->data(), shape->data() + shape->size(), v);
    // from_chars reports result_out_of_range for both overflow and underflow; the sign of the
    // magnitude tells them apart, so "1e999" fails and "1e-999" reads as 0.
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow does not convert.
        if (DecimalMagnitude(*shape) > 0)
            return false;
        v = 0.0;
    } else if (ec != std::errc() || ptr != shape->data() + shape->size()) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}

[[noreturn]] void BadDateTime(const QString& text)
{
    throw EConvertError(QString("'%1' is not a valid date and time").arg(text));
}

// Reads unsigned decimal fields separated by `sep`; false on anything else.
bool ReadFields(const QString& text, QChar sep, QList<int>& fields, QList<int>& widths)
{
    // split keeps empty parts, so "1//2" or a trailing separator fails. At most 4 digits per field
    // keeps the value small.
    for (const QString& part : text.split(sep)) {
        if (part.isEmpty() || part.size() > 4)
            return false;
        int v = 0;
        for (const QChar c : part) {
            if (c.unicode() < '0' || c.unicode() > '9')
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        fields.append(v);
        widths.append(static_cast<int>(part.size()));
    }
    return true;
}

bool ParseDate(const QString& text, int currentYear, DateTimeParts& p)
{
    const RegionalSettings& rs = Regional();
    QList<int> f, w;
    if (!ReadFields(text, rs.DateSeparator, f, w) || f.size() != 3)
        return false;
    int yearIndex = 2;
    switch (rs.ShortDateOrder) {
    case DateOrder::DayMonthYear: p.day = f[0]; p.month = f[1]; break;
    case DateOrder::MonthDayYear: p.month = f[0]; p.day = f[1]; break;
    case DateOrder::YearMonthDay: yearIndex = 0; p.month = f[1]; p.day = f[2]; break;
    }
    p.year = f[yearIndex];
    // A year of at most two characters is placed in the 100 years starting 50 before currentYear.
    // With 2024 the start is 1974 and the base 1900: "80" gives 1980, "25" gives 1925, which is
    // below 1974, so 2025. A year written "0005" stays year 5.
    if (w[yearIndex] <= 2) {
        const int start = currentYear - 50;
        p.year += start - start % 100;
        if (p.year < start)
            p.year += 100;
    }
    return true;
}

bool ParseTime(QString text, DateTimeParts& p)
{
    const RegionalSettings& rs = Regional();
    int addHours = -1;  // -1: 24-hour text; 0 AM; 12 PM
    const auto stripSuffix = [&](const QString& suffix, int add) {
        if (!suffix.isEmpty() && text.endsWith(suffix, Qt::CaseInsensitive)) {
            text.chop(suffix.size());
            text = text.trimmed();
            addHours = add;
            return true;
        }
        return false;
    };
    // AM is tried first; the suffix is cut and the rest trimmed, so "7:30 PM" becomes "7:30" with
    // 12 to add.
    if (!stripSuffix(rs.TimeAMString, 0))
        stripSuffix(rs.TimePMString, 12);
    QString msPart;
    const qsizetype dot = text.indexOf('.');
    // A '.' starts milliseconds only when it is not the time separator: "12:30:15.250" gives msec
    // 250.
    if (dot >= 0 && rs.TimeSeparator != '.') {
        msPart = text.mid(dot + 1);
        text.truncate(dot);
    }
    QList<int> f, w;
    // Two or three fields, so seconds are optional and default to 0.
    if (!ReadFields(text, rs.TimeSeparator, f, w) || f.size() < 2 || f.size() > 3)
        return false;
    p.hour = f[0];
    p.minute = f[1];
    p.second = f.size() == 3 ? f[2] : 0;
    if (!msPart.isEmpty()) {
        QList<int> m, mw;
        if (!ReadFields(msPart, QChar(0), m, mw) || m.size() != 1)
            return false;
        p.msec = m[0];
    }
    if (addHours >= 0) {
        // Twelve-hour text needs an hour of 1 to 12: 12 AM becomes 0, 12 PM stays 12, 7 PM becomes
        // 19.
        if (p.hour < 1 || p.hour > 12)
            return false;
        p.hour = p.hour % 12 + addHours;
    }
    return true;
}

}  // namespace

QString FormatFloat00(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Fixed notation without a precision gives the shortest digits that read back to the same
    // double; 400 characters hold the largest double written out in full.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    const std::string text(buf, res.ptr);
    const auto point = text.find('.');
    std::string whole = point == std::string::npos ? text : text.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : text.substr(point + 1);
    // Rounding works on those decimal digits, half up away from zero: 2.675 is written "2.675" and
    // so becomes 2.68.
    frac.resize(std::max<size_t>(frac.size(), 3), '0');
    std::string digits = whole + frac.substr(0, 2);
    // Carry over nines: 9.995 gives digits "999"; the carry makes "1000", which is output as
    // "10.00".
    if (frac[2] >= '5') {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i];
    }
    // A result that rounds to zero gets no minus sign: -0.001 gives "0.00".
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
        // Pattern letters are matched in either case. A doubled letter gives two padded digits, a
        // single one gives no padding. 'm' is always the month and 'n' the minute. The year is
        // always taken modulo 100.
        const QChar c = pattern.at(i).toLower();
        const bool pair = i + 1 < pattern.size() && pattern.at(i + 1).toLower() == c;
        int field = -1;
        switch (c.unicode()) {
        case 'd': field = p.day; break;
        case 'm': field = p.month; break;
        case 'y': field = p.year % 100; break;
        case 'h': field = p.hour; break;
        case 'n': field = p.minute; break;
        case 's': field = p.second; break;
        // '/' and ':' become the regional separators; any other character is copied as it is.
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
    // AM covers hours 0 to 11.
    if (rs.LongTimeTwelveHour)
        out += ' ' + (p.hour < 12 ? rs.TimeAMString : rs.TimePMString);
    return out;
}

double StrToFloat(const QString& text)
{
    double v = 0;
    // The regional decimal separator is used, trailing blanks are allowed, and a failure throws
    // EConvertError.
    if (!ParseNumber(text, Regional().DecimalSeparator, true, v))
        throw EConvertError(QString("'%1' is not a valid floating point value").arg(text));
    return v;
}

bool TryParseDotFloat(const QString& text, double& value)
{
    // Always '.' as the mark and no trailing blanks, so machine-written text is read the same
    // under any regional setting.
    return ParseNumber(text, '.', false, value);
}

TDateTime StrToDateTime(const QString& text, int currentYear)
{
    const QString t = text.trimmed();
    // Blank text fails at once; the message quotes the text as it was passed in, untrimmed.
    if (t.isEmpty())
        BadDateTime(text);
    const RegionalSettings& rs = Regional();
    QString datePart, timePart;
    const qsizetype blank = t.indexOf(' ');
    const QString first = blank < 0 ? t : t.left(blank);
    // The first word is a date only when it holds the date separator and not the time separator:
    // "31/12/2024 23:59" splits into both parts, while "23:59" is all time.
    if (first.contains(rs.DateSeparator) && !first.contains(rs.TimeSeparator)) {
        datePart = first;
        timePart = blank < 0 ? QString() : t.mid(blank + 1).trimmed();
    } else {
        timePart = t;
    }
    DateTimeParts p;
    TDateTime date = 0;
    if (!datePart.isEmpty()) {
        if (!ParseDate(datePart, currentYear, p) ||
            !TryEncodeDateTime({p.year, p.month, p.day, 0, 0, 0, 0}, date))
            BadDateTime(text);
    }
    TDateTime time = 0;
    if (!timePart.isEmpty()) {
        DateTimeParts tp;
        TDateTime encoded = 0;
        // The time is encoded on the base day 1899-12-30 so that only its fraction of a day is
        // left.
        if (!ParseTime(timePart, tp) ||
            !TryEncodeDateTime({1899, 12, 30, tp.hour, tp.minute, tp.second, tp.msec}, encoded))
            BadDateTime(text);
        time = encoded;
    }
    // For a negative date the time is subtracted, so the fraction extends away from zero just as
    // it does for a positive date.
    return date >= 0 ? date + time : date - time;
}
