#include "Simulator.h"

#include "DeviceLink.h"
#include "FaultBytes.h"
#include "ReadingLine.h"
#include "StopSignals.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace {

// The monotonic clock drives the schedule: wall-clock steps do not disturb
// it, and faketime speeds it up together with the wall clock.
double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string shortNumber(double value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

constexpr double kLingerSeconds = 1.0;
constexpr double kLingerStep = 0.01;
constexpr double kMaxOwedReadings = 100;

}  // namespace

Simulator::Simulator(SimOptions options)
    : options_(std::move(options)),
      model_(options_.setpoint, options_.startTemp, options_.seed),
      record_(options_.recordPath)
{
    std::uint64_t ordinal = 0;
    for (const auto& s : options_.silences)
        faults_.push_back({s.at, FaultKind::Silence, s.duration, 0, ordinal++});
    for (double at : options_.garbage)
        faults_.push_back({at, FaultKind::Garbage, 0, 0, ordinal++});
    for (const auto& o : options_.overlongs)
        faults_.push_back({o.at, FaultKind::Overlong, 0, o.length, ordinal++});
    for (const auto& h : options_.hangups)
        faults_.push_back({h.at, FaultKind::Hangup, h.duration, 0, ordinal++});
    std::stable_sort(faults_.begin(), faults_.end(),
                     [](const ScheduledFault& a, const ScheduledFault& b) { return a.at < b.at; });
}

Simulator::~Simulator()
{
    disconnect();
}

double Simulator::elapsed() const
{
    return monotonicSeconds() - start_;
}

void Simulator::connect()
{
    auto pty = std::make_unique<PseudoTerminal>();
    pointLinkAt(options_.link, pty->slavePath());
    pty_ = std::move(pty);
    writeStalled_ = false;
    std::printf("%s\t%s\n", pty_->slavePath().c_str(), options_.link.c_str());
    std::fflush(stdout);
}

void Simulator::disconnect()
{
    if (!pty_)
        return;
    // The link goes first, so that nobody opens a device that is going away.
    removeLinkIfOurs(options_.link, pty_->slavePath());
    pty_.reset();
    pending_.clear();
}

void Simulator::run()
{
    connect();
    start_ = monotonicSeconds();

    // One event at a time, the earliest first: a reading, a fault, or the
    // return after a hang-up. When the simulator runs late (a busy machine,
    // a slow faketime step) it works through what it owes in order, so the
    // sequence of lines depends only on the options, never on the load.
    constexpr double never = std::numeric_limits<double>::infinity();
    while (!stopRequested()) {
        if (pty_) {
            pty_->drainFromReader();
            finishPending();
        }
        double now = elapsed();
        double lineDue = static_cast<double>(lineIndex_) * options_.interval;
        double faultAt = nextFault_ < faults_.size() ? faults_[nextFault_].at : never;
        double returnAt = pty_ ? never : hungUpUntil_;
        double earliest = std::min({lineDue, faultAt, returnAt});
        if (earliest > now) {
            waitUntil(earliest);
            continue;
        }

        if (returnAt == earliest) {
            connect();
            record_.add("#reconnect " + pty_->slavePath());
        } else if (faultAt == earliest) {
            applyFault(faults_[nextFault_++]);
        } else if (now - lineDue > kMaxOwedReadings * options_.interval) {
            // Far behind (the process was stopped): a device does not send
            // minutes of readings at once. Skip to the present.
            lineIndex_ = static_cast<std::uint64_t>(std::floor(now / options_.interval));
        } else {
            if (pty_ && !silentAt(lineDue)) {
                sendReading();
                ++sent_;
            }
            ++lineIndex_;
            if (options_.count && sent_ >= *options_.count) {
                lingerForReader();
                return;
            }
        }
    }
}

bool Simulator::silentAt(double seconds) const
{
    return std::any_of(options_.silences.begin(), options_.silences.end(), [&](const TimedFault& s) {
        return seconds >= s.at && seconds < s.at + s.duration;
    });
}

void Simulator::applyFault(const ScheduledFault& fault)
{
    switch (fault.kind) {
    case FaultKind::Silence:
        record_.add("#silence " + shortNumber(fault.duration));
        break;
    case FaultKind::Garbage: {
        std::string burst = garbageBurst(mixBits(options_.seed) ^ fault.ordinal);
        send(burst, "#garbage " + hexBytes(burst), "#garbage");
        break;
    }
    case FaultKind::Overlong: {
        std::string text = "#overlong " + std::to_string(fault.length);
        send(overlongLine(fault.length), text, text);
        break;
    }
    case FaultKind::Hangup:
        disconnect();
        hungUpUntil_ = std::max(hungUpUntil_, fault.at + fault.duration);
        record_.add("#hangup " + shortNumber(fault.duration));
        break;
    }
}

void Simulator::sendReading()
{
    double due = static_cast<double>(lineIndex_) * options_.interval;
    double temperature = model_.temperatureAt(due, lineIndex_);
    for (const DriftFault& d : options_.drifts)
        if (due >= d.at && due < d.at + d.duration)
            temperature += d.degrees;
    std::string text = readingLineText(temperature, options_.setpoint);

    // Bytes a reader leaves lying for long are stale: a real line would have
    // lost them while the port was closed. Throwing them away whole, between
    // lines, means the reader starts again at the beginning of a line.
    if (options_.backlog > 0) {
        std::size_t unread = pty_->unreadBytes();
        if (unread > options_.backlog) {
            pty_->discardUnread();
            pending_.clear();
            writeStalled_ = false;
            record_.add("#flushed " + std::to_string(unread));
        }
    }
    send(withLineEnd(text), text, text);
}

// Whole lines or nothing: what starts to go out is finished before anything
// else is sent, and what cannot start is dropped, so the reader never sees a
// line torn by a full pty.
void Simulator::send(const std::string& bytes, const std::string& recordText, const std::string& dropText)
{
    if (pty_)
        finishPending();
    if (!pty_ || !pending_.empty()) {
        record_.add("#dropped " + dropText);
        return;
    }
    std::size_t written = pty_->writeSome(bytes);
    if (written == 0) {
        writeStalled_ = true;
        record_.add("#dropped " + dropText);
        return;
    }
    pending_ = bytes.substr(written);
    writeStalled_ = false;
    record_.add(recordText);
}

void Simulator::finishPending()
{
    if (pending_.empty())
        return;
    std::size_t written = pty_->writeSome(pending_);
    pending_.erase(0, written);
    writeStalled_ = written == 0;
}

void Simulator::lingerForReader()
{
    // Closing the master hangs the slave up and loses what is still queued,
    // so give the reader a moment to take the last lines.
    int emptyChecks = 0;
    for (double waited = 0; waited < kLingerSeconds && !stopRequested(); waited += kLingerStep) {
        waitUntil(elapsed() + kLingerStep);
        if (!pty_)
            return;
        pty_->drainFromReader();
        finishPending();
        // Two empty looks in a row, in case the reader is between reads.
        emptyChecks = pending_.empty() && pty_->unreadBytes() == 0 ? emptyChecks + 1 : 0;
        if (emptyChecks >= 2)
            return;
    }
}

void Simulator::waitUntil(double seconds)
{
    int fd = pty_ ? pty_->masterFd() : -1;
    bool wantWritable = pty_ && !pending_.empty() && !writeStalled_;
    waitForEvents(fd, wantWritable, seconds - elapsed());
}
