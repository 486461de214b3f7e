#include "StoredNumber.h"

#include "Formats.h"

#include <algorithm>
#include <cstdint>

namespace {

// One reader for bytes and for UTF-16 texts: characters outside ASCII are
// never part of a number, so both read alike.
template <typename Char>
StoredNumber ReadNumberText(const Char* p, const Char* end)
{
    if (p == end)
        return {};
    // A slot holds ten characters: a longer text (a table cell from
    // elsewhere) is no stored number, and its digits could not be summed.
    if (end - p > kTextSlotChars)
        return {StoredNumberKind::NotANumber, 0};
    const auto is = [](Char c, char ascii) { return c == static_cast<Char>(ascii); };
    const auto digit = [](Char c) { return c >= static_cast<Char>('0') && c <= static_cast<Char>('9'); };
    const bool negative = is(*p, '-');
    if (negative)
        ++p;
    std::int64_t mantissa = 0;
    int integerDigits = 0;
    for (; p < end && digit(*p); ++p, ++integerDigits)
        mantissa = mantissa * 10 + (*p - static_cast<Char>('0'));
    int decimals = 0;
    if (p < end && (is(*p, '.') || is(*p, ','))) {
        for (++p; p < end && digit(*p); ++p, ++decimals)
            mantissa = mantissa * 10 + (*p - static_cast<Char>('0'));
        if (decimals == 0)
            return {StoredNumberKind::NotANumber, 0};
    }
    // Ten characters at most: the mantissa and the power of ten are exact
    // doubles, so one division gives the correctly rounded value.
    if (p != end || integerDigits == 0 || integerDigits + decimals > 10)
        return {StoredNumberKind::NotANumber, 0};
    static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    double value = static_cast<double>(mantissa) / kPowers[decimals];
    if (negative)
        value = -value;
    if (value == kFailedSample)
        return {StoredNumberKind::Failed, value};
    return {StoredNumberKind::Number, value};
}

}  // namespace

QString StoredNumberText(double value)
{
    const QString text = FormatFloat00(value);
    return text.size() <= kTextSlotChars ? text : FormatFloat00(kFailedSample);
}

StoredNumber ReadStoredNumber(const unsigned char* slot)
{
    const int length = std::min<int>(slot[0], kTextSlotChars);
    return ReadNumberText(slot + 1, slot + 1 + length);
}

StoredNumber ReadStoredNumber(QStringView text)
{
    return ReadNumberText(text.utf16(), text.utf16() + text.size());
}
