// A log's sidecar: read at every start of a session on the log, and what it
// holds may be written into the log. Its checksum stops almost every random
// input, so each input is also tried with its checksum made good.
//
// Input: the sidecar's bytes. Beyond not crashing:
// - a sidecar that decodes is one whole sidecar, and encoded again gives
//   back its bytes exactly;
// - a record as it was to be is never taken for one cut short, and one as it
//   was before (when that differs) always is.
#include "FuzzCheck.h"
#include "RecordSidecar.h"

#include <QCryptographicHash>

#include <cstdint>

namespace {

constexpr qint64 kChecksumAt = kSidecarSize - 32;

void Check(const QByteArray& bytes)
{
    const std::optional<RecordRewrite> rewrite = DecodeSidecar(bytes);
    if (!rewrite)
        return;
    FUZZ_CHECK(bytes.size() == kSidecarSize, QString::number(bytes.size()));
    FUZZ_CHECK(rewrite->index >= 0 && rewrite->before.size() == kLogRecordSize &&
                   rewrite->after.size() == kLogRecordSize,
               QString::number(rewrite->index));
    FUZZ_CHECK(EncodeSidecar(*rewrite) == bytes, "a sidecar encoded again differs");
    FUZZ_CHECK(!RewriteLeftUnfinished(*rewrite, rewrite->after.constData()), "the record as it was to be");
    if (rewrite->before != rewrite->after)
        FUZZ_CHECK(RewriteLeftUnfinished(*rewrite, rewrite->before.constData()), "the record as it was");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Check(bytes);
    if (bytes.size() >= kChecksumAt) {
        QByteArray good = bytes.first(kChecksumAt);
        good += QCryptographicHash::hash(good, QCryptographicHash::Sha256);
        Check(good);
    }
    return 0;
}
