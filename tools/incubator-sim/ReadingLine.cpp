#include "ReadingLine.h"

#include <charconv>
#include <cmath>

std::string formatTwoDecimals(double value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0.00");
    if (text == "-0.00")
        text = "0.00";
    return text;
}

std::string readingLineText(double temperature, double setpoint)
{
    // Appended piece by piece: g++ 12 at -O2 warns (-Wrestrict) on the
    // chain of operator+ that starts with a literal.
    std::string line = "T";
    line += formatTwoDecimals(temperature);
    line += 'S';
    line += formatTwoDecimals(setpoint);
    return line;
}

std::string withLineEnd(const std::string& text)
{
    return text + "\r\n";
}
