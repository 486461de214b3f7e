#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Something that happens once at a given time after start, and may last.
struct TimedFault {
    double at = 0;        // seconds after start
    double duration = 0;  // seconds, for faults that last
};

struct OverlongFault {
    double at = 0;
    std::size_t length = 1000;  // characters before the CR LF
};

// A stretch during which the chamber drifts away from its curve.
struct DriftFault {
    double at = 0;
    double duration = 0;
    double degrees = 0;  // added to every reading of the stretch
};

struct SimOptions {
    std::string link;
    double interval = 2.0;
    double setpoint = 37.0;
    std::optional<double> startTemp;
    std::uint64_t seed = 1;
    std::optional<std::uint64_t> count;
    std::string recordPath;
    // Bytes the reader may leave unread before they are thrown away; 0 keeps them all.
    std::size_t backlog = 1024;
    std::vector<TimedFault> silences;
    std::vector<double> garbage;
    std::vector<OverlongFault> overlongs;
    std::vector<TimedFault> hangups;
    std::vector<DriftFault> drifts;
};

struct ParsedCommandLine {
    SimOptions options;
    bool showHelp = false;
    std::string error;  // empty when the command line was fine
};

ParsedCommandLine parseSimOptions(const std::vector<std::string>& args);
std::string simHelpText();
