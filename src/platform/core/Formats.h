#pragma once
// Number and date texts in the regional settings in force (Regional()).
#include "DateTime.h"

#include <QString>

// "0.00": at least one integer digit, two decimals, halves rounded away from
// zero on the shortest decimal form of the value (2.675 -> 2.68).
QString FormatFloat00(double value);

// Patterns of d/m/y h/n/s letters: "dd", "mm", "yy", "hh", "nn", "ss" with a
// leading zero; "/" is the regional date separator, ":" the time separator;
// anything else is copied.
QString FormatDateTime(const QString& pattern, TDateTime value);

// The time of day the way the system shows it: the region's hour form,
// ":mm:ss", and the AM/PM text on a 12-hour clock.
QString LongTimeText(TDateTime value);

// Strict parse with the regional decimal separator; anything else throws
// EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text);

// Lenient parse with "." as the only decimal mark: leading blanks, a sign,
// digits with an optional fraction, an optional exponent. False when the text
// does not convert.
bool TryParseDotFloat(const QString& text, double& value);

// A reading from the serial line: the controller sends "." whatever the
// region, so "." is read as well as the regional separator; otherwise as
// StrToFloat, with the same error.
double StrToFloatReading(const QString& text);

// The block tables' "dd/mm/yy" and "hh:nn:ss" texts read back by that
// pattern, day first whatever the region: two digits per field and any one
// non-digit between them (the separators in force when the table was
// written). A two-digit year falls in the hundred years from
// currentYear - 50. Anything else throws EConvertError
// "'<text>' is not a valid date and time".
TDateTime TableDateToDateTime(const QString& text, int currentYear);
TDateTime TableTimeToDateTime(const QString& text);
