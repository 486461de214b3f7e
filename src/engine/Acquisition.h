#pragma once
// The acquisition engine: one serial port's readings from bytes to the log
// file, without any window. It holds the link, the line being received, the
// watchdog, the latest reading and the extremes, the minute sampler and the
// logging session; its three steps are what the front end's port command and
// two timers run, and it tells the front end what happened through an
// AcquisitionView.
#include "AcquisitionView.h"
#include "AlarmNotifier.h"
#include "Alarms.h"
#include "Clock.h"
#include "ClockSync.h"
#include "ClockWatch.h"
#include "EngineSnapshot.h"
#include "EventJournal.h"
#include "JournalWords.h"
#include "LineAssembler.h"
#include "LogSession.h"
#include "MinuteSampler.h"
#include "Reading.h"
#include "SealKey.h"
#include "SerialPort.h"
#include "Watchdog.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Acquisition {
public:
    // How often the front end runs the receiver and the sampler.
    static constexpr int kReceiverIntervalMs = 600;
    static constexpr int kSamplerIntervalMs = 200;

    Acquisition(const Clock& clock, SerialPortFactory openPort);

    // Where events are journaled; none by default. The journal's owner hears
    // of its failures (EventJournal::OnFailure).
    void SetJournal(EventJournal* journal)
    {
        journal_ = journal;
        notifier_.SetJournal(journal);
    }
    // Where events go, when anywhere: a front end journals its own changes
    // of settings there.
    EventJournal* JournalFile() const { return journal_; }
    // Who is told of alarm changes beyond the front end: mail, a command.
    AlarmNotifier& Notifier() { return notifier_; }
    const AlarmNotifier& Notifier() const { return notifier_; }
    // Where the sampler asks, once a minute, whether the system's clock is
    // synchronized; without one it is not asked.
    void SetClockSync(std::unique_ptr<ClockSyncSource> source) { clockSync_ = std::move(source); }
    // As the system last said; true until it says otherwise.
    bool ClockSynchronized() const { return clockWatch_.IsSynchronized(); }

    struct Opening {
        bool Opened = false;
        QString Reason;  // why not, in words a user can act on
    };
    // Who asked for an opening: a user, who is told of a failure and asks
    // again, or the watchdog, which tries again every 30 seconds until the
    // device answers, without asking anyone.
    enum class OpenedBy { User, Watchdog };
    // Closes the port held from before and opens the one named. On success
    // the connection's state is reset (extremes, the sampler's minute, the
    // watchdog) and an " Interface started: " line is logged; on failure a
    // " Port open failed: " line with the reason.
    Opening OpenPort(const QString& name, AcquisitionView& view, OpenedBy by = OpenedBy::User);

    // One receiver tick. True when the watchdog wants the port reopened: the
    // restart line is logged and the line and the port's queues are emptied,
    // and the caller then opens the port again.
    bool ReceiverTick(AcquisitionView& view);

    // One sampler tick: the countdown, the alarms, the minute's sample, and
    // while a session is on, the logged minute (whose failures are raised).
    void SamplerTick(AcquisitionView& view);

    // For a front end that sleeps between the ticks it need not run (the
    // recorder): `arrived` is called from the event loop when bytes arrive
    // on a port this engine opens.
    void WhenBytesArrive(std::function<void()> arrived) { bytesArrived_ = std::move(arrived); }
    // The steady time from which a receiver tick can act with no new bytes
    // arriving: now while bytes are left over from the last tick, else when
    // the watchdog's restart falls due. Ticks before it only flip the idle
    // toggle and say countdowns to a view that shows line traffic.
    qint64 ReceiverDueMs() const;
    // The last receiver tick left bytes waiting for the next.
    bool BytesLeftOver() const { return bytesLeft_; }
    // Whether the port holds bytes for the receiver now; takes none.
    bool BytesWaiting() { return PortIsOpen() && port_->BytesWaiting() > 0; }
    // The steady time from which a sampler tick can act: the first tick
    // after an opening, the next minute, or an alarm falling due. Ticks
    // before it only show the countdown. The wall clock may be set, or run a
    // little faster than the steady one: the minute is looked for slightly
    // early, and at least every few seconds.
    qint64 SamplerDueMs() const;
    static constexpr qint64 kMinuteSlackMs = 50;
    static constexpr qint64 kWallClockLookMs = 5000;

    // A complete line, as the receiver takes it from the port.
    void ReceiveLine(const QString& line, AcquisitionView& view);

    // Logging sessions, journaled. A new log empties the file; one that goes
    // on keeps every earlier record and appends a fresh one, after mending
    // what a crash or a full disk left (journaled as log-repaired).
    enum class LogFileStart { New, GoOn };
    // Seals the logged minutes with the key kept in `path` (made there when
    // missing; LogSeal.h), from the next session on; an empty path seals
    // nothing. A key that cannot be read or made is journaled once, and the
    // logging goes on unsealed.
    void SetSealKeyFile(const QString& path);
    // The incubator's name in the seal's checkpoints (the host name unless set).
    void SetSealIncubator(const QString& name) { state_.Session.SetSealIncubator(name); }
    // Hears each checkpoint of the seal, and each failure to seal, as one
    // line, for a log outside the
    // program's own files (the recorder's standard error, the system's
    // journal): rewriting a log and its seal then also means rewriting that.
    void WhenSealed(std::function<void(const QString&)> sealed) { sealed_ = std::move(sealed); }
    void StartLogging(const QString& path, LogFileStart start = LogFileStart::New);
    void StopLogging();

    void AcknowledgeAlarms(AcquisitionView& view, const Acknowledger& by);
    void AcknowledgeAlarm(AcquisitionView& view, AlarmKind kind, const Acknowledger& by);
    void SetAlarmSettings(const AlarmSettings& settings) { state_.Alarms.SetSettings(settings); }

    using Counters = EngineCounters;
    enum class PortState { None, Open, Invalid };

    // The engine's working state, changed only by its steps.
    struct State {
        PortState PortHandle = PortState::None;
        LineAssembler Lines;
        Watchdog Link;
        // The latest line's texts, which the sampler samples.
        ReadingTexts Latest;
        Extremes Highs;
        MinuteSampler Sampler;
        LogSession Session;
        AlarmMonitor Alarms;
        Counters Counts;
        // Wall time of the last reading whose temperature read; 0 before any.
        TDateTime LastReadingTime = 0;
        // The last temperature and setpoint that read.
        std::optional<double> LastTemperature, LastSetpoint;
    };

    // What the front ends read. A status (the metrics, status.json, the
    // control socket, the window's) is read from the snapshot only.
    EngineSnapshot Snapshot() const;
    const PortState& Port() const { return state_.PortHandle; }
    bool PortIsOpen() const { return state_.PortHandle == PortState::Open && port_; }
    const LineAssembler& Lines() const { return state_.Lines; }
    const Watchdog& Link() const { return state_.Link; }
    const ReadingTexts& Latest() const { return state_.Latest; }
    const Extremes& Highs() const { return state_.Highs; }
    const MinuteSampler& Sampler() const { return state_.Sampler; }
    const LogSession& Session() const { return state_.Session; }
    const AlarmMonitor& Alarms() const { return state_.Alarms; }
    const Counters& Counts() const { return state_.Counts; }
    TDateTime LastReadingTime() const { return state_.LastReadingTime; }
    const std::optional<double>& LastTemperature() const { return state_.LastTemperature; }
    const std::optional<double>& LastSetpoint() const { return state_.LastSetpoint; }

