#pragma once
#include <string>

// "37.12": two decimals, "." whatever the locale, never "-0.00".
std::string formatTwoDecimals(double value);

// The text of one reading line without its CR LF, e.g. "T37.12S37.00".
std::string readingLineText(double temperature, double setpoint);

// What goes on the wire: the text followed by CR LF.
std::string withLineEnd(const std::string& text);
