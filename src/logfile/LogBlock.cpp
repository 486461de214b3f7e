/*
 * Converts a TLogBlock to and from its fixed 3648-byte file record, and reads and writes the
 * length-prefixed Windows-1252 text slots. SerializeLogBlock and DeserializeLogBlock walk the same
 * LogRecordLayout offsets, first the 120 slot triples and then the six trailing doubles, so any
 * change to one must be made to the other.
 */
#include "LogBlock.h"

#include "TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The range is half-open: any time in 2200 is accepted, while the first instant of 2201 is
// refused.
const TDateTime kEarliestLogTime = EncodeDateTime(1900, 1, 1);
const TDateTime kLatestLogTime = EncodeDateTime(2201, 1, 1);

}  // namespace

bool IsPlausibleLogTime(TDateTime value)
{
    return std::isfinite(value) && value >= kEarliestLogTime && value < kLatestLogTime;
}

// Raw[0] is unsigned, so the result is always in 0..10.
int TextSlot::Length() const { return std::min<int>(Raw[0], kTextSlotChars); }

QString TextSlot::Text() const
{
    // The characters start one byte past the length byte.
    return DecodeWindows1252(reinterpret_cast<const char*>(Raw.data()) + 1, Length());
}

void TextSlot::SetText(const QString& text)
{
    const QByteArray bytes = EncodeWindows1252(text.left(kTextSlotChars));
    // Only the first n character bytes are overwritten, so older bytes behind the new length stay
    // in the slot.
    const auto n = static_cast<int>(std::min<qsizetype>(bytes.size(), kTextSlotChars));
    std::memcpy(Raw.data() + 1, bytes.constData(), static_cast<size_t>(n));
    Raw[0] = static_cast<unsigned char>(n);
}

void TextSlot::SetLength(int n) { Raw[0] = static_cast<unsigned char>(std::clamp(n, 0, kTextSlotChars)); }

QByteArray SerializeLogBlock(const TLogBlock& block)
{
    namespace L = LogRecordLayout;
    // The zero fill is overwritten everywhere: 120 slots of 11 bytes end at 1320 and at 2640, 120
    // times of 8 bytes end at 3600, and the six doubles fill up to 3648. For example, slot 5 puts
    // its temperature at 55, its setpoint at 1375 and its time at 2680.
    QByteArray out(kLogRecordSize, '\0');
    char* p = out.data();
    for (int i = 0; i < kBlockSlots; ++i) {
        std::memcpy(p + L::TemperatureSlot(i), block.Temperatures[i].Raw.data(), L::TextSlotSize);
        std::memcpy(p + L::SetpointSlot(i), block.Setpoints[i].Raw.data(), L::TextSlotSize);
        WriteLittleEndianDouble(block.SampleTimes[i], p + L::SampleTime(i));
    }
    WriteLittleEndianDouble(block.MaxTemp, p + L::MaxTemp);
    WriteLittleEndianDouble(block.MaxTempTime, p + L::MaxTempTime);
    WriteLittleEndianDouble(block.MinTemp, p + L::MinTemp);
    WriteLittleEndianDouble(block.MinTempTime, p + L::MinTempTime);
    WriteLittleEndianDouble(block.BlockStart, p + L::BlockStart);
    WriteLittleEndianDouble(block.BlockEnd, p + L::BlockEnd);
    return out;
}

// The caller must supply kLogRecordSize readable bytes. Nothing is validated here; an oversized
// length byte is capped only when the slot is read.
TLogBlock DeserializeLogBlock(const char* p)
{
    namespace L = LogRecordLayout;
    TLogBlock block;
    for (int i = 0; i < kBlockSlots; ++i) {
        std::memcpy(block.Temperatures[i].Raw.data(), p + L::TemperatureSlot(i), L::TextSlotSize);
        std::memcpy(block.Setpoints[i].Raw.data(), p + L::SetpointSlot(i), L::TextSlotSize);
        block.SampleTimes[i] = ReadLittleEndianDouble(p + L::SampleTime(i));
    }
    block.MaxTemp = ReadLittleEndianDouble(p + L::MaxTemp);
    block.MaxTempTime = ReadLittleEndianDouble(p + L::MaxTempTime);
    block.MinTemp = ReadLittleEndianDouble(p + L::MinTemp);
    block.MinTempTime = ReadLittleEndianDouble(p + L::MinTempTime);
    block.BlockStart = ReadLittleEndianDouble(p + L::BlockStart);
    block.BlockEnd = ReadLittleEndianDouble(p + L::BlockEnd);
    return block;
}
