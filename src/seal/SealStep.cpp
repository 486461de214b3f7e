/*
 * Computes one SHA-256 chain step incrementally. The constructor feeds the domain text, the
 * previous hash and the line's meta. AddRecord and AddMinute then append record bytes in the
 * caller's order, and Final yields the hash.
 */
#include "SealStep.h"

#include "LogBlock.h"
#include "Sodium.h"

namespace {
const char kDomain[] = "harvix seal 2\n";

void Update(crypto_hash_sha256_state& state, const char* bytes, qint64 size)
{
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(bytes),
                              static_cast<unsigned long long>(size));
}
}  // namespace

SealStep::SealStep(const SealHash& previous, QByteArrayView meta)
{
    EnsureSodium();
    crypto_hash_sha256_init(&state_);
    // Subtracting one from sizeof leaves out the terminating NUL, so the hashed domain text ends
    // with its line feed.
    Update(state_, kDomain, sizeof kDomain - 1);
    crypto_hash_sha256_update(&state_, previous.data(), previous.size());
    Update(state_, meta.data(), meta.size());
}

void SealStep::AddRecord(const char* record) { Update(state_, record, kLogRecordSize); }

void SealStep::AddMinute(const char* record, int slot)
{
    namespace L = LogRecordLayout;
    Update(state_, record + L::SampleTime(slot), 8);
    Update(state_, record + L::TemperatureSlot(slot), L::TextSlotSize);
    Update(state_, record + L::SetpointSlot(slot), L::TextSlotSize);
}

SealHash SealStep::Final()
{
    SealHash hash{};
    crypto_hash_sha256_final(&state_, hash.data());
    return hash;
}
