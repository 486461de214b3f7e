#pragma once
// The one conversion of a number text, as the receiver reads a reading and
// every reader of a log reads a stored text: leading blanks, an optional
// sign, digits with an optional fraction after a decimal mark, an optional
// exponent, and (where the caller allows them) trailing blanks. At least one
// digit; nothing else. A value too large for a double does not convert; one
// too small reads as zero.
//
// Written once over any character type, so that the log's readers can run it
// straight over a slot's bytes (a ten-year log holds ten million of them)
// and the receiver over a QString, with the same answers.
#include <cstdint>
#include <string>

namespace number_text {

// The value of a C-form number ("123.45e-6") that std::from_chars reads;
// false when it overflows.
bool FromCForm(const std::string& cForm, double& value);

}  // namespace number_text

// `isMark(c)` says whether `c` is a decimal mark.
template <typename Char, typename IsMark>
bool ReadNumberText(const Char* p, const Char* end, IsMark isMark, bool trailingBlanks, double& value)
{
    const auto is = [](Char c, char ascii) { return c == static_cast<Char>(ascii); };
    const auto digit = [](Char c) { return c >= static_cast<Char>('0') && c <= static_cast<Char>('9'); };
    while (p < end && is(*p, ' '))
        ++p;
    if (trailingBlanks)
        while (end > p && is(end[-1], ' '))
            --end;
    bool negative = false;
    if (p < end && (is(*p, '+') || is(*p, '-'))) {
        negative = is(*p, '-');
        ++p;
    }
    // The digits as a mantissa while they fit a double exactly, and in C
    // form for the rare text that needs more (an exponent, many digits).
    std::int64_t mantissa = 0;
    int digits = 0, decimals = 0;
    std::string cForm;
    for (; p < end && digit(*p); ++p, ++digits) {
        mantissa = digits < 18 ? mantissa * 10 + (*p - static_cast<Char>('0')) : mantissa;
        cForm += static_cast<char>(*p);
    }
    if (p < end && isMark(*p)) {
        cForm += '.';
        for (++p; p < end && digit(*p); ++p, ++digits, ++decimals) {
            mantissa = digits < 18 ? mantissa * 10 + (*p - static_cast<Char>('0')) : mantissa;
            cForm += static_cast<char>(*p);
        }
    }
    if (digits == 0)
        return false;
    bool exponent = false;
    if (p < end && (is(*p, 'e') || is(*p, 'E'))) {
        exponent = true;
        cForm += 'e';
        ++p;
        if (p < end && (is(*p, '+') || is(*p, '-')))
            cForm += static_cast<char>(*p++);
        bool exponentDigits = false;
        for (; p < end && digit(*p); ++p, exponentDigits = true)
            cForm += static_cast<char>(*p);
        if (!exponentDigits)
            return false;
    }
    if (p != end)
        return false;
    double v = 0;
    if (!exponent && digits <= 15) {
        // Both the mantissa and the power of ten are exact doubles, so one
        // division gives the correctly rounded value, as from_chars does.
        static constexpr double kPowers[] = {1,    10,   100,  1e3,  1e4,  1e5,  1e6, 1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        v = static_cast<double>(mantissa) / kPowers[decimals];
    } else if (!number_text::FromCForm(cForm, v)) {
        return false;
    }
    value = negative ? -v : v;
    return true;
}
