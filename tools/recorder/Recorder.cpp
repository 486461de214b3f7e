#include "Recorder.h"

#include "Errors.h"
#include "NotifyOutputs.h"
#include "SessionLog.h"

#include <QMetaObject>

#include <limits>

Recorder::Recorder(const Clock& clock, SerialPortFactory ports, RecorderSettings settings, Say say)
    : settings_(std::move(settings)), say_(std::move(say)), journal_(settings_.Events), clock_(clock),
      engineClock_(clock), engine_(engineClock_, std::move(ports)),
      receiver_(clock, Acquisition::kReceiverIntervalMs, [this] { ReceiverTimer(); }),
      sampler_(clock, Acquisition::kSamplerIntervalMs, [this] { SamplerTimer(); })
{
    journal_.OnFailure([this](const QString& message) { say_("Event journal not written: " + message); });
    engine_.SetJournal(&journal_);
    engine_.Notifier().SetIncubator(settings_.Name, QString("harvix-ctl ack %1 --reason TEXT").arg(settings_.Name));
    InstallNotifyOutputs(engine_.Notifier(), settings_.Notify);
    engine_.SetAlarmSettings(settings_.Alarms);
    engine_.WhenBytesArrive([this] { BytesArrived(); });
    engine_.SetSealKeyFile(settings_.SealKey);
    engine_.SetSealIncubator(settings_.Name);
    engine_.WhenSealed(say_);
}

void Recorder::Start()
{
    engine_.StartLogging(settings_.Log, Acquisition::LogFileStart::GoOn);
    for (const QString& repair : engine_.Session().Repairs())
        say_("Log repaired: " + repair);
    // One multi-argument arg(): a "%1" in the name or the path is text, not
    // a place for the record's number.
    say_(QString("Logging %1 into %2, record %3")
             .arg(settings_.Name, settings_.Log, QString::number(engine_.Session().LogRecordIndex)));
    // One origin: every receiver beat is a sampler beat too, as in the
    // window, so that a step run ahead of its beat finds both in step.
    const qint64 origin = clock_.SteadyMs();
    receiver_.StartAt(origin);
    sampler_.StartAt(origin);
    OpenPort();
    WakeReceiverAt(engine_.ReceiverDueMs());
    WakeSamplerWhenDue();
}

void Recorder::Stop()
{
    samplerDueMs_ = std::numeric_limits<qint64>::max();
    receiver_.Stop();
    sampler_.Stop();
    engine_.StopLogging();
}

void Recorder::OpenPort()
{
    // The engine says what happened in the event log; a failure is tried
    // again when the watchdog asks.
    engine_.OpenPort(settings_.Port, *this, Acquisition::OpenedBy::Watchdog);
}

void Recorder::ReceiverTimer()
{
    // Bytes that arrive during the tick are read by it, or counted as left
    // over by the engine.
    if (engine_.ReceiverTick(*this))
        OpenPort();
    WakeReceiverAt(settings_.Verbose ? 0 : engine_.ReceiverDueMs());
    // A reading may start an alarm's delay; an opening starts the minute
    // anew. Nothing here makes the sampler due later than it was.
    const qint64 samplerDue = engine_.SamplerDueMs();
    if (samplerDue < samplerDueMs_) {
        samplerDueMs_ = samplerDue;
        sampler_.WakeAt(samplerDue);
    }
}

void Recorder::BytesArrived()
{
    // Posted: taking the bytes may reopen the port, whose own signal calls
    // here. Whatever arrives before it runs is taken with it.
    if (takeQueued_)
        return;
    takeQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            takeQueued_ = false;
            TakeArrivedBytes();
        },
        Qt::QueuedConnection);
}

