// A line of a log's seal: the file lies beside the log, and whoever would
// forge a log can write anything into it.
//
// Input: the line, as UTF-8. Beyond not crashing:
// - a line of the seal's form is the one its writer makes of its fields:
//   written again from them, it is the same line to the last character, and
//   read back gives the same fields (one checkpoint has one spelling);
// - its signature is checked on exactly those fields: a line that is Good
//   against its key stays Good read again, and the writer's line signed
//   anew with the fuzzer's key is Good too.
#include "FuzzCheck.h"
#include "IsoTime.h"
#include "SealLine.h"

#include <sodium.h>

#include <cstdint>

namespace {

const SealKeyPair& FuzzKey()
{
    static const SealKeyPair key = [] {
        if (sodium_init() < 0)
            FuzzFailure("libsodium starts", "");
        SealKeyPair k{QByteArray(crypto_sign_PUBLICKEYBYTES, '\0'), QByteArray(crypto_sign_SECRETKEYBYTES, '\0')};
        const unsigned char seed[crypto_sign_SEEDBYTES] = {7};
        crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                                 reinterpret_cast<unsigned char*>(k.secretKey.data()), seed);
        return k;
    }();
    return key;
}

bool SameFields(const SealCheckpoint& a, const SealCheckpoint& b)
{
    return a.minutes == b.minutes && a.last.utcMs == b.last.utcMs && a.last.offsetSeconds == b.last.offsetSeconds &&
           a.record == b.record && a.logged == b.logged && a.firstRecord == b.firstRecord && a.zone == b.zone &&
           a.hash == b.hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ParsedSealLine form = ParseSealLine(line, SealSignature::Defer);
    const ParsedSealLine checked = ParseSealLine(line, SealSignature::Check);
    FUZZ_CHECK(SealSignatureHolds(line) == (checked.check == SealLineCheck::Good), line);
    if (form.check != SealLineCheck::Good) {
        FUZZ_CHECK(checked.check == SealLineCheck::Damaged, line);
        return 0;
    }
    FUZZ_CHECK(checked.check != SealLineCheck::Damaged, line);
    const SealCheckpoint& c = form.checkpoint;
    FUZZ_CHECK(c.publicKey.size() == crypto_sign_PUBLICKEYBYTES && c.signature.size() == crypto_sign_BYTES, line);
    FUZZ_CHECK(c.firstRecord <= c.record && c.logged >= 1 && c.minutes >= 1, line);

    // The same fields written with the line's own key: the body is the
    // writer's, so only the signature may differ, and it must read as the
    // same bytes in the one spelling base64 gives them.
    QString body = line;
    if (body.endsWith(u'\r'))
        body.chop(1);
    const qsizetype sigAt = body.lastIndexOf(u" sig=");
    const QString spelled = body.left(sigAt) + " sig=" + QString::fromLatin1(c.signature.toBase64());
    FUZZ_CHECK(spelled == body, line + " written again as " + spelled);

    // Signed anew with another key: a line of the form, Good, same fields.
    const QString resigned = SignedSealLine(c, FuzzKey());
    const ParsedSealLine again = ParseSealLine(resigned);
    FUZZ_CHECK(again.check == SealLineCheck::Good && SameFields(again.checkpoint, c), resigned);
    FUZZ_CHECK(again.checkpoint.publicKey == FuzzKey().publicKey, resigned);
    return 0;
}
