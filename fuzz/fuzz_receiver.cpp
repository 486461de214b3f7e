// Whatever arrives on the serial line, in whatever chunks, at whatever pace:
// the receiver and its watchdog, through the fake port, on one interface
// window kept for the whole run.
//
// Input: the bytes the device sends. A 0xFF byte starts a two-byte event:
//   FF FF      a data byte 0xFF
//   FF 00..EF  a tick of the receiver, 600 ms + n * 250 ms after the last one
//   FF F0      the next opening of the port fails (toggles)
//   FF F1      a tick of the minute sampler
//   FF F2      the region's decimal separator switches between '.' and ','
//   FF F3      the clock is set back an hour (the user corrects it)
//   FF F4      the user presses "Open Port" while the port is closed
//   FF F5 n    n times: the bytes since the last event again, and a tick
//   FF F6..FE  a tick 600 ms after the last one
// The input ends with one more tick, so a plain text is a chunk of one tick.
// The fake driver holds at most 2048 bytes, as the real queue does.
//
// Beyond not crashing or throwing: the receive buffer keeps to its 200
// characters; the event log stays bounded, and no line of it spreads over
// more than one of the memo's lines; the extremes are the reset pair or
// ordered.
#include "FuzzApplication.h"
#include "EngineTestAccess.h"
#include "FuzzCheck.h"
#include "InterfaceFixture.h"
#include "RegionalSettings.h"

#include <QApplication>

#include <cstdint>

namespace {

constexpr qsizetype kDriverQueue = 2048;
// A complete line clears the log from 101 lines on; between two lines the
// watchdog's countdown adds one line every other idle tick for 30 seconds,
// and a restart two more. Anything far above means the log grows unbounded.
constexpr int kEventLogBound = 150;

InterfaceFixture& TheFixture()
{
    static InterfaceFixture* fx = nullptr;
    if (!fx) {
        StartOffscreenApplication();
        fx = new InterfaceFixture;
    }
    return *fx;
}

class Session {
public:
    explicit Session(InterfaceFixture& fx) : fx_(fx), f_(*fx.Form)
    {
        SetRegional(RegionalSettings{});
        fx_.Line->Pending.clear();
        fx_.Line->OpenFails = false;
        fx_.Clock.Set(EncodeDateTime(2026, 12, 16, 23, 58, 0));
        // One window for the whole run: each input starts from the same state.
        Acquisition::State& state = EngineTestAccess::State(f_.Engine());
        state.Sampler.WindowTemps.fill(0);
        state.Sampler.WindowSetpoints.fill(0);
        state.Sampler.WindowTimes.fill(0);
        state.Sampler.GridPhase = 0;
        fx_.OpenPort();
        f_.ClearEventLog();
        state.Link.RestartNoticeToggle = false;
        fx_.Dialogs.Messages.clear();
    }

    void Send(const std::uint8_t* bytes, std::size_t n)
    {
        const qsizetype room = kDriverQueue - fx_.Line->Pending.size();
        fx_.Line->Send(QByteArray(reinterpret_cast<const char*>(bytes),
                                  std::min<qsizetype>(room, static_cast<qsizetype>(n))));
    }

    void Tick(int extraMs)
    {
        fx_.Clock.AdvanceMs(600 + extraMs);
        if (f_.Timer1->isActive())
            f_.Timer1Timer();
        Check();
    }

    void Sample()
    {
        if (f_.Timer2->isActive())
            f_.Timer2Timer();
        Check();
    }

    void ToggleOpenFailure() { fx_.Line->OpenFails = !fx_.Line->OpenFails; }

    void ToggleDecimalSeparator()
    {
        RegionalSettings rs = Regional();
        rs.DecimalSeparator = rs.DecimalSeparator == '.' ? ',' : '.';
        SetRegional(rs);
    }

    void SetClockBack() { fx_.Clock.AdvanceSeconds(-3600); }

    void UserOpensPort()
    {
        if (f_.Timer1->isActive())
            return;
        ++userOpens_;
        fx_.OpenPort();
        Check();
    }

private:
    void Check()
    {
        FUZZ_CHECK(f_.RxLength >= 0 && f_.RxLength <= 200, QString::number(f_.RxLength));
        const int lines = f_.EventLogLineCount();
        FUZZ_CHECK(lines <= kEventLogBound + 2 * userOpens_, QString("%1 lines").arg(lines));
        // No line of the log spreads over several of the memo's lines. (The
        // memo can show one fewer: an empty first line shares the block of
        // the empty document with the line after it.)
        FUZZ_CHECK(f_.Memo1->blockCount() <= std::max(1, lines),
                   QString("memo %1 blocks, counted %2").arg(f_.Memo1->blockCount()).arg(lines));
        const bool reset = f_.MaxTemp == -1000 && f_.MinTemp == 1000;
        FUZZ_CHECK(reset || f_.MaxTemp >= f_.MinTemp,
                   QString("max %1, min %2").arg(f_.MaxTemp).arg(f_.MinTemp));
    }

    InterfaceFixture& fx_;
    TForm1& f_;
    int userOpens_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Session s(TheFixture());
    std::size_t chunkStart = 0;  // the bytes sent since the last event
    std::size_t i = 0;
    while (i < size) {
        if (data[i] != 0xFF) {
            ++i;
            continue;
        }
        s.Send(data + chunkStart, i - chunkStart);
        const std::size_t dataEnd = i;
        const std::uint8_t ev = i + 1 < size ? data[i + 1] : 0;
        i += 2;
        if (ev == 0xFF) {
            chunkStart = i - 1;  // the second 0xFF is data
            continue;
        }
        if (ev < 0xF0) {
            s.Tick(ev * 250);
        } else if (ev == 0xF0) {
            s.ToggleOpenFailure();
        } else if (ev == 0xF1) {
            s.Sample();
        } else if (ev == 0xF2) {
            s.ToggleDecimalSeparator();
        } else if (ev == 0xF3) {
            s.SetClockBack();
        } else if (ev == 0xF4) {
            s.UserOpensPort();
        } else if (ev == 0xF5) {
            const int times = i < size ? data[i++] : 0;
            for (int k = 0; k < times; ++k) {
                s.Send(data + chunkStart, dataEnd - chunkStart);
                s.Tick(0);
            }
        } else {
            s.Tick(0);
        }
        chunkStart = i;
    }
    if (chunkStart < size)
        s.Send(data + chunkStart, size - chunkStart);
    s.Tick(0);
    // Repaints and whatever else the ticks queued.
    QApplication::processEvents();
    return 0;
}
