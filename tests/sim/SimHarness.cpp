/*
 * Helpers for tests of the incubator simulator. SimProcess starts the built simulator, optionally
 * behind a prefix command, and reads the device name it prints. PtyReader opens that device as a
 * raw, non-blocking serial port and returns whole lines within a deadline. The remaining functions
 * parse the record file into stamped entries, pick out the reading lines, split a reading into
 * temperature and setpoint, and inspect links. A test usually starts a SimProcess, waits for its
 * device, opens a PtyReader on the link, and reads the record once the simulator has exited.
 */
#include "SimHarness.h"

#include <QThread>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    // The condition is checked before the deadline, so a condition that already holds returns true
    // even with a zero timeout; the 5 ms sleep limits how often it is polled.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(5);
    }
    return true;
}

SimProcess::SimProcess(const QStringList& args, const QStringList& programPrefix)
{
    // A prefix becomes the program and pushes the simulator path into the arguments; with an empty
    // prefix, takeFirst yields the simulator itself.
    QStringList command = programPrefix;
    command << QStringLiteral(INCUBATOR_SIM_PATH) << args;
    process_.setProgram(command.takeFirst());
    process_.setArguments(command);
    process_.start();
    // A failed start shows up later, because waitForDevice returns "" once the process is not
    // running.
    process_.waitForStarted(5000);
}

SimProcess::~SimProcess()
{
    // Only a running process is killed, so destruction after a normal exit waits for nothing.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

std::string SimProcess::waitForDevice(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!process_.canReadLine()) {
        // The time left is recomputed on each pass, so several partial reads share one deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || process_.state() == QProcess::NotRunning)
            return {};
        process_.waitForReadyRead(static_cast<int>(left.count()));
    }
    std::string line = process_.readLine().toStdString();
    // Keeps the text before the first tab, which is the slave device for "SLAVE<TAB>LINK"; a line
    // without a tab comes back whole, newline included.
    return line.substr(0, line.find('\t'));
}

bool SimProcess::waitForExit(std::chrono::milliseconds timeout)
{
    // A process that has already gone counts as exited, without any waiting.
    return process_.state() == QProcess::NotRunning || process_.waitForFinished(static_cast<int>(timeout.count()));
}

void SimProcess::signal(int signalNumber)
{
    ::kill(static_cast<pid_t>(process_.processId()), signalNumber);
}

PtyReader::PtyReader(const std::string& path)
{
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK lets
    // readLine work with poll and a deadline.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return;
    termios tio{};
    if (tcgetattr(fd_, &tio) == 0) {
        // cfmakeraw turns off echo and line processing, so bytes such as CR and 0xFF arrive
        // exactly as sent.
        cfmakeraw(&tio);
        tcsetattr(fd_, TCSANOW, &tio);
    }
}

PtyReader::~PtyReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

PtyReader::Result PtyReader::readLine(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A line already buffered is returned before the device is touched, so bytes read past one
        // LF serve the next call.
        if (auto lf = buffer_.find('\n'); lf != std::string::npos) {
            std::string line = buffer_.substr(0, lf + 1);
            buffer_.erase(0, lf + 1);
            return {Status::Line, line};
        }
        if (fd_ < 0)
            return {Status::Closed, {}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {Status::Timeout, {}};
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        char chunk[4096];
        ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0)
            buffer_.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return {Status::Closed, {}};
    }
}

std::vector<RecordEntry> readRecord(const std::string& path)
{
    std::vector<RecordEntry> entries;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        // A line with no tab gets an empty stamp and keeps the whole line as its text.
        if (tab == std::string::npos)
            entries.push_back({{}, line});
        else
            entries.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return entries;
}

std::vector<std::string> recordedReadings(const std::vector<RecordEntry>& record)
{
    std::vector<std::string> readings;
    for (const auto& entry : record)
        if (!entry.text.starts_with('#'))
            readings.push_back(entry.text);
    return readings;
}

bool parseReading(const std::string& line, double& temperature, double& setpoint)
{
    // Both numbers need exactly two decimals, and the line must end in CRLF: "T37.5S37.00\r\n" or
    // a bare LF does not match.
    static const std::regex form(R"(T(-?\d+\.\d\d)S(-?\d+\.\d\d)\r\n)");
    std::smatch m;
    if (!std::regex_match(line, m, form))
        return false;
    std::string t = m[1], s = m[2];
    // The regex has already shown that both parts are numbers, so the from_chars results are not
    // checked.
    std::from_chars(t.data(), t.data() + t.size(), temperature);
    std::from_chars(s.data(), s.data() + s.size(), setpoint);
    return true;
}

std::string linkTarget(const std::string& path)
{
    char buffer[4096];
    ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    // readlink adds no terminator, so the length it returns builds the string; a failure gives "".
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

bool pathExists(const std::string& path)
{
    struct stat st {};
    // lstat rather than stat, so a dangling symbolic link still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}
