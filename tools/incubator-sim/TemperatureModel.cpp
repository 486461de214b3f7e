/*
 * Builds a deterministic temperature from a seed: an exponential warm-up toward the setpoint, two
 * sine waves with seeded phases, and per-line noise drawn from the splitmix64 mix.
 */
#include "TemperatureModel.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kSlowAmplitude = 0.22;  // degrees
constexpr double kSlowPeriod = 900.0;    // seconds: a controller cycling slowly
constexpr double kFastAmplitude = 0.07;
constexpr double kFastPeriod = 137.0;
constexpr double kNoiseAmplitude = 0.03;
// The assert keeps the summed amplitudes within the bound the header publishes.
static_assert(kSlowAmplitude + kFastAmplitude + kNoiseAmplitude <= TemperatureModel::kMaxDeviation);

// Streams of the hash kept apart so that phases and line noise never coincide.
constexpr std::uint64_t kPhaseStream = 0xA5A5A5A5A5A5A5A5ull;
}  // namespace

std::uint64_t mixBits(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double unitNoise(std::uint64_t seed, std::uint64_t index)
{
    // The top 53 bits of the hash, times 2^-53, give a double evenly in [0, 1).
    return static_cast<double>(mixBits(mixBits(seed) ^ index) >> 11) * 0x1.0p-53;
}

TemperatureModel::TemperatureModel(double setpoint, std::optional<double> startTemp, std::uint64_t seed)
    : setpoint_(setpoint), startTemp_(startTemp), seed_(seed),
      slowPhase_(unitNoise(seed ^ kPhaseStream, 0)), fastPhase_(unitNoise(seed ^ kPhaseStream, 1))
{
}

double TemperatureModel::temperatureAt(double seconds, std::uint64_t lineIndex) const
{
    constexpr double tau = 2 * std::numbers::pi;
    double base = setpoint_;
    if (startTemp_)
        base += (*startTemp_ - setpoint_) * std::exp(-seconds / kWarmUpTimeConstant);
    double drift = kSlowAmplitude * std::sin(tau * (seconds / kSlowPeriod + slowPhase_)) +
                   kFastAmplitude * std::sin(tau * (seconds / kFastPeriod + fastPhase_));
    // Mapped to [-1, 1) and scaled, noise stays within ±0.03; the phases are fractions of a turn.
    double noise = (unitNoise(seed_, lineIndex) * 2 - 1) * kNoiseAmplitude;
    return base + drift + noise;
}
