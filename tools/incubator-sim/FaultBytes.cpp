/*
 * Builds the malformed bytes the simulator sends as faults: a garbage burst whose piece order and
 * filler bytes come from a counter-based generator seeded per call, an overlong line of digits,
 * and hex text of the bytes sent.
 */
#include "FaultBytes.h"

#include "TemperatureModel.h"

#include <array>
#include <string_view>

namespace {

class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    // Each call passes the current counter to mixBits and then advances it, so a seed fixes the
    // whole sequence.
    std::uint64_t next() { return mixBits(state_++); }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

// Any byte but LF (which would end the line early) and CR (so the one CR in
// the burst stays a lone one, never part of a CR LF).
char fillerByte(SplitMix& rng)
{
    for (;;) {
        auto byte = static_cast<unsigned char>(rng.next() & 0xFF);
        if (byte != '\n' && byte != '\r')
            return static_cast<char>(byte);
    }
}

}  // namespace

std::string garbageBurst(std::uint64_t seed)
{
    using namespace std::string_view_literals;
    std::array<std::string_view, 8> pieces = {
        "\0"sv, "\xFF"sv, "\r"sv, "s"sv, "T3a.7bS37.O0"sv, "Tx.yzS--"sv, "37.1s37.0"sv, "T..S.."sv,
    };
    SplitMix rng(seed ^ 0x6A09E667F3BCC909ull);
    // A Fisher–Yates shuffle, so each seed gives one fixed order of the eight pieces, each then
    // preceded by one to three filler bytes.
    for (std::size_t i = pieces.size() - 1; i > 0; --i)
        std::swap(pieces[i], pieces[rng.below(i + 1)]);

    std::string burst;
    for (auto piece : pieces) {
        std::size_t fill = 1 + rng.below(3);
        for (std::size_t i = 0; i < fill; ++i)
            burst += fillerByte(rng);
        burst += piece;
    }
    // This last filler byte keeps a CR piece shuffled to the end from meeting the LF as CR LF.
    burst += fillerByte(rng);
    burst += '\n';
    return burst;
}

std::string overlongLine(std::size_t length)
{
    std::string line;
    line.reserve(length + 2);
    if (length > 0)
        line += 'T';
    // For example, length 5 gives "T0123" then CR LF, and length 0 gives just CR LF.
    while (line.size() < length)
        line += static_cast<char>('0' + (line.size() - 1) % 10);
    line += "\r\n";
    return line;
}

std::string hexBytes(const std::string& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}
