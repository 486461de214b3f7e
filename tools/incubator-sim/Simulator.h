#pragma once
#include "PseudoTerminal.h"
#include "SendRecord.h"
#include "SimOptions.h"
#include "TemperatureModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The controller's main loop: sends the readings on schedule, plays the
// faults at their times, and keeps the link pointing at the live device.
class Simulator {
public:
    explicit Simulator(SimOptions options);
    ~Simulator();

    // Runs until --count lines are sent or a stop signal arrives. Throws
    // LinkRefused or std::system_error when the device cannot be set up.
    void run();

private:
    enum class FaultKind { Silence, Garbage, Overlong, Hangup };
    struct ScheduledFault {
        double at;
        FaultKind kind;
        double duration;
        std::size_t length;
        std::uint64_t ordinal;
    };

    void connect();
    void disconnect();
    void applyFault(const ScheduledFault& fault);
    void sendReading();
    bool silentAt(double seconds) const;
    void send(const std::string& bytes, const std::string& recordText, const std::string& dropText);
    void finishPending();
    void lingerForReader();
    void waitUntil(double seconds);
    double elapsed() const;

    SimOptions options_;
    TemperatureModel model_;
    SendRecord record_;
    std::vector<ScheduledFault> faults_;
    std::size_t nextFault_ = 0;

    std::unique_ptr<PseudoTerminal> pty_;  // empty while hung up
    double hungUpUntil_ = 0;
    std::string pending_;        // the tail of a line the pty had no room for
    bool writeStalled_ = false;  // the last try at the tail moved nothing

    double start_ = 0;
    std::uint64_t lineIndex_ = 0;  // number of the next reading slot
    std::uint64_t sent_ = 0;
};
