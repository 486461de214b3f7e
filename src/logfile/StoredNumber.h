#pragma once
// The number texts of a log record's slots: how they are written, how they are
// read back, and the values that mark a failed sample and extremes not yet
// set. Every reader of a log (the block table's graph, the whole-file graph,
// hvx csv, hvx verify, the report) and the one writer go through here.
//
// What a stored number is. The writer stores "0.00" (FormatFloat00): an
// optional "-", at least one digit, the decimal mark in force when it was
// written and two digits. Every reader takes a stored text with the
// receiver's conversion (NumberText.h: blanks, a sign, a fraction, an
// exponent), so a text the receiver would have taken is a reading wherever
// it is shown. A log may come from a PC with other regional settings, so "."
// and "," are both read as the decimal mark; the texts never carry a
// thousands separator. Anything else is no number: a record holding one is
// damaged or foreign, and every reader says so in its own way (the block
// graph stops there, the whole-file graph and the CSV leave the minute
// empty, verify reports it).
#include "LogBlock.h"

#include <QString>
#include <QStringView>

// The failed-sample marker: a reading that did not convert, or a line that
// had been silent.
constexpr double kFailedSample = -1000.0;
// MaxTemp and MinTemp after a reset, before any reading: "none yet".
constexpr double kMaxTempNotSet = -1000.0;
constexpr double kMinTempNotSet = 1000.0;

enum class StoredNumberKind {
    Empty,       // no characters: a sample slot not filled yet
    Number,
    Failed,      // the failed-sample marker
    NotANumber,  // anything else: a damaged or foreign record
};

struct StoredNumber {
    StoredNumberKind kind = StoredNumberKind::Empty;
    double value = 0;  // for Number, and kFailedSample for Failed
};

// The text stored for `value`: "0.00" in the regional settings in force, or
// the failed-sample marker when that text would not fit a slot's 10
// characters.
QString StoredNumberText(double value);

// `slot` points at a slot's length byte; a length above 10 reads as 10, as
// TextSlot does. Reads straight from the bytes: a ten-year log holds ten
// million of them.
StoredNumber ReadStoredNumber(const unsigned char* slot);
// The same rule over a text as a table shows it.
StoredNumber ReadStoredNumber(QStringView text);
