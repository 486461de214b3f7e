// The real harvix on a real X server (Xvfb), with a session bus that takes
// the connection and never answers: the window still appears, and the
// journal says why the bus was left alone. (On Qt's offscreen platform
// nothing asks the bus, so this needs X.)
#include "HttpFetch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
    return true;
}

quint16 FreeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A process ended with the test.
struct Running : QProcess {
    ~Running() override
    {
        kill();
        waitForFinished();
    }
};

}  // namespace

TEST(SessionBusStart, TheWindowAppearsWhenTheSessionBusNeverAnswers)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty())
        GTEST_SKIP() << "Xvfb and xdotool are not installed (Debian packages xvfb, xdotool)";
    QTemporaryDir dir;

    // The X server takes a free display and writes its number.
    Running x;
    x.start(xvfb, {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ASSERT_TRUE(x.waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return x.canReadLine() || x.state() != QProcess::Running; }, 20000));
    const QString display = ":" + QString::fromLatin1(x.readLine()).trimmed();
    ASSERT_NE(display, ":") << x.readAllStandardError().toStdString();

    // The bus: connections complete into the backlog, and nothing is said.
    const QByteArray busPath = QFile::encodeName(dir.filePath("bus"));
    const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, busPath.constData(), static_cast<size_t>(busPath.size()));
    ASSERT_EQ(::bind(bus, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(bus, 16), 0);

    const quint16 port = FreeLoopbackPort();
    const QString journal = dir.filePath("events.log");
    Running harvix;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display);
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QString::fromLocal8Bit(busPath));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_STATE_HOME", dir.filePath("state"));
    harvix.setProcessEnvironment(env);
    harvix.start(HARVIX_PATH, {"--metrics", QString("127.0.0.1:%1").arg(port), "--events", journal});
    ASSERT_TRUE(harvix.waitForStarted());

    // Its event loop runs (the metrics answer) and its first window (the
    // splash, in front of the frame) is on the screen.
    EXPECT_TRUE(WaitFor([&] { return HttpFetch(QString("http://127.0.0.1:%1/metrics").arg(port), "GET", 1000).status == 200; },
                        30000))
        << "no answer from the program: " << harvix.readAllStandardError().toStdString();
    EXPECT_TRUE(WaitFor(
        [&] {
            QProcess search;
            QProcessEnvironment onDisplay = QProcessEnvironment::systemEnvironment();
            onDisplay.insert("DISPLAY", display);
            search.setProcessEnvironment(onDisplay);
            search.start(xdotool, {"search", "--onlyvisible", "--pid", QString::number(harvix.processId())});
            search.waitForFinished(10000);
            return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
        },
        10000));
    QFile events(journal);
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    EXPECT_TRUE(events.readAll().contains("session bus (unix:path=" + busPath + ") did not answer"));
    ::close(bus);
}
