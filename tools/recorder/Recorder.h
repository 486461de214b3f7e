#pragma once
// The recorder's front end: the acquisition engine on one port, run by two
// timers as the window runs it, with every opening the watchdog's (a port
// that cannot be opened is tried again every 30 seconds, asking nobody).
// What the engine tells goes to standard error as plain lines; the display
// calls are not needed here.
#include "Acquisition.h"
#include "AcquisitionView.h"
#include "EventJournal.h"
#include "RecorderSettings.h"

#include <QObject>
#include <QTimer>

#include <functional>

class Recorder final : public QObject, public AcquisitionView {
public:
    // Where messages go, one line each.
    using Say = std::function<void(const QString&)>;

    Recorder(const Clock& clock, SerialPortFactory ports, RecorderSettings settings, Say say);

    // Goes on with the log (an existing one gets a fresh record behind its
    // records; ENotALog and EInOutError are raised, the file left as it is),
    // opens the port and starts the timers.
    void Start();
    // Ends the logging session and stops the timers. What was being written
    // has been written: the timers' steps run whole on the event loop.
    void Stop();
    void AcknowledgeAlarms() { engine_.AcknowledgeAlarms(*this); }

    // What the timers run.
    void ReceiverTimer();
    void SamplerTimer();

    // Called when the log was replaced or removed by another program: the
    // session is over and nothing more can be logged.
    std::function<void()> OnLoggingLost;

    const Acquisition& Engine() const { return engine_; }

    // AcquisitionView
    void AppendEventLine(const QString& line) override { say_(line); }
    bool ShowsLineTraffic() const override { return settings_.Verbose; }
    void LoggingStopped(const QString& why) override { say_(why); }
    void AlarmChanged(const AlarmMonitor::Event& event) override;
    void JournalFailed(const QString& message) override { say_("Event journal not written: " + message); }

private:
    void OpenPort();

    RecorderSettings settings_;
    Say say_;
    EventJournal journal_;
    Acquisition engine_;
    QTimer receiver_, sampler_;
};
