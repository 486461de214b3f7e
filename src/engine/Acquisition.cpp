#include "Acquisition.h"

#include "Errors.h"
#include "Formats.h"
#include "IsoTime.h"
#include "JournalSeal.h"
#include "PeriodText.h"
#include "SealKey.h"

#include <QSysInfo>

#include <algorithm>

namespace {

// A 9600-baud line brings at most about 580 bytes in a tick. A flooded line
// (a pseudo-terminal has no baud rate) is read ten times as fast as that and
// no faster, so a tick stays short and the sampler keeps its minute.
constexpr int kMaxBytesPerTick = 6000;

// The event log is cleared above these counts: before a received line or a
// dropped line's notice, and before a restart line.
constexpr int kLineLogLimit = 100;
constexpr int kRestartLogLimit = 50;

void AppendWithin(AcquisitionView& view, int limit, const QString& line)
{
    if (view.EventLogLineCount() > limit)
        view.ClearEventLog();
    view.AppendEventLine(line);
}

}  // namespace

Acquisition::Acquisition(const Clock& clock, SerialPortFactory openPort)
    : clock_(clock), openPort_(std::move(openPort)), notifier_(clock)
{
    // The window's seal names the computer, as its metrics do; a recorder
    // names its incubator.
    state_.Session.SetSealIncubator(QSysInfo::machineHostName());
    state_.Alarms.SetSink([this](const AlarmMonitor::Event& e) { alarmEvents_.push_back(e); });
    state_.Session.Sealed = [this](const SealCheckpoint& c) {
        sealFailure_.clear();
        const QString text = SealWitnessText(state_.Session.LogFileName, c);
        Journal(JournalWord::Sealed, text);
        // The key that sealed the minutes also signs the journal's chain, so
        // that whoever may write the journal cannot rewrite it unseen.
        if (journal_ && sealKey_)
            journal_->WriteFollowing(clock_.Now(), JournalWord::SealedJournal,
                                     [this](QByteArrayView previous) { return JournalSealText(previous, *sealKey_); });
        if (sealed_)
            sealed_("Sealed " + text);
    };
    state_.Session.SealFailed = [this](const QString& why) { SealFailed(why); };
    state_.Session.MinutesLost = [this](int count, TDateTime from, TDateTime to) {
        Journal(JournalWord::Error,
                QString("%1: %2 minutes from %3 to %4 could not be written before the window let go of them, and "
                        "are not in the log")
                    .arg(state_.Session.LogFileName)
                    .arg(count)
                    .arg(IsoLocalTime(InstantOfLocalTime(from)), IsoLocalTime(InstantOfLocalTime(to))));
    };
}

void Acquisition::SetSealKeyFile(const QString& path)
{
    sealKeyPath_ = path;
    sealKey_.reset();
    sealKeyTried_ = false;
    state_.Session.SetSealKey(nullptr);
}

void Acquisition::SealFailed(const QString& why)
{
    if (why == sealFailure_)
        return;
    sealFailure_ = why;
    Journal(JournalWord::SealFailed, why);
    if (sealed_)
        sealed_("Seal failed: " + why);
}

void Acquisition::Journal(const QString& word, const QString& text)
{
    // The journal tells its owner of a failure; the engine goes on.
    if (journal_)
        journal_->Write(clock_.Now(), word, text);
}

void Acquisition::TellAlarmEvents(AcquisitionView& view)
{
    // Taken first: telling may run a nested event loop that comes back here.
    const std::vector<AlarmMonitor::Event> events = std::exchange(alarmEvents_, {});
    for (const AlarmMonitor::Event& e : events) {
        const QString& word = e.change == Alarm::Change::Raised         ? JournalWord::AlarmRaised
                              : e.change == Alarm::Change::Acknowledged ? JournalWord::AlarmAcknowledged
                                                                        : JournalWord::AlarmCleared;
        Journal(word, e.text);
        notifier_.Changed(e, state_.LastTemperature, state_.LastSetpoint);
        view.AlarmChanged(e);
    }
}

