#pragma once
#include <cstdint>
#include <optional>

// A believable incubator curve: an optional warm-up from a start temperature,
// a slow drift around the setpoint and a little noise. Deterministic: the same
// seed, time and line number always give the same temperature.
class TemperatureModel {
public:
    TemperatureModel(double setpoint, std::optional<double> startTemp, std::uint64_t seed);

    // Temperature of the reading due `seconds` after start, the line numbered `lineIndex`.
    double temperatureAt(double seconds, std::uint64_t lineIndex) const;

    // How far drift and noise can take the curve from its warm-up base.
    static constexpr double kMaxDeviation = 0.33;
    static constexpr double kWarmUpTimeConstant = 120.0;  // seconds

private:
    double setpoint_;
    std::optional<double> startTemp_;
    std::uint64_t seed_;
    double slowPhase_;
    double fastPhase_;
};

// Mixing function of the splitmix64 generator: a good 64-bit hash.
std::uint64_t mixBits(std::uint64_t x);
// Uniform in [0, 1) from a seed and an index.
double unitNoise(std::uint64_t seed, std::uint64_t index);
