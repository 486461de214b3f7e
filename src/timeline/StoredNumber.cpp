/*
 * Reads a slot's length-prefixed number text in one pass, with no string built, and sorts it into
 * Empty, Number, Failed or NotANumber.
 */
#include "StoredNumber.h"

#include "LogBlock.h"

#include <algorithm>
#include <cstdint>

StoredNumber ReadStoredNumber(const unsigned char* slot)
{
    // A length byte above 10 is cut to 10 characters; 0 gives the Empty default.
    const int length = std::min<int>(slot[0], kTextSlotChars);
    if (length == 0)
        return {};
    const unsigned char* p = slot + 1;
    const unsigned char* end = p + length;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::int64_t mantissa = 0;
    int integerDigits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++integerDigits)
        mantissa = mantissa * 10 + (*p - '0');
    int decimals = 0;
    if (p < end && (*p == '.' || *p == ',')) {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++decimals)
            mantissa = mantissa * 10 + (*p - '0');
        // A mark with no digits after it, as "12.", is not a number; nor, below, is text with no
        // digit before the mark, as ".5" or "-", or with anything left over.
        if (decimals == 0)
            return {StoredNumberKind::NotANumber, 0};
    }
    if (p != end || integerDigits == 0)
        return {StoredNumberKind::NotANumber, 0};
    // At most ten characters: the mantissa and the power of ten are exact
    // doubles, so one division gives the correctly rounded value.
    static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    // For example "-12,34": mantissa 1234, two decimals, 1234 / 100 = 12.34, then negated.
    double value = static_cast<double>(mantissa) / kPowers[decimals];
    if (negative)
        value = -value;
    // Only the value -1000 exactly, written "-1000" or "-1000.00", is the failed marker.
    if (value == kFailedSampleValue)
        return {StoredNumberKind::Failed, value};
    return {StoredNumberKind::Number, value};
}