Acquisition::Opening Acquisition::OpenPort(const QString& name, AcquisitionView& view, OpenedBy by)
{
    // No reading is missed before anyone has asked for the link: the
    // communication alarm counts from the first opening, not from the
    // program's start (a window whose port is opened after the alarm's time
    // would otherwise alarm at once, while readings arrive).
    state_.Alarms.StartWatching(clock_.SteadyMs());
    state_.Lines.Reset();
    if (state_.PortHandle != PortState::None) {
        if (port_)
            port_->Close();
        port_.reset();
        view.ShowPortStatus(name, " Port CLOSED");
    }
    // With no name there is no device to try: "/dev/" itself would only
    // answer that it is a directory.
    port_ = name.isEmpty() ? nullptr : openPort_();
    if (port_ && bytesArrived_)
        port_->WhenBytesArrive(bytesArrived_);
    const bool opened = port_ && port_->Open(DevicePathForPort(name));
    state_.PortHandle = opened ? PortState::Open : PortState::Invalid;
    view.ShowPortStatus(name, " OPEN");
    if (!opened) {
        const QString reason = name.isEmpty() ? QString("No serial port has been chosen.")
                               : port_        ? port_->LastError()
                                              : QString();
        port_.reset();
        // The warning alone does not tell the user what to fix; the system's
        // reason goes to the event log.
        view.AppendEventLine(QString("%1 Port open failed: %2").arg(name, reason));
        // A device that stays away is journaled once, not every 30 seconds.
        if (!openingsFailing_ || by == OpenedBy::User)
            Journal(JournalWord::PortFailed, QString("%1: %2").arg(name, reason));
        openingsFailing_ = true;
        if (by == OpenedBy::Watchdog)
            state_.Link.RetryLater(clock_.SteadyMs());
        return {false, reason};
    }
    openingsFailing_ = false;
    view.ShowPortStatus(name, " Port OPEN");
    state_.Lines.LineTerminator = '\n';
    state_.Sampler.LastMinute = MinuteSampler::kNoMinuteYet;
    state_.Highs.Reset();
    state_.Link.SignOfLife(clock_.Now(), clock_.SteadyMs());
    view.AppendEventLine(name + " Interface started: " + LongTimeText(clock_.Now()));
    Journal(JournalWord::PortOpened, name);
    return {true, {}};
}

bool Acquisition::ReceiverTick(AcquisitionView& view)
{
    const int available = PortIsOpen() ? port_->BytesWaiting() : 0;
    const int waiting = std::min(available, kMaxBytesPerTick);
    bytesLeft_ = available > waiting;
    const TDateTime now = clock_.Now();
    const qint64 steady = clock_.SteadyMs();
    if (state_.Link.RestartDue(steady)) {
        AppendWithin(view, kRestartLogLimit, "Restarted: " + LongTimeText(now));
        if (!linkLost_ && !openingsFailing_)
            Journal(JournalWord::LinkLost, "no complete line for 30 seconds; reopening the port");
        linkLost_ = true;
        state_.Lines.Reset();
        if (PortIsOpen()) {
            port_->PurgeOutput();
            port_->PurgeInput();
        }
        return true;
    }
    if (waiting == 0) {
        const auto left = state_.Link.IdleTick(steady);
        if (left && view.ShowsLineTraffic())
            view.AppendEventLine("Interface re-starting in: " + LongTimeText(*left));
        return false;
    }
    for (int i = 0; i < waiting && PortIsOpen(); ++i) {
        char byte = 0;
        port_->ReadByte(byte);
        switch (state_.Lines.Feed(byte)) {
        case LineAssembler::Fed::Nothing:
            break;
        case LineAssembler::Fed::LineComplete:
            ReceiveLine(state_.Lines.Line(), view);
            break;
        case LineAssembler::Fed::OverlongDropped:
            ++state_.Counts.LinesRejectedTotal;
            // Its terminator is a sign of life that no complete line
            // follows, so the log is kept short here, or countdowns pile up
            // between overlong lines without end.
            AppendWithin(view, kLineLogLimit,
                         QString("Line longer than %1 characters dropped").arg(LineAssembler::kMaxKept));
            break;
        case LineAssembler::Fed::OverlongEnded:
            // The device is talking, so the watchdog is content; nothing of
            // the line is used.
            state_.Link.SignOfLife(clock_.Now(), clock_.SteadyMs());
            break;
        }
    }
    return false;
}

