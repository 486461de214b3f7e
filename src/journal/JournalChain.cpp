/*
 * Computes and recognises the event journal's chain fields with libsodium's SHA-256. NextField
 * hashes a previous field followed by a line's body. Split finds a trailing field by its TAB
 * position and its form, and FieldAfter tells a writer what to continue from.
 */
#include "JournalChain.h"

#include <sodium.h>

#include <stdexcept>

namespace JournalChain {

namespace {

void EnsureSodium()
{
    // sodium_init runs once, at the first hash; if it failed, every later call throws instead of
    // hashing.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

unsigned CodeOf(char c) { return static_cast<unsigned char>(c); }
unsigned CodeOf(QChar c) { return c.unicode(); }

template <typename Chars>
bool HasFieldForm(const Chars& text)
{
    if (text.size() != kFieldChars)
        return false;
    for (const auto c : text) {
        const unsigned u = CodeOf(c);
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

}  // namespace

QByteArray NextField(QByteArrayView previous, QByteArrayView body)
{
    EnsureSodium();
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(previous.data()),
                              static_cast<unsigned long long>(previous.size()));
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(body.data()),
                              static_cast<unsigned long long>(body.size()));
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    // The hash input is the previous field's bytes followed directly by the body, with no
    // separator. Of the 32-byte digest only kFieldChars / 2 = 8 bytes are kept, and each is
    // written as two lower-case hex digits.
    return QByteArray(reinterpret_cast<const char*>(digest), kFieldChars / 2).toHex();
}

bool IsField(QByteArrayView text) { return HasFieldForm(text); }

bool IsField(QStringView text) { return HasFieldForm(text); }

SplitLine Split(QByteArrayView line)
{
    // The field is a fourth part: an event's text alone, however it reads,
    // is never taken for one.
    const qsizetype first = line.indexOf('\t');
    const qsizetype second = first < 0 ? -1 : line.indexOf('\t', first + 1);
    const qsizetype last = line.lastIndexOf('\t');
    // At least three TABs are needed. In "t\tword\t0123456789abcdef" the last TAB is the second
    // one, so that text stays in the body and the field is empty.
    if (second >= 0 && last > second && IsField(line.sliced(last + 1)))
        return {line.first(last), line.sliced(last + 1)};
    return {line, {}};
}

QByteArray FieldAfter(QByteArrayView lastLine)
{
    const QByteArrayView field = Split(lastLine).field;
    return field.isEmpty() ? kStart : field.toByteArray();
}

}  // namespace JournalChain
