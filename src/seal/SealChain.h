#pragma once
// The hash chain over a log's minutes, in the order they were logged:
//   h(0) = 32 zero bytes
//   h(n) = SHA-256(h(n-1) || minute n)
// where a minute is written as its ISO 8601 local time with the UTC offset
// (25 bytes) followed by the temperature and the setpoint slot exactly as
// stored: the length byte, then that many characters. The length bytes keep
// the two texts apart whatever they hold.
//
// The writer and the checker both take the offset from the stored wall-clock
// times in logged order (LocalTimeMapper), so that both passes through an
// autumn's repeated hour are told apart the same way on both sides.
#include "LocalTimeMapper.h"
#include "LogBlock.h"

#include <QByteArray>
#include <QTimeZone>

#include <array>

using SealHash = std::array<unsigned char, 32>;

class SealChain {
public:
    explicit SealChain(const QTimeZone& zone);

    // Goes on from a checkpoint: `count` minutes hashed to `hash`, the last
    // one at `last`.
    void Resume(qint64 count, const SealHash& hash, const Instant& last);

    // Adds one minute: its stored time and its two slots. Returns the
    // minute's instant.
    Instant Add(TDateTime storedTime, const TextSlot& temperature, const TextSlot& setpoint);
    // The same over a record's bytes, slot `slot`.
    Instant AddFromRecord(const char* record, int slot);

    qint64 Count() const { return count_; }
    const SealHash& Hash() const { return hash_; }
    // The last minute's instant; meaningless before the first.
    const Instant& Last() const { return last_; }

private:
    Instant Add(TDateTime storedTime, const unsigned char* temperatureSlot, const unsigned char* setpointSlot);

    LocalTimeMapper mapper_;
    qint64 count_ = 0;
    SealHash hash_{};
    Instant last_{};
    bool hasLast_ = false;
    QByteArray timeText_;
};

QString SealHashText(const SealHash& hash);
// Nothing for anything but 64 hexadecimal digits.
std::optional<SealHash> ParseSealHash(QStringView text);