void Acquisition::ReceiveLine(const QString& line, AcquisitionView& view)
{
    if (view.ShowsLineTraffic())
        AppendWithin(view, kLineLogLimit, line);
    state_.Latest = SplitReading(line);
    view.ShowReadingTexts(state_.Latest.Temperature, state_.Latest.Setpoint);
    const QString temperatureRow = LongTimeText(clock_.Now());
    view.ShowArrivalTimes(temperatureRow, LongTimeText(clock_.Now()));
    std::optional<double> temperature, setpoint;
    try {
        temperature = StrToFloatReading(state_.Latest.Temperature);
        view.ShowTemperature(FormatFloat00(*temperature) + "°C");
        const TDateTime now = clock_.Now();
        const Extremes::Change change = state_.Highs.Update(*temperature, now);
        if (change.Highest)
            view.ShowHighest(ExtremeText(state_.Highs.MaxTemp, now));
        if (change.Lowest)
            view.ShowLowest(ExtremeText(state_.Highs.MinTemp, now));
        setpoint = StrToFloatReading(state_.Latest.Setpoint);
        view.ShowSetpoint(FormatFloat00(*setpoint) + "°C");
    } catch (const EConvertError&) {
        // A text that is not a number leaves the labels and extremes as they were.
    }
    state_.Link.LineArrived(clock_.Now(), clock_.SteadyMs());
    if (linkLost_) {
        linkLost_ = false;
        Journal(JournalWord::LinkBack, "lines arriving again");
    }
    if (!temperature) {
        ++state_.Counts.LinesRejectedTotal;
        return;
    }
    ++state_.Counts.ReadingsTotal;
    state_.LastReadingTime = clock_.Now();
    state_.LastTemperature = temperature;
    if (setpoint)
        state_.LastSetpoint = setpoint;
    state_.Alarms.Reading(*temperature, setpoint, clock_.SteadyMs(), clock_.Now());
    TellAlarmEvents(view);
}

qint64 Acquisition::ReceiverDueMs() const
{
    return bytesLeft_ ? clock_.SteadyMs() : state_.Link.RestartDueAtMs();
}

qint64 Acquisition::SamplerDueMs() const
{
    const qint64 steady = clock_.SteadyMs();
    if (state_.Sampler.LastMinute == MinuteSampler::kNoMinuteYet)
        return steady;
    const DateTimeParts now = DecodeDateTime(clock_.Now());
    if (now.minute != state_.Sampler.LastMinute)
        return steady;
    const qint64 toNextMinute = 60000 - (now.second * 1000 + now.msec);
    qint64 due = steady + std::min(toNextMinute - kMinuteSlackMs, kWallClockLookMs);
    if (const auto alarm = state_.Alarms.NextDueMs())
        due = std::min(due, *alarm);
    if (const auto notice = notifier_.NextDueMs())
        due = std::min(due, std::max(*notice, steady));
    return due;
}

void Acquisition::SamplerTick(AcquisitionView& view)
{
    const TDateTime now = clock_.Now();
    const qint64 steady = clock_.SteadyMs();
    view.ShowCountdown(CountdownText(now));
    state_.Alarms.Check(steady, now);
    TellAlarmEvents(view);
    notifier_.Tick(state_.LastTemperature, state_.LastSetpoint);
    const bool sampled =
        state_.Sampler.Tick(now, state_.Latest.Temperature, state_.Latest.Setpoint, state_.Link.LineSilent(steady));
    WatchClock(now, steady, sampled, view);
    if (!sampled)
        return;
    try {
        view.ShowLastSample(FormatDateTime("hh:nn", state_.Sampler.WindowTimes.back()));
        view.SampleTaken();
    } catch (...) {
        // A failed minute keeps its sample; the rest of its showing is skipped.
    }
    if (!state_.Session.LoggingOn)
        return;
    try {
        state_.Session.LogMinute(state_.Sampler, state_.Highs, now, [&view] { view.BeforeRotation(); });
        ++state_.Counts.LogWritesTotal;
    } catch (const ELogReplaced& e) {
        ++state_.Counts.LogWriteErrorsTotal;
        Journal(JournalWord::LoggingStopped, e.Message());
        view.LoggingStopped(e.Message());
        throw;
    } catch (...) {
        ++state_.Counts.LogWriteErrorsTotal;
        throw;
    }
}

