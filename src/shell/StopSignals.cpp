/*
 * Turns stop signals into event-loop calls through a pipe. The handler writes the signal's number
 * into the pipe, a notifier on the read end calls Read, and Read hands each number to stop.
 */
#include "StopSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnStopSignal(int signal)
{
    // errno is restored for the interrupted code, and a failed write on a full pipe is ignored.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &number, 1);
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> stop) : stop_(std::move(stop))
{
    // Non-blocking ends keep the handler from waiting and let Read's loop end once the pipe is
    // empty.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;  // the window runs on, and a signal ends it as it always did
    notifier_ = std::make_unique<QSocketNotifier>(pipeEnds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Read(); });
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals()
{
    if (!notifier_)
        return;
    // The default handlers return before the pipe closes, so no handler writes to a closed end.
    for (const int signal : kSignals)
        std::signal(signal, SIG_DFL);
    notifier_.reset();
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void StopSignals::Read()
{
    unsigned char number = 0;
    while (::read(pipeEnds[0], &number, 1) == 1)
        stop_(number);
}
