#pragma once
// The serial port seam over QSerialPort.
//
// The receiver polls: BytesWaiting() pulls whatever the system holds into
// Qt's buffer without blocking, so the count is right whether or not the
// event loop has run since the bytes arrived. readyRead only wakes a front
// end that sleeps between ticks (WhenBytesArrive).
//
// When the device goes away (a USB adapter unplugged, the far end of a
// pseudo-terminal closed) QSerialPort reports ReadError over and over while
// isOpen() stays true, at full CPU. The first ReadError or ResourceError
// closes the port here; from then on nothing is waiting until Open() is
// called again, which is what the receiver's watchdog does.
#include "SerialPort.h"

#include <QSerialPort>
#include <memory>

class QtSerialPort final : public SerialPort {
public:
    // What Qt holds of received bytes at most; more than a minute of a
    // 9600-baud line.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    bool Open(const QString& devicePath) override;
    int BytesWaiting() override;
    bool ReadByte(char& byte) override;
    void PurgeOutput() override;
    void PurgeInput() override;
    void Close() override;
    void WhenBytesArrive(std::function<void()> arrived) override { arrived_ = std::move(arrived); }
    QString LastError() const override;

    // True while a device is open; false before the first Open, after
    // Close, after a failed Open and after the device went away.
    bool IsOpen() const;

private:
    void OnError(QSerialPort* port, QSerialPort::SerialPortError error);
    void CloseAfterLoss();

    std::unique_ptr<QSerialPort> port_;
    QString devicePath_;
    QString lastError_;
    bool deviceLost_ = false;
    std::function<void()> arrived_;
};

// Why an opening failed, in words a user can act on. `accessAllowed` is
// whether this user may read and write the device at all: Qt reports a
// device held by someone else and a device this user may not use alike, as
// a permission error.
QString OpenFailureText(const QString& devicePath, QSerialPort::SerialPortError error,
                        const QString& systemText, bool accessAllowed);
