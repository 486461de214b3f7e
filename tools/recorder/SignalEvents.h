#pragma once
// Signals as events of the event loop. The signals are blocked and read from
// a signalfd when the loop gets to them, so no handler ever runs in the
// middle of a step: a logged minute being written is finished first, and
// nothing is written half.
#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <initializer_list>
#include <memory>

class SignalEvents final : public QObject {
public:
    // Blocks the signals in the calling thread and in every thread it starts
    // later: call it first thing in main, before any thread exists.
    static void Block(std::initializer_list<int> signalNumbers);

    // Calls `handler` with each blocked signal that arrives. Raises
    // std::runtime_error when the signalfd cannot be made.
    explicit SignalEvents(std::function<void(int)> handler);
    ~SignalEvents() override;

private:
    void Read();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(int)> handler_;
};
