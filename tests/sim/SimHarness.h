#pragma once
#include <QProcess>
#include <QStringList>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// Polls `condition` until it holds or `timeout` passes.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);

// The built simulator as a child process.
class SimProcess {
public:
    explicit SimProcess(const QStringList& args, const QStringList& programPrefix = {});
    ~SimProcess();

    // The slave device of the next "SLAVE<TAB>LINK" line on stdout, or "" if
    // none arrives in time.
    std::string waitForDevice(std::chrono::milliseconds timeout = 5s);
    bool waitForExit(std::chrono::milliseconds timeout = 5s);
    void signal(int signalNumber);

    int exitCode() const { return process_.exitCode(); }
    bool crashed() const { return process_.exitStatus() == QProcess::CrashExit; }
    std::string errorText() { return process_.readAllStandardError().toStdString(); }

private:
    QProcess process_;
};

// A reader on the simulator's device, opened and set up as a program would
// open a serial port: raw, no echo, non-blocking.
class PtyReader {
public:
    explicit PtyReader(const std::string& path);
    ~PtyReader();
    PtyReader(const PtyReader&) = delete;
    PtyReader& operator=(const PtyReader&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    enum class Status { Line, Timeout, Closed };
    struct Result {
        Status status;
        std::string line;  // the bytes up to and including the LF
    };
    // The next complete line, or Timeout, or Closed once the device has gone
    // away (a read returns end-of-file or fails with EIO).
    Result readLine(std::chrono::milliseconds timeout = 5s);

private:
    int fd_ = -1;
    std::string buffer_;
};

struct RecordEntry {
    std::string stamp;
    std::string text;
};
std::vector<RecordEntry> readRecord(const std::string& path);

// Only the reading lines of a record, without the faults.
std::vector<std::string> recordedReadings(const std::vector<RecordEntry>& record);

// "T37.12S37.00\r\n" split as a reader splits it; false if the line has not
// exactly the simulator's form.
bool parseReading(const std::string& line, double& temperature, double& setpoint);

std::string linkTarget(const std::string& path);
bool pathExists(const std::string& path);
