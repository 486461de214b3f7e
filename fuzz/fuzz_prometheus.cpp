// The lab's reader of a Prometheus server's answers: bodies from the
// network, up to megabytes, naming any number of incubators.
//
// Input: the end of the sparklines' window in Unix seconds (six bytes from
// the end; the lab's clock gives it), then the body, read both as the tiles' answer and as the
// minutes' answer. Beyond not crashing:
// - an answer that reads names at most the bound of incubators, each by its
//   own non-empty label, with finite values only;
// - every incubator's minutes are exactly the window's, oldest first;
// - a refused answer says why.
#include "FuzzCheck.h"
#include "PrometheusAnswer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

bool Finite(const std::optional<double>& v) { return !v || std::isfinite(*v); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto end = in.ConsumeIntegralInRange<qint64>(0, qint64{1} << 40);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray body(rest.data(), static_cast<qsizetype>(rest.size()));

    QString error;
    const auto tiles = ReadTilesAnswer(body, error);
    FUZZ_CHECK(tiles.has_value() == error.isEmpty(), error);
    if (tiles) {
        FUZZ_CHECK(tiles->size() <= kMaxPrometheusIncubators, QString::number(tiles->size()));
        for (auto it = tiles->cbegin(); it != tiles->cend(); ++it) {
            FUZZ_CHECK(!it.key().isEmpty() && it->values.name == it.key(), it.key());
            FUZZ_CHECK(it->values.state != TileState::NoAnswer, it.key());
            FUZZ_CHECK(Finite(it->values.temperature) && Finite(it->values.setpoint), it.key());
            FUZZ_CHECK(it->values.minutes.empty(), it.key());
        }
    }

    error.clear();
    const auto minutes = ReadMinutesAnswer(body, end, error);
    FUZZ_CHECK(minutes.has_value() == error.isEmpty(), error);
    if (minutes) {
        FUZZ_CHECK(minutes->size() <= kMaxPrometheusIncubators, QString::number(minutes->size()));
        for (auto it = minutes->cbegin(); it != minutes->cend(); ++it) {
            FUZZ_CHECK(!it.key().isEmpty() && it->size() == size_t(kTileMinutes), it.key());
            for (const std::optional<double>& m : *it)
                FUZZ_CHECK(Finite(m), it.key());
        }
    }
    return 0;
}
