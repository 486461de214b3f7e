// The interface window on a real pseudo-terminal through the QSerialPort
// backend: readings reach the grid, and a device that goes away and comes
// back is reopened by the watchdog.
#include "InterfaceFixture.h"
#include "PseudoTerminal.h"
#include "QtSerialPort.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <ctime>
#include <fcntl.h>

namespace {

// Runs the event loop and the receiver's ticks until `done` or a timeout.
template <typename Done>
bool TickUntil(InterfaceFixture& fx, Done done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        fx.Clock.AdvanceMs(600);
        fx.Form->Timer1Timer();
        if (done())
            return true;
    }
    return false;
}

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The production backend behind a link that the test re-points, as udev
// does when a USB adapter is plugged in again.
struct PtyWindow {
    QTemporaryDir dir;
    QString link = dir.filePath("incubator");
    std::unique_ptr<PseudoTerminal> device = std::make_unique<PseudoTerminal>();
    InterfaceFixture fx{{link}, [] { return std::make_unique<QtSerialPort>(); }};

    PtyWindow() { Relink(); }
    void Relink()
    {
        QFile::remove(link);
        QFile::link(device->SlavePath(), link);
    }
};

}  // namespace

TEST(PtyReceiver, LinesFromTheDeviceReachTheGrid)
{
    PtyWindow w;
    TForm1& f = *w.fx.Form;
    w.fx.OpenPort();
    ASSERT_EQ(f.Label11->text(), w.link + " Port OPEN");
    ASSERT_TRUE(w.device->Write("T37.12S37.00\r\nT37.20S37.00\r\n"));
    ASSERT_TRUE(TickUntil(w.fx, [&] { return f.StringGrid1->Cells(1, 1) == "37.20"; }));
    EXPECT_EQ(f.StringGrid1->Cells(1, 2), "37.00");
    EXPECT_EQ(f.MinTemp, 37.12);
    EXPECT_EQ(f.MaxTemp, 37.2);
}

TEST(PtyReceiver, ADeviceThatGoesAwayIsReopenedWhenItReturns)
{
    PtyWindow w;
    TForm1& f = *w.fx.Form;
    w.fx.OpenPort();
    ASSERT_TRUE(w.device->Write("T30S37\n"));
    ASSERT_TRUE(TickUntil(w.fx, [&] { return f.StringGrid1->Cells(1, 1) == "30"; }));

    // Hang up: the port stops reporting data and nothing spins. The window's
    // own timers are not what is measured here.
    f.Timer1->stop();
    f.Timer2->stop();
    w.device->CloseMaster();
    QFile::remove(w.link);
    const double cpuBefore = ProcessCpuSeconds();
    QEventLoop idle;
    QTimer::singleShot(1000, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_LT(ProcessCpuSeconds() - cpuBefore, 0.1);

    // The device comes back under the same name; the watchdog reopens it.
    w.device = std::make_unique<PseudoTerminal>();
    w.Relink();
    w.fx.Clock.AdvanceSeconds(31);
    f.Timer1Timer();
    EXPECT_TRUE(f.Memo1->toPlainText().contains("Restarted: "));
    EXPECT_EQ(f.Label11->text(), w.link + " Port OPEN");
    ASSERT_TRUE(w.device->Write("T31S37\n"));
    EXPECT_TRUE(TickUntil(w.fx, [&] { return f.StringGrid1->Cells(1, 1) == "31"; }));
}

// A flooded line (a pseudo-terminal has no baud rate) is read a bounded
// amount per tick: the rest waits for the next tick, and the tick stays short.
TEST(PtyReceiver, ATickReadsABoundedAmountOfAFloodedLine)
{
    PtyWindow w;
    TForm1& f = *w.fx.Form;
    w.fx.OpenPort();
    f.Timer1->stop();
    f.Timer2->stop();
    // 3,000 lines of 16 bytes, numbered, fed as the port takes them.
    QByteArray flood;
    for (int i = 0; i < 3000; ++i)
        flood += QString("T%1.00S37.00\n").arg(i, 5, 10, QChar('0')).toLatin1();
    ::fcntl(w.device->MasterFd(), F_SETFL, ::fcntl(w.device->MasterFd(), F_GETFL) | O_NONBLOCK);
    qsizetype sent = 0;
    QDeadlineTimer deadline(10000);
    while (sent < flood.size() && !deadline.hasExpired()) {
        const ssize_t n = ::write(w.device->MasterFd(), flood.constData() + sent, flood.size() - sent);
        if (n > 0)
            sent += n;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(sent, flood.size());
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    w.fx.Clock.AdvanceMs(600);
    f.Timer1Timer();
    // 6,000 bytes are 375 lines: the last one taken in is line 374.
    EXPECT_EQ(f.StringGrid1->Cells(1, 1), "00374.00");
    w.fx.Clock.AdvanceMs(600);
    f.Timer1Timer();
    EXPECT_EQ(f.StringGrid1->Cells(1, 1), "00749.00");
}
