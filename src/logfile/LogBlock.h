#pragma once
// The record of one block of 120 logged minutes, as it lies in the log file.
#include "DateTime.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <bit>
#include <cstdint>

constexpr int kBlockSlots = 120;
constexpr qint64 kLogRecordSize = 3648;
constexpr int kTextSlotChars = 10;

// A short text of at most 10 single-byte characters: a length byte and 10
// character bytes. The bytes behind the length belong to earlier texts and are
// kept, so that rewriting a record leaves them as another writer left them.
struct TextSlot {
    std::array<unsigned char, 1 + kTextSlotChars> Raw{};

    // A length byte above 10 (a foreign or damaged file) reads as 10: the text
    // never reaches past its own slot.
    int Length() const;
    QString Text() const;
    // Stores the length and the characters only, cut to 10 characters;
    // characters without a Windows-1252 byte are stored as '?'.
    void SetText(const QString& text);
    // Clamped to 0..10; the character bytes stay as they were.
    void SetLength(int n);
};

struct TLogBlock {
    std::array<TextSlot, kBlockSlots> Temperatures, Setpoints;
    std::array<TDateTime, kBlockSlots> SampleTimes{};
    double MaxTemp = 0;
    TDateTime MaxTempTime = 0;
    double MinTemp = 0;
    TDateTime MinTempTime = 0;
    TDateTime BlockStart = 0, BlockEnd = 0;
};

// Byte offsets of the fields inside a record.
namespace LogRecordLayout {
constexpr qint64 Temperatures = 0;
constexpr qint64 Setpoints = 1320;
constexpr qint64 SampleTimes = 2640;
constexpr qint64 MaxTemp = 3600;
constexpr qint64 MaxTempTime = 3608;
constexpr qint64 MinTemp = 3616;
constexpr qint64 MinTempTime = 3624;
constexpr qint64 BlockStart = 3632;
constexpr qint64 BlockEnd = 3640;
// A text slot is a length byte and kTextSlotChars characters; a time is a double.
constexpr qint64 TextSlotSize = 1 + kTextSlotChars;
constexpr qint64 TemperatureSlot(int i) { return Temperatures + TextSlotSize * i; }
constexpr qint64 SetpointSlot(int i) { return Setpoints + TextSlotSize * i; }
constexpr qint64 SampleTime(int i) { return SampleTimes + 8 * i; }
}  // namespace LogRecordLayout

// Whether a stored time can be a sample time: finite, in the years 1900 to
// 2200. (0.0, "never set", is outside.)
bool IsPlausibleLogTime(TDateTime value);

// Exactly kLogRecordSize bytes, numbers little-endian, whatever the host.
QByteArray SerializeLogBlock(const TLogBlock& block);
// Reads kLogRecordSize bytes from `bytes`.
TLogBlock DeserializeLogBlock(const char* bytes);

// One little-endian IEEE 754 double at `bytes`.
inline double ReadLittleEndianDouble(const char* bytes)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
    return std::bit_cast<double>(bits);
}

inline void WriteLittleEndianDouble(double value, char* bytes)
{
    auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<char>(bits & 0xFF);
        bits >>= 8;
    }
}
