#pragma once
// The serial line as the receiver uses it: the port is polled from the
// timers, a byte at a time. A front end that sleeps between ticks can be
// woken when bytes arrive.
#include <QString>
#include <functional>
#include <memory>

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Opens the device exclusively at 9600 baud, 8 data bits, no parity, one
    // stop bit, and raises RTS. False with LastError() set when it cannot.
    virtual bool Open(const QString& devicePath) = 0;
    virtual int BytesWaiting() = 0;
    virtual bool ReadByte(char& byte) = 0;
    virtual void PurgeOutput() = 0;
    virtual void PurgeInput() = 0;
    virtual void Close() = 0;
    // Called from the event loop when bytes have arrived while the port is
    // open; they stay where BytesWaiting() counts them. A port that cannot
    // tell ignores it, and its bytes are found by the next tick that polls.
    virtual void WhenBytesArrive(std::function<void()> arrived) { (void)arrived; }
    // The system's reason for the last failure, in words a user can act on.
    virtual QString LastError() const = 0;
};

using SerialPortFactory = std::function<std::unique_ptr<SerialPort>()>;

// The device a port name stands for: a name is looked up under /dev/, a name
// that starts with "/" is a path already.
QString DevicePathForPort(const QString& name);
