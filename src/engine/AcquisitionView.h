#pragma once
// What the acquisition engine tells its front end as things happen: the
// window shows them in its controls, the recorder writes some of them out
// and ignores the rest. Every call has a default that does nothing.
#include "Alarms.h"

#include <QString>

class AcquisitionView {
public:
    virtual ~AcquisitionView() = default;

    // The event log, counted in lines as its clearing limits count them.
    virtual int EventLogLineCount() const { return 0; }
    virtual void ClearEventLog() {}
    virtual void AppendEventLine(const QString& /*line*/) {}
    // Whether the event log takes the line traffic: every line received and
    // the watchdog's countdown. The window shows it; the recorder's event log
    // is the system journal, where a line every two seconds would bury the
    // events that matter.
    virtual bool ShowsLineTraffic() const { return true; }

    // A complete line's texts as received, and their time of arrival (read
    // from the clock once for each of the two rows).
    virtual void ShowReadingTexts(const QString& /*temperature*/, const QString& /*setpoint*/) {}
    virtual void ShowArrivalTimes(const QString& /*temperatureRow*/, const QString& /*setpointRow*/) {}
    // The value labels: "0.00°C", and the extremes with their times.
    virtual void ShowTemperature(const QString& /*text*/) {}
    virtual void ShowSetpoint(const QString& /*text*/) {}
    virtual void ShowHighest(const QString& /*text*/) {}
    virtual void ShowLowest(const QString& /*text*/) {}

    // The port's state after the name ("ttyUSB0" and " Port OPEN").
    virtual void ShowPortStatus(const QString& /*name*/, const QString& /*state*/) {}

    // The sampler: the countdown each tick, and each sample taken.
    virtual void ShowCountdown(const QString& /*text*/) {}
    virtual void ShowLastSample(const QString& /*hhnn*/) {}
    virtual void SampleTaken() {}

    // Logging: a rotation is about to append the next block's record; the
    // session stopped because its file was replaced.
    virtual void BeforeRotation() {}
    virtual void LoggingStopped(const QString& /*why*/) {}

    // An alarm was raised, acknowledged or cleared.
    virtual void AlarmChanged(const AlarmMonitor::Event& /*event*/) {}
    // The system's word on its clock changed: a standing notice while it is
    // not synchronized (an alarm only where the settings ask for one).
    virtual void ClockSyncChanged(bool /*synchronized*/) {}
};
