/*
 * Computes the minute hash chain. Each Add resolves the stored wall-clock time to an instant
 * through LocalTimeMapper, using the previous instant as context, writes that instant as ISO local
 * time, and hashes it after the previous hash and before the two length-prefixed text slots.
 * Resume restores the count, the hash and the last instant from a checkpoint before further Adds.
 * SealHashText and ParseSealHash convert a hash to and from 64 lower-case hex digits.
 */
#include "SealChain.h"

#include "IsoTime.h"
#include "Sodium.h"

#include <sodium.h>

#include <cmath>

namespace {
// A slot's length byte above 10 is hashed as it lies, but only its own
// characters follow it.
int SlotLength(const unsigned char* slot) { return std::min<int>(slot[0], kTextSlotChars); }

// A stored time that is no time at all (a damaged record) still has to hash
// to something fixed: it counts as the epoch.
qint64 LocalMsOf(TDateTime value)
{
    return IsPlausibleLogTime(value) ? LocalMsFromLogTime(value) : 0;
}
}  // namespace

SealChain::SealChain(const QTimeZone& zone) : mapper_(zone)
{
    EnsureSodium();
    timeText_.reserve(32);
}

void SealChain::Resume(qint64 count, const SealHash& hash, const Instant& last)
{
    count_ = count;
    hash_ = hash;
    last_ = last;
    // With a count of 0 there is no previous minute, so the next Add resolves its time without
    // context, whatever `last` holds.
    hasLast_ = count > 0;
}

Instant SealChain::Add(TDateTime storedTime, const TextSlot& temperature, const TextSlot& setpoint)
{
    return Add(storedTime, temperature.Raw.data(), setpoint.Raw.data());
}

Instant SealChain::AddFromRecord(const char* record, int slot)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    return Add(ReadLittleEndianDouble(record + LogRecordLayout::SampleTime(slot)),
               bytes + LogRecordLayout::TemperatureSlot(slot), bytes + LogRecordLayout::SetpointSlot(slot));
}

Instant SealChain::Add(TDateTime storedTime, const unsigned char* temperatureSlot, const unsigned char* setpointSlot)
{
    // The previous instant is what lets the mapper tell the two passes of a repeated hour apart,
    // going by logged order.
    const Instant instant = mapper_.Resolve(LocalMsOf(storedTime), hasLast_ ? &last_ : nullptr);
    QByteArray& time = timeText_;
    time.truncate(0);  // keeps its capacity: no allocation per minute
    AppendIsoLocalTime(instant, time);

    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    crypto_hash_sha256_update(&state, hash_.data(), hash_.size());
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(time.constData()), time.size());
    // Example: a length byte of 5 hashes 6 bytes. A length byte above kTextSlotChars is hashed as
    // it is, but only kTextSlotChars characters follow it.
    crypto_hash_sha256_update(&state, temperatureSlot, 1 + SlotLength(temperatureSlot));
    crypto_hash_sha256_update(&state, setpointSlot, 1 + SlotLength(setpointSlot));
    crypto_hash_sha256_final(&state, hash_.data());
    ++count_;
    last_ = instant;
    hasLast_ = true;
    return instant;
}

QString SealHashText(const SealHash& hash)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(hash.data()), hash.size()).toHex());
}

std::optional<SealHash> ParseSealHash(QStringView text)
{
    // Upper-case digits are refused so that each hash has exactly one text form. After these
    // checks, fromHex yields exactly 32 bytes to copy.
    if (text.size() != 64)
        return std::nullopt;
    for (QChar c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    SealHash hash{};
    std::copy(bytes.begin(), bytes.end(), hash.begin());
    return hash;
}
