#pragma once
#include "DateTime.h"

#include <QElapsedTimer>

// Where "now" comes from. Windows and the engine take one by reference so
// that tests can run hours of minutes in milliseconds.
class Clock {
public:
    virtual ~Clock() = default;
    // The local date and time, as the wall clock shows it.
    virtual TDateTime Now() const = 0;
    // Milliseconds on a clock that only moves forward, at the pace of real
    // time: setting the wall clock (or a time server stepping it) does not
    // move it. Durations are measured on it.
    virtual qint64 SteadyMs() const = 0;
    // The wall time that Now() will show when SteadyMs() reads `steadyMs`,
    // unless the clock is set meanwhile.
    virtual TDateTime NowAt(qint64 steadyMs) const { return Now() + (steadyMs - SteadyMs()) / 86400000.0; }
};

class SystemClock final : public Clock {
public:
    SystemClock() { steady_.start(); }
    TDateTime Now() const override { return FromQDateTime(QDateTime::currentDateTime()); }
    qint64 SteadyMs() const override { return steady_.elapsed(); }

private:
    QElapsedTimer steady_;
};
