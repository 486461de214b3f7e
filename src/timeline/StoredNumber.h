#pragma once
// The number texts of a log record's slots, read straight from the slot bytes
// (a length byte, then up to 10 characters) without building a string: a
// ten-year log holds ten million of them.
//
// A stored number is written "0.00" with the writer's decimal mark, so a log
// from another region holds "," where ours holds ".": either is read. The
// texts never carry a thousands separator.

enum class StoredNumberKind {
    Empty,       // length byte 0: a sample slot not filled yet
    Number,
    Failed,      // the failed-sample marker, -1000
    NotANumber,  // anything else: a damaged or foreign record
};

struct StoredNumber {
    StoredNumberKind kind = StoredNumberKind::Empty;
    double value = 0;  // for Number (and -1000 for Failed)
};

constexpr double kFailedSampleValue = -1000.0;

// `slot` points at the length byte. A length above 10 reads as 10, as the log
// file operations read it. Accepted: an optional "-", digits, and optionally
// "." or "," followed by digits.
StoredNumber ReadStoredNumber(const unsigned char* slot);

// The slot's length byte as stored (0..255).
inline int StoredLengthByte(const unsigned char* slot) { return slot[0]; }
