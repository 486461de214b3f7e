/*
 * Turns SIGINT, SIGTERM and SIGHUP into a flag that stopRequested reads, and waits with pselect so
 * those signals are unblocked only during the wait itself.
 */
#include "StopSignals.h"

#include <cmath>
#include <csignal>
#include <ctime>
#include <initializer_list>
#include <sys/select.h>

namespace {
volatile std::sig_atomic_t stopFlag = 0;
sigset_t openMask;

void onStopSignal(int)
{
    stopFlag = 1;
}
}  // namespace

void installStopSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    // openMask receives the previous mask; minus the stop signals it is the mask pselect waits
    // under, so they arrive only there.
    sigprocmask(SIG_BLOCK, &stops, &openMask);
    sigdelset(&openMask, SIGINT);
    sigdelset(&openMask, SIGTERM);
    sigdelset(&openMask, SIGHUP);

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool stopRequested()
{
    return stopFlag != 0;
}

void waitForEvents(int fd, bool wantWritable, double seconds)
{
    if (stopFlag)
        return;
    // Negative and NaN waits both become zero, a plain poll.
    if (!(seconds > 0))
        seconds = 0;
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(std::floor(seconds));
    timeout.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
    if (timeout.tv_nsec >= 1000000000L)
        timeout.tv_nsec = 999999999L;
    fd_set readable;
    fd_set writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    int count = 0;
    // A descriptor beyond FD_SETSIZE cannot go in an fd_set, so the call then only sleeps.
    if (fd >= 0 && fd < FD_SETSIZE) {
        FD_SET(fd, &readable);
        if (wantWritable)
            FD_SET(fd, &writable);
        count = fd + 1;
    }
    pselect(count, &readable, &writable, nullptr, &timeout, &openMask);
}