void Recorder::TakeArrivedBytes()
{
    ++arrivalsTaken_;
    // A notice can outlive its bytes: the step before it may have read them.
    if (!receiver_.Running() || !engine_.BytesWaiting())
        return;
    // The window reads these bytes at its next receiver beat, stamps them
    // with that beat's time, and its sampler steps at and after that beat
    // see them. Waking at that beat would cost a second wake-up per
    // reading; instead the step of that beat runs now, at that beat's time
    // (the engine's clock reads it), wherever nothing can come between now
    // and the beat: no sampler step is set before it (the minute, an
    // alarm's delay, a notice; one set at the beat itself runs after, as in
    // the window), no receiver step is overdue, and no byte was left over
    // for that beat to read. Bytes that arrive before the beat after all
    // are taken by the same beat's step, as the window takes them all at
    // once. What is logged, said and journaled, and when the watchdog
    // fires, stay the window's: the byte identity test runs this beside the
    // window. Otherwise the receiver wakes at the beat, as before.
    const qint64 beat = receiver_.NextBeatMs();
    const bool ahead = !engine_.BytesLeftOver() && receiver_.ScheduledMs() > clock_.SteadyMs() &&
                       sampler_.ScheduledMs() >= beat;
    if (!ahead) {
        if (receiver_.ScheduledMs() > beat)
            WakeReceiverAt(beat);
        return;
    }
    engineClock_.RunAt(beat, [this, beat] {
        receiver_.RunAhead(beat);
        // The sampler's look at the wall clock (at least every few seconds,
        // Acquisition::SamplerDueMs) rides along where it cannot act, so
        // that it needs no wake-up of its own while readings come. The
        // window's sampler runs at every beat; it acts only when due.
        if (sampler_.Running() && engine_.SamplerDueMs() > beat)
            SamplerTimer();
    });
}

void Recorder::RunDueBeats()
{
    receiver_.RunIfDue();
    sampler_.RunIfDue();
}

void Recorder::WakeReceiverAt(qint64 dueMs)
{
    receiver_.WakeAt(dueMs);
}

void Recorder::WakeSamplerWhenDue()
{
    samplerDueMs_ = engine_.SamplerDueMs();
    sampler_.WakeAt(samplerDueMs_);
}

void Recorder::AcknowledgeAlarms(const Acknowledger& by) { Acknowledge(std::nullopt, by); }

void Recorder::SetMailLinks(MailOutput::LinkMaker links)
{
    InstallNotifyOutputs(engine_.Notifier(), settings_.Notify, std::move(links));
}

void Recorder::AcknowledgeAlarm(AlarmKind kind, const Acknowledger& by) { Acknowledge(kind, by); }

void Recorder::Acknowledge(std::optional<AlarmKind> kind, const Acknowledger& by)
{
    const auto acknowledge = [&] {
        if (kind)
            engine_.AcknowledgeAlarm(*this, *kind, by);
        else
            engine_.AcknowledgeAlarms(*this, by);
        WakeSamplerWhenDue();
    };
    // A reading taken ahead of its beat has happened, as far as the engine
    // knows: an acknowledgement that comes before that beat is taken at it,
    // so that the engine's time never goes back.
    const qint64 aheadMs = receiver_.LastBeatMs();
    if (aheadMs > clock_.SteadyMs())
        engineClock_.RunAt(aheadMs, acknowledge);
    else
        acknowledge();
}

void Recorder::SamplerTimer()
{
    try {
        engine_.SamplerTick(*this);
    } catch (const ELogReplaced&) {
        // Told through LoggingStopped already.
        Stop();
        if (OnLoggingLost)
            OnLoggingLost();
        return;
    } catch (const EInOutError& e) {
        // The minute is lost; the next one is tried, and a pending rotation
        // with it.
        LogWriteFailed("Logged minute not written: " + MessageNamingFile(e));
    } catch (const HarvixError& e) {
        LogWriteFailed("Logged minute not written: " + e.Message());
    }
    WakeSamplerWhenDue();
}

void Recorder::LogWriteFailed(const QString& message)
{
    say_(message);
    // Journaled every time, as the window journals every error it shows:
    // the journal tells when the log had holes. (A journal that fails says
    // so itself, once.)
    journal_.Write(clock_.Now(), JournalWord::Error, message);
}

void Recorder::AlarmChanged(const AlarmMonitor::Event& event)
{
    const char* what = event.change == Alarm::Change::Raised         ? "Alarm raised: "
                       : event.change == Alarm::Change::Acknowledged ? "Alarm acknowledged: "
                                                                     : "Alarm cleared: ";
    say_(what + event.text);
}