void Acquisition::WatchClock(TDateTime now, qint64 steady, bool minuteSampled, AcquisitionView& view)
{
    QString fault;
    if (const auto jump = clockWatch_.Look(now, steady)) {
        const QString fromTo = QString("from %1 to %2").arg(IsoLocalTime(jump->from), IsoLocalTime(jump->to));
        Journal(JournalWord::ClockJump, fromTo);
        fault = "the clock jumped " + fromTo;
    }
    if (minuteSampled && clockSync_) {
        switch (clockWatch_.Synchronized(clockSync_->Synchronized())) {
        case ClockWatch::SyncChange::Lost:
            Journal(JournalWord::ClockUnsynchronized, "the system says its clock is not synchronized");
            view.ClockSyncChanged(false);
            break;
        case ClockWatch::SyncChange::Back:
            Journal(JournalWord::ClockSynchronized, "the system says its clock is synchronized");
            view.ClockSyncChanged(true);
            break;
        case ClockWatch::SyncChange::None:
            break;
        }
    }
    if (fault.isEmpty() && !clockWatch_.IsSynchronized() && state_.Alarms.Settings().clockSyncAlarm)
        fault = "the system says its clock is not synchronized";
    state_.Alarms.ClockState(fault, steady, now);
    TellAlarmEvents(view);
}

void Acquisition::StartLogging(const QString& path, LogFileStart start)
{
    if (!sealKeyPath_.isEmpty() && !sealKeyTried_) {
        sealKeyTried_ = true;
        QString error;
        bool made = false;
        sealKey_ = LoadOrCreateSealKey(sealKeyPath_, error, &made);
        if (!sealKey_)
            SealFailed(QString("no seal key: %1; logging goes on unsealed").arg(error));
        else if (made)
            Journal(JournalWord::SealKeyMade, QString("key %1 (public key %2) in %3")
                                                  .arg(PublicKeyId(sealKey_->publicKey),
                                                       PublicKeyText(sealKey_->publicKey), sealKeyPath_));
        state_.Session.SetSealKey(sealKey_ ? &*sealKey_ : nullptr);
    }
    if (start == LogFileStart::New)
        state_.Session.Create(path, clock_.Now());
    else
        state_.Session.Continue(path, clock_.Now());
    for (const QString& repair : state_.Session.Repairs())
        Journal(JournalWord::LogRepaired, repair);
    // A log that had no record before is a new one, whichever way it began.
    const int first = state_.Session.LogRecordIndex;
    Journal(first == 0 ? JournalWord::LogCreated : JournalWord::LogOpened,
            QString("%1, first record %2").arg(path, QString::number(first)));
    Journal(JournalWord::LoggingStarted, path);
}

void Acquisition::StopLogging()
{
    const bool wasOn = state_.Session.LoggingOn;
    state_.Session.Stop();
    if (wasOn)
        Journal(JournalWord::LoggingStopped, state_.Session.LogFileName);
}

void Acquisition::AcknowledgeAlarms(AcquisitionView& view, const Acknowledger& by)
{
    state_.Alarms.AcknowledgeAll(clock_.Now(), by);
    TellAlarmEvents(view);
}

void Acquisition::AcknowledgeAlarm(AcquisitionView& view, AlarmKind kind, const Acknowledger& by)
{
    state_.Alarms.Acknowledge(kind, clock_.Now(), by);
    TellAlarmEvents(view);
}
