#include "Acquisition.h"

#include "Errors.h"
#include "Formats.h"
#include "PeriodText.h"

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
    : clock_(clock), openPort_(std::move(openPort))
{
}

Acquisition::Opening Acquisition::OpenPort(const QString& name, AcquisitionView& view)
{
    Lines.Reset();
    if (PortHandle != PortState::None) {
        if (port_)
            port_->Close();
        port_.reset();
        view.ShowPortStatus(name, " Port CLOSED");
    }
    // With no name there is no device to try: "/dev/" itself would only
    // answer that it is a directory.
    port_ = name.isEmpty() ? nullptr : openPort_();
    const bool opened = port_ && port_->Open(DevicePathForPort(name));
    PortHandle = opened ? PortState::Open : PortState::Invalid;
    view.ShowPortStatus(name, " OPEN");
    if (!opened) {
        const QString reason = name.isEmpty() ? QString("No serial port has been chosen.")
                               : port_        ? port_->LastError()
                                              : QString();
        port_.reset();
        // The warning alone does not tell the user what to fix; the system's
        // reason goes to the event log.
        view.AppendEventLine(QString("%1 Port open failed: %2").arg(name, reason));
        return {false, reason};
    }
    view.ShowPortStatus(name, " Port OPEN");
    Lines.LineTerminator = '\n';
    Sampler.LastMinute = MinuteSampler::kNoMinuteYet;
    Highs.Reset();
    Link.SignOfLife(clock_.Now(), clock_.SteadyMs());
    view.AppendEventLine(name + " Interface started: " + LongTimeText(clock_.Now()));
    return {true, {}};
}

bool Acquisition::ReceiverTick(AcquisitionView& view)
{
    const int waiting = PortIsOpen() ? std::min(port_->BytesWaiting(), kMaxBytesPerTick) : 0;
    const TDateTime now = clock_.Now();
    const qint64 steady = clock_.SteadyMs();
    if (Link.RestartDue(steady)) {
        AppendWithin(view, kRestartLogLimit, "Restarted: " + LongTimeText(now));
        Lines.Reset();
        if (PortIsOpen()) {
            port_->PurgeOutput();
            port_->PurgeInput();
        }
        return true;
    }
    if (waiting == 0) {
        if (const auto left = Link.IdleTick(steady))
            view.AppendEventLine("Interface re-starting in: " + LongTimeText(*left));
        return false;
    }
    for (int i = 0; i < waiting && PortIsOpen(); ++i) {
        char byte = 0;
        port_->ReadByte(byte);
        switch (Lines.Feed(byte)) {
        case LineAssembler::Fed::Nothing:
            break;
        case LineAssembler::Fed::LineComplete:
            HandleLine(Lines.Line(), view);
            break;
        case LineAssembler::Fed::OverlongDropped:
            // Its terminator is a sign of life that no complete line
            // follows, so the log is kept short here, or countdowns pile up
            // between overlong lines without end.
            AppendWithin(view, kLineLogLimit,
                         QString("Line longer than %1 characters dropped").arg(LineAssembler::kMaxKept));
            break;
        case LineAssembler::Fed::OverlongEnded:
            // The device is talking, so the watchdog is content; nothing of
            // the line is used.
            Link.SignOfLife(clock_.Now(), clock_.SteadyMs());
            break;
        }
    }
    return false;
}

void Acquisition::HandleLine(const QString& line, AcquisitionView& view)
{
    AppendWithin(view, kLineLogLimit, line);
    Latest = SplitReading(line);
    view.ShowReadingTexts(Latest.Temperature, Latest.Setpoint);
    const QString temperatureRow = LongTimeText(clock_.Now());
    view.ShowArrivalTimes(temperatureRow, LongTimeText(clock_.Now()));
    try {
        const double t = StrToFloatReading(Latest.Temperature);
        view.ShowTemperature(FormatFloat00(t) + "°C");
        const TDateTime now = clock_.Now();
        const Extremes::Change change = Highs.Update(t, now);
        if (change.Highest)
            view.ShowHighest(ExtremeText(Highs.MaxTemp, now));
        if (change.Lowest)
            view.ShowLowest(ExtremeText(Highs.MinTemp, now));
        const double s = StrToFloatReading(Latest.Setpoint);
        view.ShowSetpoint(FormatFloat00(s) + "°C");
    } catch (const EConvertError&) {
        // A text that is not a number leaves the labels and extremes as they were.
    }
    Link.SignOfLife(clock_.Now(), clock_.SteadyMs());
}

void Acquisition::SamplerTick(AcquisitionView& view)
{
    const TDateTime now = clock_.Now();
    view.ShowCountdown(CountdownText(now));
    if (Sampler.Tick(now, Latest.Temperature, Latest.Setpoint)) {
        try {
            view.ShowLastSample(FormatDateTime("hh:nn", Sampler.WindowTimes.back()));
            view.SampleTaken();
        } catch (...) {
            // A failed minute keeps its sample; the rest of its showing is skipped.
        }
    } else {
        return;
    }
    if (!Session.LoggingOn)
        return;
    try {
        Session.LogMinute(Sampler, Highs, now, [&view] { view.BeforeRotation(); });
    } catch (const ELogReplaced& e) {
        view.LoggingStopped(e.Message());
        throw;
    }
}
