#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, a terminal closed) as
// events of the window's event loop, so that the window ends as from its
// menu, its log closed and its journal told why. A handler that only writes
// the signal's number into a pipe, read by the loop: nothing is blocked, so
// the programs the window starts (a spreadsheet, a mail) get their signals
// as always, and their handlers are the default again once they run.
#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

class StopSignals final : public QObject {
public:
    // Calls `stop` with the signal's number, once per signal that arrives.
    // Only one may exist at a time.
    explicit StopSignals(std::function<void(int)> stop);
    ~StopSignals() override;

private:
    void Read();

    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(int)> stop_;
};
