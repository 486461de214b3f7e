// The bytes of a request on the metrics port, looked at as they arrive and
// before Qt's server buffers them.
//
// Input: the limit on a request (two bytes from the end), where the bytes
// are cut into what arrived first and what came after (two more), then the
// bytes. Beyond not crashing:
// - a whole request lies within what arrived and within the limit, and ends
//   behind its head's empty line;
// - a verdict other than "more bytes are needed" stays the same whatever
//   arrives after it: the server acts on it at once;
// - nothing within the limit is refused for its size.
#include "FuzzCheck.h"
#include "RequestHead.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

namespace {

QString Describe(const RequestHead& h)
{
    return QString("verdict %1, %2 bytes").arg(int(h.verdict)).arg(h.requestBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Verdict = RequestHead::Verdict;
    FuzzedDataProvider in(data, size);
    const auto maxBytes = static_cast<qsizetype>(in.ConsumeIntegralInRange<int>(1, 4096));
    const auto cut = in.ConsumeIntegral<std::uint16_t>();
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    const QByteArrayView all(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const QByteArrayView first = all.first(std::min<qsizetype>(cut, all.size()));

    const RequestHead whole = ReadRequestHead(all, maxBytes);
    if (whole.verdict == Verdict::Complete) {
        FUZZ_CHECK(whole.requestBytes > 0 && whole.requestBytes <= all.size() && whole.requestBytes <= maxBytes,
                   Describe(whole));
        const QByteArrayView request = all.first(whole.requestBytes);
        FUZZ_CHECK(request.contains("\n\n") || request.contains("\n\r\n"), Describe(whole));
    } else {
        FUZZ_CHECK(whole.requestBytes == 0, Describe(whole));
    }
    if (whole.verdict == Verdict::HeadTooLarge)
        FUZZ_CHECK(all.size() >= maxBytes, Describe(whole));

    const RequestHead early = ReadRequestHead(first, maxBytes);
    if (early.verdict != Verdict::Incomplete)
        FUZZ_CHECK(early.verdict == whole.verdict && early.requestBytes == whole.requestBytes,
                   QString("after %1 bytes %2, after %3 bytes %4")
                       .arg(first.size())
                       .arg(Describe(early))
                       .arg(all.size())
                       .arg(Describe(whole)));
    return 0;
}