private:
    // Tests set a state the steps would take long to reach through it
    // (tests/support/EngineTestAccess.h); nothing else writes the state.
    friend struct EngineTestAccess;

    void Journal(const QString& word, const QString& text);

    State state_;
    const Clock& clock_;
    SerialPortFactory openPort_;
    std::unique_ptr<SerialPort> port_;
    std::function<void()> bytesArrived_;
    std::function<void(const QString&)> sealed_;
    QString sealKeyPath_;
    std::optional<SealKeyPair> sealKey_;
    bool sealKeyTried_ = false;
    // The last seal failure journaled: a disk that stays full is said once.
    QString sealFailure_;
    void SealFailed(const QString& why);
    // The last receiver tick left bytes waiting (it reads a bounded amount).
    bool bytesLeft_ = false;
    EventJournal* journal_ = nullptr;
    AlarmNotifier notifier_;
    // The link's story for the journal: the watchdog found it silent and no
    // line has come since; the openings have been failing.
    bool linkLost_ = false;
    bool openingsFailing_ = false;
    std::vector<AlarmMonitor::Event> alarmEvents_;  // raised by the monitor, not yet told
    void TellAlarmEvents(AcquisitionView& view);
    // A sampler step's look at the clock: jumps journaled at once, the
    // system asked when the minute has been sampled, the clock alarm told.
    void WatchClock(TDateTime now, qint64 steady, bool minuteSampled, AcquisitionView& view);
    ClockWatch clockWatch_;
    std::unique_ptr<ClockSyncSource> clockSync_;
};
