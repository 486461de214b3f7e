#include "Recorder.h"

#include "Errors.h"
#include "SessionLog.h"

Recorder::Recorder(const Clock& clock, SerialPortFactory ports, RecorderSettings settings, Say say)
    : settings_(std::move(settings)), say_(std::move(say)), journal_(settings_.Events),
      engine_(clock, std::move(ports))
{
    engine_.SetJournal(&journal_);
    engine_.SetAlarmSettings(settings_.Alarms);
    receiver_.setInterval(Acquisition::kReceiverIntervalMs);
    sampler_.setInterval(Acquisition::kSamplerIntervalMs);
    connect(&receiver_, &QTimer::timeout, this, [this] { ReceiverTimer(); });
    connect(&sampler_, &QTimer::timeout, this, [this] { SamplerTimer(); });
}

void Recorder::Start()
{
    engine_.StartLogging(settings_.Log, Acquisition::LogFileStart::GoOn);
    say_(QString("Logging %1 into %2, record %3").arg(settings_.Name, settings_.Log).arg(engine_.Session.LogRecordIndex));
    OpenPort();
    receiver_.start();
    sampler_.start();
}

void Recorder::Stop()
{
    receiver_.stop();
    sampler_.stop();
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
    if (engine_.ReceiverTick(*this))
        OpenPort();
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
    } catch (const EInOutError& e) {
        // The minute is lost; the next one is tried, and a pending rotation
        // with it.
        say_("Logged minute not written: " + MessageNamingFile(e));
    } catch (const HarvixError& e) {
        say_("Logged minute not written: " + e.Message());
    }
}

void Recorder::AlarmChanged(const AlarmMonitor::Event& event)
{
    const char* what = event.change == Alarm::Change::Raised         ? "Alarm raised: "
                       : event.change == Alarm::Change::Acknowledged ? "Alarm acknowledged: "
                                                                     : "Alarm cleared: ";
    say_(what + event.text);
}
