#pragma once
// The recorder's front end: the acquisition engine on one port, run on the
// window's two beats (600 and 200 ms), with every opening the watchdog's (a
// port that cannot be opened is tried again every 30 seconds, asking
// nobody). Unlike the window, it wakes only where a step can act: when
// bytes arrive, when the watchdog or an alarm falls due, at the minute. The
// steps it skips would only have shown countdowns. Bytes are taken as soon
// as they arrive, by the step of the beat that would take them, at that
// beat's time (StepClock): one wake-up per reading instead of two. What the
// engine tells goes to standard error as plain lines; the display calls are
// not needed here.
#include "Acquisition.h"
#include "AcquisitionView.h"
#include "BeatTimer.h"
#include "EventJournal.h"
#include "MailOutput.h"
#include "RecorderSettings.h"
#include "StepClock.h"

#include <QObject>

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
    void AcknowledgeAlarms(const Acknowledger& by);
    void AcknowledgeAlarm(AlarmKind kind, const Acknowledger& by);
    // Each alarm mail then carries its recipient's own acknowledgement link.
    void SetMailLinks(MailOutput::LinkMaker links);
    // One event into the recorder's journal, at the recorder's clock.
    void Journal(const QString& word, const QString& text) { journal_.Write(clock_.Now(), word, text); }
    TDateTime Now() const { return clock_.Now(); }

    // What the beats run.
    void ReceiverTimer();
    void SamplerTimer();
    // What the port's arrival of bytes runs; the bytes are taken once
    // control is back in the event loop (posted events).
    void BytesArrived();
    // What the event loop does at a moment: runs the beats whose time has
    // come, the receiver's first. Tests on a fake clock call it at every
    // beat of 200 ms.
    void RunDueBeats();
    // Times woken so far: by a beat, or by bytes arriving.
    qint64 WakeUps() const { return arrivalsTaken_ + receiver_.Runs() + sampler_.Runs(); }

    // Called when the log was replaced or removed by another program: the
    // session is over and nothing more can be logged.
    std::function<void()> OnLoggingLost;

    const Acquisition& Engine() const { return engine_; }
    // Asks the system once a minute whether its clock is kept synchronized
    // (ClockSync.h); without a source nobody asks.
    void WatchClockSync(std::unique_ptr<ClockSyncSource> source) { engine_.SetClockSync(std::move(source)); }

    // AcquisitionView
    void AppendEventLine(const QString& line) override { say_(line); }
    bool ShowsLineTraffic() const override { return settings_.Verbose; }
    void LoggingStopped(const QString& why) override { say_(why); }
    void AlarmChanged(const AlarmMonitor::Event& event) override;

private:
    void Acknowledge(std::optional<AlarmKind> kind, const Acknowledger& by);
    void OpenPort();
    void TakeArrivedBytes();
    void WakeReceiverAt(qint64 dueMs);
    void WakeSamplerWhenDue();
    // A logged minute that could not be written: said and journaled.
    void LogWriteFailed(const QString& message);

    RecorderSettings settings_;
    Say say_;
    EventJournal journal_;
    const Clock& clock_;
    StepClock engineClock_;
    Acquisition engine_;
    BeatTimer receiver_, sampler_;
    bool takeQueued_ = false;
    qint64 samplerDueMs_ = 0;
    qint64 arrivalsTaken_ = 0;
};
