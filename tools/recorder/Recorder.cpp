#include "Recorder.h"

#include "Errors.h"
#include "NotifyOutputs.h"
#include "SessionLog.h"

#include <limits>

Recorder::Recorder(const Clock& clock, SerialPortFactory ports, RecorderSettings settings, Say say)
    : settings_(std::move(settings)), say_(std::move(say)), journal_(settings_.Events), clock_(clock),
      engine_(clock, std::move(ports)),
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
    engine_.WhenSealed(say_);
}

void Recorder::Start()
{
    engine_.StartLogging(settings_.Log, Acquisition::LogFileStart::GoOn);
    for (const QString& repair : engine_.Session().Repairs())
        say_("Log repaired: " + repair);
    say_(QString("Logging %1 into %2, record %3").arg(settings_.Name, settings_.Log).arg(engine_.Session().LogRecordIndex));
    receiver_.Start();
    sampler_.Start();
    OpenPort();
    WakeReceiverAt(engine_.ReceiverDueMs());
    WakeSamplerWhenDue();
}

void Recorder::Stop()
{
    receiverDueMs_ = samplerDueMs_ = std::numeric_limits<qint64>::max();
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
    bytesArrived_ = false;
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
    if (bytesArrived_)
        return;
    bytesArrived_ = true;
    WakeReceiverAt(0);
}

void Recorder::WakeReceiverAt(qint64 dueMs)
{
    receiverDueMs_ = dueMs;
    receiver_.WakeAt(dueMs);
}

void Recorder::WakeSamplerWhenDue()
{
    samplerDueMs_ = engine_.SamplerDueMs();
    sampler_.WakeAt(samplerDueMs_);
}

void Recorder::AcknowledgeAlarms(const Acknowledger& by)
{
    engine_.AcknowledgeAlarms(*this, by);
    WakeSamplerWhenDue();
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
