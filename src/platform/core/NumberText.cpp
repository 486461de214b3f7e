#include "NumberText.h"

#include <charconv>

namespace {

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
    if (firstWhole != std::string::npos)
        return exponent + static_cast<long long>(whole.size() - firstWhole);
    const std::string frac = point == std::string::npos ? std::string() : mantissa.substr(point + 1);
    const auto firstFrac = frac.find_first_not_of('0');
    if (firstFrac == std::string::npos)
        return -1000000;
    return exponent - static_cast<long long>(firstFrac);
}

}  // namespace

namespace number_text {

bool FromCForm(const std::string& cForm, double& value)
{
    double v = 0;
    const auto [ptr, ec] = std::from_chars(cForm.data(), cForm.data() + cForm.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow does not convert.
        if (DecimalMagnitude(cForm) > 0)
            return false;
        v = 0.0;
    } else if (ec != std::errc() || ptr != cForm.data() + cForm.size()) {
        return false;
    }
    value = v;
    return true;
}

}  // namespace number_text
