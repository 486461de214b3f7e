#pragma once
// A child program's standard output as a sequential device that is read
// only as fast as its reader takes it: the output goes through a pipe of
// its own that is read when the reader asks, so a child that writes faster
// than a client downloads blocks on the full pipe instead of filling this
// process's memory (QProcess would read everything it is given).
//
// The child starts with an argument list (never a shell); its standard
// error goes to ours, its standard input is empty. readyRead says there may
// be something to read; the device is at its end, and readChannelFinished
// comes, once the pipe is drained and the child has exited; Failed() then
// says whether it exited with a status other than 0, crashed or did not
// start. Destroying the device before that ends the child.
#include <QIODevice>
#include <QProcess>
#include <QSocketNotifier>

#include <functional>
#include <memory>

class ChildOutput : public QIODevice {
    Q_OBJECT
public:
    ChildOutput(const QString& program, const QStringList& arguments, QObject* parent = nullptr);
    ~ChildOutput() override;

    // Called once, when the device ends or is destroyed, whichever comes first.
    void OnEnd(std::function<void()> ended) { ended_ = std::move(ended); }
    bool Failed() const { return failed_; }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return atEnd_; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    void PipeReadable();
    void ChildDone(bool failed);
    void EndIfDone();
    void ClosePipe();

    QProcess process_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool pipeEnded_ = false, childEnded_ = false, failed_ = false, atEnd_ = false;
    std::function<void()> ended_;
};
