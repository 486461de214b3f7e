// The QSerialPort backend against real pseudo-terminals: the test plays the
// incubator on the master side, the backend opens the slave like any serial
// device.
#include "PseudoTerminal.h"
#include "QtSerialPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

class CoreApplication : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[20] = "serial_port_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

[[maybe_unused]] const auto* const coreApplication = ::testing::AddGlobalTestEnvironment(new CoreApplication);

// Runs the event loop in short steps until `done` holds or `timeoutMs` passes.
bool PollUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(2);
    }
    return true;
}

// Reads the way the receiver does: the count first, then that many bytes.
QByteArray ReadWhatIsWaiting(SerialPort& port)
{
    QByteArray bytes;
    const int n = port.BytesWaiting();
    for (int i = 0; i < n; ++i) {
        char byte = 0;
        if (port.ReadByte(byte))
            bytes += byte;
    }
    return bytes;
}

QByteArray ReceiveAtLeast(SerialPort& port, qsizetype count)
{
    QByteArray bytes;
    PollUntil([&] {
        bytes += ReadWhatIsWaiting(port);
        return bytes.size() >= count;
    });
    return bytes;
}

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The application's event loop for `ms`, sleeping while nothing happens.
void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool PointLink(const QString& link, const QString& target)
{
    QFile::remove(link);
    return QFile::link(target, link);
}

// Outcome of an open(2) of `path` by an unprivileged user in a child process:
// 0 refused as busy, 1 opened, 2 refused for another reason. The kernel lets
// root past an exclusive open, so the child gives that up first.
int OpenAsOtherUser(const QString& path)
{
    const QByteArray device = QFile::encodeName(path);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0)
            _exit(1);
        _exit(errno == EBUSY ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class QtSerialPortTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString LinkPath() const { return folder.filePath(QStringLiteral("incubator")); }

    QTemporaryDir folder;
    PseudoTerminal device;
    QtSerialPort port;
};

TEST_F(QtSerialPortTest, ReadingLinesArriveByteByByteInOrder)
{
    ASSERT_TRUE(port.Open(device.SlavePath())) << port.LastError().toStdString();
    EXPECT_TRUE(port.IsOpen());

    const QByteArray lines("T37.12S37.00\r\nT37.15S37.00\r\n");
    ASSERT_TRUE(device.Write(lines.left(9)));
    ASSERT_TRUE(device.Write(lines.mid(9)));
    EXPECT_EQ(ReceiveAtLeast(port, lines.size()), lines);

    EXPECT_EQ(port.BytesWaiting(), 0);
    char byte = 'x';
    EXPECT_FALSE(port.ReadByte(byte));
}

// The receiver's count must not depend on the event loop having run since
// the bytes arrived: a bytesAvailable()-only count stays 0 here.
TEST_F(QtSerialPortTest, BytesWaitingCountsBytesTheEventLoopHasNotSeen)
{
    ASSERT_TRUE(port.Open(device.SlavePath())) << port.LastError().toStdString();
    const QByteArray line("T37.12S37.00\r\n");
    ASSERT_TRUE(device.Write(line));

    QElapsedTimer clock;
    clock.start();
    int waiting = 0;
    while ((waiting = port.BytesWaiting()) < line.size() && clock.elapsed() < 3000)
        QThread::usleep(500);
    ASSERT_EQ(waiting, line.size());

    QByteArray bytes;
    for (int i = 0; i < waiting; ++i) {
        char byte = 0;
        ASSERT_TRUE(port.ReadByte(byte));
        bytes += byte;
    }
    EXPECT_EQ(bytes, line);
}

TEST_F(QtSerialPortTest, DeviceOpenElsewhereCannotBeOpened)
{
    ASSERT_TRUE(PointLink(LinkPath(), device.SlavePath()));
    // Others may open it as far as permissions go; only exclusivity stops them.
    ASSERT_EQ(::chmod(QFile::encodeName(device.SlavePath()).constData(), 0666), 0);
    ASSERT_TRUE(port.Open(device.SlavePath())) << port.LastError().toStdString();

    // Through the same path and through a link to the device.
    for (const QString& path : {device.SlavePath(), LinkPath()}) {
        QtSerialPort other;
        EXPECT_FALSE(other.Open(path)) << path.toStdString();
        EXPECT_TRUE(other.LastError().contains(path)) << other.LastError().toStdString();
        EXPECT_TRUE(other.LastError().contains(QLatin1String("in use"))) << other.LastError().toStdString();
        EXPECT_FALSE(other.IsOpen());
    }
    // Programs that take no lock file are held off by the kernel (TIOCEXCL).
    EXPECT_EQ(OpenAsOtherUser(device.SlavePath()), 0);

    // Opening again on the same port closes it first.
    EXPECT_TRUE(port.Open(device.SlavePath())) << port.LastError().toStdString();

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    QtSerialPort other;
    EXPECT_TRUE(other.Open(LinkPath())) << other.LastError().toStdString();
    other.Close();
    EXPECT_EQ(OpenAsOtherUser(device.SlavePath()), 1);
}

