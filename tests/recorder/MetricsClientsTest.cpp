// The built recorder, on a fast clock and under a descriptor limit of 64,
// while its metrics port is flooded with clients that connect and send
// nothing, clients that send a byte now and then, and requests of hundreds
// of megabytes: every minute is still logged, the huge requests are refused,
// and its memory stays bounded.
#include "LogFile.h"
#include "RecorderProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A client on the loopback without Qt, driven step by step by the test.
class RawClient {
public:
    explicit RawClient(quint16 port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a);  // in progress
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // What the socket takes now, of `bytes`; -1 once the connection is gone.
    qint64 Send(QByteArrayView bytes)
    {
        const ssize_t n = ::send(fd_, bytes.data(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
        if (n >= 0)
            return n;
        return errno == EAGAIN || errno == ENOTCONN ? 0 : -1;
    }
    // Reads what has come; true once the server has closed the connection.
    bool ClosedByServer()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                received.append(buffer, n);
                continue;
            }
            if (n == 0)
                return true;
            return errno != EAGAIN && errno != ENOTCONN;
        }
    }
    // Waits up to `ms` for bytes to read or room to write.
    void Wait(int ms, bool toWrite)
    {
        pollfd p{fd_, static_cast<short>(POLLIN | (toWrite ? POLLOUT : 0)), 0};
        ::poll(&p, 1, ms);
    }

    QByteArray received;

private:
    int fd_;
};

// `head`, then `fillBytes` of 'a' as fast as the server takes them, until
// it answers or closes; what it answered.
QByteArray SendHuge(quint16 port, const QByteArray& head, qint64 fillBytes)
{
    RawClient c(port);
    const QByteArray fill(1 << 20, 'a');
    qint64 headSent = 0, fillSent = 0;
    QElapsedTimer t, sinceAllSent;
    t.start();
    while (t.elapsed() < 60000) {
        const bool more = fillSent < fillBytes;
        c.Wait(100, more);
        if (c.ClosedByServer() || c.received.contains("\r\n\r\n"))
            break;
        if (headSent < head.size()) {
            const qint64 n = c.Send(QByteArrayView(head).sliced(headSent));
            if (n < 0)
                break;
            headSent += n;
        } else if (more) {
            const qint64 n = c.Send(QByteArrayView(fill).first(std::min<qint64>(fill.size(), fillBytes - fillSent)));
            if (n < 0)
                break;
            fillSent += n;
        } else if (!sinceAllSent.isValid()) {
            sinceAllSent.start();
        } else if (sinceAllSent.elapsed() > 5000) {
            break;  // all sent, and no answer
        }
    }
    c.ClosedByServer();
    return c.received;
}

// A line of /proc/PID/status, in kB.
qint64 StatusKb(qint64 pid, const char* field)
{
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(strlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

int OpenDescriptors(qint64 pid) { return static_cast<int>(QDir(QString("/proc/%1/fd").arg(pid)).count()) - 2; }

}  // namespace

TEST(RecorderMetricsClients, NoMinuteIsLostAndMemoryStaysBoundedWhateverClientsDo)
{
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    const QString prlimit = QStandardPaths::findExecutable("prlimit");
    if (prlimit.isEmpty())
        GTEST_SKIP() << "prlimit is not installed (Debian package util-linux)";
    QTemporaryDir dir;
    const QString log = dir.filePath("incubator-3.hvx");
    const QString journal = dir.filePath("events.log");
    // A minute a second: fast enough for minutes to come while the clients
    // are at it, slow enough that a busy machine does not make them late.
    QStringList clock = kFastClock;
    clock.replaceInStrings("FAKETIME=+0 x600", "FAKETIME=+0 x60");
    Child recorder(HARVIX_RECORDER_PATH,
                   {"--port", dir.filePath("no-such-port"), "--log", log, "--events", journal, "--metrics",
                    "127.0.0.1:0"},
                   QStringList{prlimit, "--nofile=64"} + clock);
    const QString address = recorder.WaitForError(QRegularExpression("on http://[0-9.]+:([0-9]+)/metrics"));
    ASSERT_FALSE(address.isEmpty()) << recorder.Errors().toStdString();
    const quint16 port = address.toUShort();
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(log).size() > 0; })) << recorder.Errors().toStdString();
    const qint64 pid = recorder.Pid();
    const qint64 restKb = StatusKb(pid, "VmRSS:");
    ASSERT_GT(restKb, 0);

    // A gigabyte's body and a request line of 128 MB, sent as fast as the
    // recorder reads.
    const QByteArray bodyAnswer =
        SendHuge(port, "POST /metrics HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\n", 256 << 20);
    EXPECT_TRUE(bodyAnswer.startsWith("HTTP/1.1 413 ")) << bodyAnswer.left(200).toStdString();
    const QByteArray lineAnswer = SendHuge(port, "GET /", 128 << 20);
    EXPECT_TRUE(lineAnswer.startsWith("HTTP/1.1 431 ")) << lineAnswer.left(200).toStdString();

    // Five seconds (five minutes of the fast clock) of clients that hold
    // connections: up to 300 that send nothing, opened anew as they are
    // closed, and 20 that send a byte of a header every 100 ms.
    std::vector<std::unique_ptr<RawClient>> idle, slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawClient>(port));
        slow.back()->Send("GET /metrics HTTP/1.1\r\n");
    }
    std::vector<bool> slowClosed(slow.size(), false);
    int idleClosed = 0, mostDescriptors = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        while (idle.size() < 300)
            idle.push_back(std::make_unique<RawClient>(port));
        for (auto it = idle.begin(); it != idle.end();) {
            if ((*it)->ClosedByServer()) {
                it = idle.erase(it);
                ++idleClosed;
            } else {
                ++it;
            }
        }
        for (size_t i = 0; i < slow.size(); ++i) {
            if (!slowClosed[i] && slow[i]->ClosedByServer())
                slowClosed[i] = true;
            else if (!slowClosed[i])
                slow[i]->Send("X");
        }
        mostDescriptors = std::max(mostDescriptors, OpenDescriptors(pid));
        QThread::msleep(100);
    }
    const qint64 peakKb = StatusKb(pid, "VmHWM:");
    std::printf("resident memory: %lld kB at rest, %lld kB at most; descriptors: %d at most; idle clients closed: %d\n",
                restKb, peakKb, mostDescriptors, idleClosed);
    // A bound, not a timing: the requests above were hundreds of megabytes.
    EXPECT_LT(peakKb - restKb, 64 * 1024) << "resident memory grew from " << restKb << " kB to " << peakKb << " kB";
    EXPECT_EQ(std::count(slowClosed.begin(), slowClosed.end(), false), 0) << "slow clients were still held";
    EXPECT_GT(idleClosed, 0) << "idle clients were all still held";

    recorder.Signal(SIGTERM);
    ASSERT_TRUE(recorder.WaitForExit());
    const QString errors = recorder.Errors();
    EXPECT_EQ(recorder.Status(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains("not written")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Too many open files")) << errors.toStdString();
    // Every minute is in the log, one minute apart, and the journal took its
    // last event.
    const TLogBlock first = ReadLogBlock(log, 0);
    EXPECT_GE(std::count_if(std::begin(first.SampleTimes), std::end(first.SampleTimes), [](double t) { return t != 0; }),
              5);
    const Finished verify = RunToEnd(HVX_PATH, {"verify", log});
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString() << verify.err.toStdString();
    QFile events(journal);
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = events.readAll().trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2].split('\t').value(1), "logging-stopped");
    EXPECT_EQ(lines.last().split('\t').value(1), "program-stopped");
}
