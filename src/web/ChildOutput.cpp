#include "ChildOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

ChildOutput::ChildOutput(const QString& program, const QStringList& arguments, QObject* parent) : QIODevice(parent)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        pipeEnded_ = true;
        ChildDone(true);
        return;
    }
    fd_ = fds[0];
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    const int writeEnd = fds[1];

    connect(&process_, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { ChildDone(status != QProcess::NormalExit || code != 0); });
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ChildDone(true);
    });
    process_.setStandardInputFile(QProcess::nullDevice());
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // After QProcess has set up the child's descriptors: its standard output
    // becomes the pipe (dup2 is safe between fork and exec).
    process_.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
    process_.start(program, arguments);
    // Only the child writes: the pipe ends when it exits.
    ::close(writeEnd);

    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ChildOutput::PipeReadable);
}

ChildOutput::~ChildOutput()
{
    // A child still writing gets a broken pipe; QProcess ends it if it lingers.
    ClosePipe();
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    if (ended_)
        std::exchange(ended_, nullptr)();
}

void ChildOutput::ClosePipe()
{
    notifier_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

qint64 ChildOutput::bytesAvailable() const
{
    int pending = 0;
    if (fd_ >= 0 && ::ioctl(fd_, FIONREAD, &pending) != 0)
        pending = 0;
    return QIODevice::bytesAvailable() + pending;
}

void ChildOutput::PipeReadable()
{
    // Told once; the reader's next read asks to be told again. A reader that
    // waits (its client is slow) leaves the pipe full and the child blocked.
    notifier_->setEnabled(false);
    emit readyRead();
}

qint64 ChildOutput::readData(char* data, qint64 maxSize)
{
    if (fd_ < 0)
        return atEnd_ ? -1 : 0;
    const ssize_t n = ::read(fd_, data, static_cast<size_t>(maxSize));
    if (n > 0) {
        notifier_->setEnabled(true);
        return n;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        notifier_->setEnabled(true);
        return 0;
    }
    // The end of the pipe, or a read error: nothing more will come.
    if (n < 0)
        failed_ = true;
    ClosePipe();
    pipeEnded_ = true;
    EndIfDone();
    return 0;
}

void ChildOutput::ChildDone(bool failed)
{
    if (childEnded_)
        return;
    childEnded_ = true;
    failed_ = failed_ || failed;
    EndIfDone();
}

void ChildOutput::EndIfDone()
{
    if (!pipeEnded_ || !childEnded_ || atEnd_)
        return;
    atEnd_ = true;
    if (ended_)
        std::exchange(ended_, nullptr)();
    emit readyRead();
    emit readChannelFinished();
}
