#pragma once
// The acquisition engine: one serial port's readings from bytes to the log
// file, without any window. It holds the link, the line being received, the
// watchdog, the latest reading and the extremes, the minute sampler and the
// logging session; its three steps are what the front end's port command and
// two timers run, and it tells the front end what happened through an
// AcquisitionView.
#include "AcquisitionView.h"
#include "Clock.h"
#include "LineAssembler.h"
#include "LogSession.h"
#include "MinuteSampler.h"
#include "Reading.h"
#include "SerialPort.h"
#include "Watchdog.h"

#include <QString>

#include <memory>

class Acquisition {
public:
    // How often the front end runs the receiver and the sampler.
    static constexpr int kReceiverIntervalMs = 600;
    static constexpr int kSamplerIntervalMs = 200;

    Acquisition(const Clock& clock, SerialPortFactory openPort);

    struct Opening {
        bool Opened = false;
        QString Reason;  // why not, in words a user can act on
    };
    // Closes the port held from before and opens the one named. On success
    // the connection's state is reset (extremes, the sampler's minute, the
    // watchdog) and an " Interface started: " line is logged; on failure a
    // " Port open failed: " line with the reason.
    Opening OpenPort(const QString& name, AcquisitionView& view);

    // One receiver tick. True when the watchdog wants the port reopened: the
    // restart line is logged and the line and the port's queues are emptied,
    // and the caller then opens the port again.
    bool ReceiverTick(AcquisitionView& view);

    // One sampler tick: the countdown, the minute's sample, and while a
    // session is on, the logged minute (whose failures are raised).
    void SamplerTick(AcquisitionView& view);

    bool PortIsOpen() const { return PortHandle == PortState::Open && port_; }

    enum class PortState { None, Open, Invalid };
    PortState PortHandle = PortState::None;
    LineAssembler Lines;
    Watchdog Link;
    // The latest line's texts, which the sampler samples.
    ReadingTexts Latest;
    Extremes Highs;
    MinuteSampler Sampler;
    LogSession Session;

private:
    void HandleLine(const QString& line, AcquisitionView& view);

    const Clock& clock_;
    SerialPortFactory openPort_;
    std::unique_ptr<SerialPort> port_;
};
