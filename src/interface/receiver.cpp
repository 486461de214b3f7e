// The receiver: readings from the serial line, the extremes, and the
// watchdog that reopens a silent port.
#include "Unit1.h"

#include "Errors.h"
#include "Formats.h"
#include "TextCodec.h"

#include <algorithm>

namespace {
constexpr double kWatchdogDays = 30.0 / 86400.0;
constexpr int kMaxKept = 200;  // characters of a line that RxBuffer holds besides the terminator
// A 9600-baud line brings at most about 580 bytes in a tick. A flooded line
// (a pseudo-terminal has no baud rate) is read ten times as fast as that and
// no faster, so a tick stays short and the sampler keeps its minute.
constexpr int kMaxBytesPerTick = 6000;
}  // namespace

void TForm1::Timer1Timer()
{
    const int waiting = PortIsOpen() ? std::min(port_->BytesWaiting(), kMaxBytesPerTick) : 0;
    const TDateTime now = clock_.Now();
    if (LastRxTime + kWatchdogDays < now) {
        if (EventLogLineCount() > 50)
            ClearEventLog();
        AppendEventLine("Restarted: " + LongTimeText(now));
        ResetRxBuffer();
        if (PortIsOpen()) {
            port_->PurgeOutput();
            port_->PurgeInput();
        }
        OpenSerialPort(false);
        return;
    }
    if (waiting == 0) {
        if (RestartNoticeToggle)
            AppendEventLine("Interface re-starting in: " +
                            LongTimeText(LastRxTime + kWatchdogDays - now));
        RestartNoticeToggle = !RestartNoticeToggle;
        return;
    }
    for (int i = 0; i < waiting && PortIsOpen(); ++i) {
        char byte = 0;
        port_->ReadByte(byte);
        if (byte == ' ' || byte == '\r')
            continue;
        if (discardingOverlongLine_) {
            if (byte == LineTerminator) {
                // The device is talking, so the watchdog is content; nothing
                // of the line is used.
                discardingOverlongLine_ = false;
                LastRxTime = clock_.Now();
            }
            continue;
        }
        if (RxLength >= kMaxKept && byte != LineTerminator) {
            // Its terminator is a sign of life that no complete line follows,
            // so the log is kept short here, or countdowns pile up between
            // overlong lines without end.
            if (EventLogLineCount() > 100)
                ClearEventLog();
            AppendEventLine(QString("Line longer than %1 characters dropped").arg(kMaxKept));
            RxBuffer.fill(0);
            RxLength = 0;
            discardingOverlongLine_ = true;
            continue;
        }
        RxBuffer[RxLength++] = byte;
        if (byte == LineTerminator)
            HandleCompleteLine();
    }
}

void TForm1::HandleCompleteLine()
{
    RxBuffer[RxLength - 1] = 0;
    // The line ends at the first 0 character, as a C string does.
    const QString line = DecodeWindows1252(RxBuffer.data(), static_cast<qsizetype>(qstrlen(RxBuffer.data())));
    if (EventLogLineCount() > 100)
        ClearEventLog();
    AppendEventLine(line);
    const qsizetype p = line.indexOf('S') + 1;  // 1-based, 0 when there is none
    StringGrid1->SetCells(1, 1, p >= 3 ? line.mid(1, p - 2) : QString());
    StringGrid1->SetCells(1, 2, line.mid(p));
    StringGrid1->SetCells(2, 1, LongTimeText(clock_.Now()));
    StringGrid1->SetCells(2, 2, LongTimeText(clock_.Now()));
    try {
        const double t = StrToFloatReading(StringGrid1->Cells(1, 1));
        SetLabelCaption(Label7, FormatFloat00(t) + "°C");
        if (t > MaxTemp) {
            MaxTemp = t;
            SetLabelCaption(Label3, FormatFloat00(MaxTemp) + "°C at : " +
                                        FormatDateTime("hh:nn:ss", clock_.Now()));
            MaxTempTime = clock_.Now();
        }
        if (t < MinTemp) {
            MinTemp = t;
            MinTempTime = clock_.Now();
            SetLabelCaption(Label5, FormatFloat00(MinTemp) + "°C at : " +
                                        FormatDateTime("hh:nn:ss", clock_.Now()));
        }
        const double s = StrToFloatReading(StringGrid1->Cells(1, 2));
        SetLabelCaption(Label9, FormatFloat00(s) + "°C");
    } catch (const EConvertError&) {
        // A text that is not a number leaves the labels and extremes as they were.
    }
    ResetRxBuffer();
    LastRxTime = clock_.Now();
}
