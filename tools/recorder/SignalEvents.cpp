/*
 * Turns blocked signals into Qt events. Block fills a file-wide set and blocks it, and the
 * constructor opens a signalfd on that same set, so Block must run first. The notifier then wakes
 * Read, which passes each queued signal to the handler.
 */
#include "SignalEvents.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// If Block never ran this set is empty, and the signalfd reports nothing.
sigset_t blocked;

}  // namespace

void SignalEvents::Block(std::initializer_list<int> signalNumbers)
{
    sigemptyset(&blocked);
    for (const int s : signalNumbers)
        sigaddset(&blocked, s);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

SignalEvents::SignalEvents(std::function<void(int)> handler) : handler_(std::move(handler))
{
    // Nonblocking, so Read's loop ends once the queue is empty instead of stalling the event loop.
    fd_ = ::signalfd(-1, &blocked, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error(std::string("signalfd: ") + std::strerror(errno));
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Read(); });
}

SignalEvents::~SignalEvents()
{
    // The notifier goes first, so it never watches a closed descriptor.
    notifier_.reset();
    ::close(fd_);
}

void SignalEvents::Read()
{
    signalfd_siginfo info{};
    // Reads until no whole record is left, so all signals queued before one wake-up are handled.
    while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        handler_(static_cast<int>(info.ssi_signo));
}