TEST_F(QtSerialPortTest, MissingDeviceIsReportedAndLeavesThePortClosed)
{
    const QString path = folder.filePath(QStringLiteral("ttyUSB7"));
    EXPECT_FALSE(port.Open(path));
    EXPECT_TRUE(port.LastError().contains(path)) << port.LastError().toStdString();
    EXPECT_TRUE(port.LastError().contains(QLatin1String("does not exist"))) << port.LastError().toStdString();

    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.BytesWaiting(), 0);
    char byte = 0;
    EXPECT_FALSE(port.ReadByte(byte));
    port.PurgeInput();
    port.PurgeOutput();
    port.Close();
}

TEST_F(QtSerialPortTest, PurgeInputDropsBytesHeldByQtAndBySystem)
{
    ASSERT_TRUE(port.Open(device.SlavePath())) << port.LastError().toStdString();
    const QByteArray first("T37.12S37.00\r\n");
    ASSERT_TRUE(device.Write(first));
    ASSERT_TRUE(PollUntil([&] { return port.BytesWaiting() == first.size(); }));

    // These stay with the system: no event loop and no count between. The
    // pause lets the kernel pass them from the master to the slave's queue.
    ASSERT_TRUE(device.Write("T37.20S"));
    QThread::msleep(20);
    port.PurgeInput();

    EXPECT_EQ(port.BytesWaiting(), 0);
    RunEventLoopFor(100);
    EXPECT_EQ(port.BytesWaiting(), 0);

    ASSERT_TRUE(device.Write("T37.30S37.00\n"));
    EXPECT_EQ(ReceiveAtLeast(port, 13), QByteArray("T37.30S37.00\n"));
}

// How the backend first hears of the hang-up: from the event loop, as in the
// running application between timer ticks, or from a count.
enum class NoticedBy { EventLoop, Count };

class DeviceLossTest : public QtSerialPortTest, public ::testing::WithParamInterface<NoticedBy> {};

TEST_P(DeviceLossTest, HungUpDeviceIsClosedStaysQuietAndReopensThroughItsLink)
{
    ASSERT_TRUE(PointLink(LinkPath(), device.SlavePath()));
    ASSERT_TRUE(port.Open(LinkPath())) << port.LastError().toStdString();
    ASSERT_TRUE(device.Write("T37.12S37.00\r\n"));
    ASSERT_EQ(ReceiveAtLeast(port, 14).size(), 14);

    device.CloseMaster();
    if (GetParam() == NoticedBy::Count) {
        EXPECT_EQ(port.BytesWaiting(), 0);
        EXPECT_FALSE(port.IsOpen());
    }

    // QSerialPort left to itself reports ReadError in a loop at full CPU.
    const double cpuBefore = ProcessCpuSeconds();
    RunEventLoopFor(1000);
    const double cpuUsed = ProcessCpuSeconds() - cpuBefore;
    EXPECT_LT(cpuUsed, 0.1);
    RecordProperty("cpu_seconds_in_1s_after_hangup", std::to_string(cpuUsed));

    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.BytesWaiting(), 0);
    EXPECT_TRUE(port.LastError().contains(LinkPath())) << port.LastError().toStdString();
    EXPECT_TRUE(port.LastError().contains(QLatin1String("went away"))) << port.LastError().toStdString();

    // The watchdog's reopen while the device is still gone (its link removed,
    // as udev does on unplugging: the old /dev/pts/N may already serve
    // another program)...
    ASSERT_TRUE(QFile::remove(LinkPath()));
    EXPECT_FALSE(port.Open(LinkPath()));
    EXPECT_TRUE(port.LastError().contains(QLatin1String("does not exist"))) << port.LastError().toStdString();

    // ...and once it is back under the same name.
    PseudoTerminal replugged;
    ASSERT_TRUE(PointLink(LinkPath(), replugged.SlavePath()));
    ASSERT_TRUE(port.Open(LinkPath())) << port.LastError().toStdString();
    ASSERT_TRUE(replugged.Write("T37.40S37.00\r\n"));
    EXPECT_EQ(ReceiveAtLeast(port, 14), QByteArray("T37.40S37.00\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Backend, DeviceLossTest, ::testing::Values(NoticedBy::EventLoop, NoticedBy::Count),
                         [](const ::testing::TestParamInfo<NoticedBy>& info) {
                             return info.param == NoticedBy::EventLoop ? "NoticedByEventLoop" : "NoticedByCount";
                         });

} // namespace

// Bytes that the program does not take are not all pulled into memory: past
// a bound they wait in the system's queue, which holds the sender back.
TEST(QtSerialPortBuffer, WhatTheBackendHoldsIsBounded)
{
    PseudoTerminal device;
    QtSerialPort port;
    ASSERT_TRUE(port.Open(device.SlavePath()));
    ::fcntl(device.MasterFd(), F_SETFL, ::fcntl(device.MasterFd(), F_GETFL) | O_NONBLOCK);
    const QByteArray chunk(4096, 'x');
    qint64 sent = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000 && sent < 2 * 1024 * 1024) {
        const ssize_t n = ::write(device.MasterFd(), chunk.constData(), chunk.size());
        if (n > 0)
            sent += n;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        port.BytesWaiting();
    }
    EXPECT_GT(sent, QtSerialPort::kReadBufferBytes);  // the flood was bigger than the bound
    EXPECT_LE(port.BytesWaiting(), QtSerialPort::kReadBufferBytes + 4096);
    EXPECT_LT(sent, 1024 * 1024);  // the rest was held back at the sender
}
