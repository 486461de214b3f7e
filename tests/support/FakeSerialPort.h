/*
 * A FakeLine holds what a test scripts and inspects: the bytes waiting, whether opening fails and
 * why, and counts of opens, closes and purges. Each FakeSerialPort from FakePortFactory shares
 * that one line, so a port made for a reopen sees the same bytes and counters as the one before
 * it. Send appends bytes and, when a port is open and has asked for a wake-up, calls it, as data
 * arriving on a real line would. Reads take bytes one at a time from the front, and a port that is
 * not open sees none.
 */
#pragma once
// An in-memory serial port: tests feed bytes, script failures, and the
// window reads them through the same seam as a real port.
#include "SerialPort.h"

#include <QByteArray>
#include <functional>
#include <memory>

struct FakeLine {
    QByteArray Pending;        // bytes the driver holds
    bool OpenFails = false;
    QString FailureReason = "No such file or directory";
    int Opens = 0;
    int Closes = 0;
    int Purges = 0;
    QString LastPath;
    bool IsOpen = false;
    std::function<void()> Arrived;  // the open port's wake-up, when its user asked for one

    void Send(const QByteArray& bytes)
    {
        Pending += bytes;
        // An empty send changes nothing, so no wake-up is given for it.
        if (IsOpen && Arrived && !bytes.isEmpty())
            Arrived();
    }
};

class FakeSerialPort final : public SerialPort {
public:
    explicit FakeSerialPort(std::shared_ptr<FakeLine> line) : line_(std::move(line)) {}
    // Closing here counts a close for a port dropped while still open.
    ~FakeSerialPort() override { Close(); }

    bool Open(const QString& path) override
    {
        line_->LastPath = path;
        ++line_->Opens;
        if (line_->OpenFails)
            return false;
        line_->IsOpen = opened_ = true;
        return true;
    }
    int BytesWaiting() override { return opened_ ? static_cast<int>(line_->Pending.size()) : 0; }
    bool ReadByte(char& byte) override
    {
        if (!opened_ || line_->Pending.isEmpty())
            return false;
        byte = line_->Pending.front();
        line_->Pending.remove(0, 1);
        return true;
    }
    void PurgeOutput() override { ++line_->Purges; }
    // Unlike PurgeOutput, this also throws away the bytes the driver holds.
    void PurgeInput() override
    {
        ++line_->Purges;
        line_->Pending.clear();
    }
    void Close() override
    {
        // opened_ belongs to this port, so a port that never opened, or one already closed,
        // neither counts a close nor marks the shared line closed.
        if (opened_) {
            ++line_->Closes;
            line_->IsOpen = opened_ = false;
        }
    }
    void WhenBytesArrive(std::function<void()> arrived) override { line_->Arrived = std::move(arrived); }
    QString LastError() const override { return line_->FailureReason; }

private:
    std::shared_ptr<FakeLine> line_;
    bool opened_ = false;
};

inline SerialPortFactory FakePortFactory(const std::shared_ptr<FakeLine>& line)
{
    return [line] { return std::make_unique<FakeSerialPort>(line); };
}
