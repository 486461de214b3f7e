#pragma once
#include "DateTime.h"

// Where "now" comes from. Windows take one by reference so that tests can run
// hours of minutes in milliseconds.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TDateTime Now() const = 0;
};

class SystemClock final : public Clock {
public:
    TDateTime Now() const override { return FromQDateTime(QDateTime::currentDateTime()); }
};
