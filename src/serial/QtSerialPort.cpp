#include "QtSerialPort.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>
#include <climits>
#include <unistd.h>

namespace {

// Symlinks (udev's /dev/serial/by-id names, a simulator's link) are resolved
// so that the lock file QSerialPort takes is named after the device itself:
// then the device and every link to it exclude each other.
QString DeviceBehind(const QString& devicePath)
{
    const QFileInfo info(devicePath);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool MayReadAndWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}

} // namespace

QString OpenFailureText(const QString& devicePath, QSerialPort::SerialPortError error,
                        const QString& systemText, bool accessAllowed)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("%1 does not exist.").arg(devicePath);
    case QSerialPort::PermissionError:
        // Qt reports a lock held by another program, a device opened
        // exclusively elsewhere (EBUSY) and a device this user may not open
        // (EACCES) all as a permission error.
        if (accessAllowed)
            return QStringLiteral("%1 is in use by another program.").arg(devicePath);
        return QStringLiteral("Permission denied for %1: this user is not allowed to use serial "
                              "ports (on Debian, add the user to the dialout group and log in "
                              "again).")
            .arg(devicePath);
    default:
        return QStringLiteral("%1 cannot be opened: %2").arg(devicePath, systemText);
    }
}

QtSerialPort::QtSerialPort() = default;

QtSerialPort::~QtSerialPort() = default;

bool QtSerialPort::Open(const QString& devicePath)
{
    Close();
    devicePath_ = devicePath;
    if (devicePath.isEmpty()) {
        lastError_ = QStringLiteral("No serial port has been chosen.");
        return false;
    }

    const QString device = DeviceBehind(devicePath);
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(device);
    // QSerialPort writes these when it opens. It also puts the line in raw
    // mode and writes its flow control setting (none); everything else stays
    // as the driver has it. The driver's queue sizes cannot be set on Linux:
    // a tty holds a fixed 4 KiB, more than a 600 ms tick at 9600 baud brings.
    port->setBaudRate(QSerialPort::Baud9600);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    // Qt reads whatever the system holds into an unbounded buffer of its
    // own; a flooded line would fill memory. Bounded, the rest waits in the
    // system's queue and the sender is held back.
    port->setReadBufferSize(kReadBufferBytes);

    QSerialPort* watched = port.get();
    QObject::connect(watched, &QSerialPort::errorOccurred, watched,
                     [this, watched](QSerialPort::SerialPortError error) { OnError(watched, error); });
    QObject::connect(watched, &QSerialPort::readyRead, watched, [this] {
        if (arrived_)
            arrived_();
    });

    // Exclusive on two levels: QSerialPort takes a lock file for the device
    // and sets TIOCEXCL, so a second open(2) fails with EBUSY (except for
    // root, whom the kernel lets through; the lock file still stops programs
    // that honour it).
    if (!port->open(QIODevice::ReadWrite)) {
        lastError_ = OpenFailureText(devicePath, port->error(), port->errorString(),
                                     MayReadAndWrite(device));
        return false;
    }
    port_ = std::move(port);

    // A pseudo-terminal has no RTS line and refuses this ("unsupported
    // operation"); a line that cannot raise RTS still counts as open.
    port_->setRequestToSend(true);
    return true;
}

int QtSerialPort::BytesWaiting()
{
    if (!IsOpen())
        return 0;
    // QSerialPort only moves bytes from the system into its buffer when its
    // read notifier fires in the event loop or a wait function runs. A wait
    // with no time-out is one poll(2) and at most one read(2): the count below
    // then includes what arrived since the event loop last ran.
    port_->waitForReadyRead(0);
    if (deviceLost_) {
        CloseAfterLoss();
        return 0;
    }
    return static_cast<int>(std::min<qint64>(port_->bytesAvailable(), INT_MAX));
}

bool QtSerialPort::ReadByte(char& byte)
{
    if (!IsOpen())
        return false;
    if (port_->bytesAvailable() == 0) {
        port_->waitForReadyRead(0);
        if (deviceLost_) {
            CloseAfterLoss();
            return false;
        }
    }
    return port_->getChar(&byte);
}

void QtSerialPort::PurgeOutput()
{
    if (IsOpen())
        port_->clear(QSerialPort::Output);
}

void QtSerialPort::PurgeInput()
{
    if (!IsOpen())
        return;
    // Flushes the system's queue; Qt 6.4 empties its own buffer here too, the
    // skip keeps that true whatever Qt does.
    port_->clear(QSerialPort::Input);
    port_->skip(port_->bytesAvailable());
}

void QtSerialPort::Close()
{
    port_.reset();
    deviceLost_ = false;
}

QString QtSerialPort::LastError() const
{
    return lastError_;
}

bool QtSerialPort::IsOpen() const
{
    return port_ && port_->isOpen();
}

void QtSerialPort::OnError(QSerialPort* port, QSerialPort::SerialPortError error)
{
    // NoError follows open() and every setter, TimeoutError every empty
    // poll, UnsupportedOperationError the RTS request on a pseudo-terminal:
    // only a failing read means the device is gone.
    if (port != port_.get() || deviceLost_)
        return;
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    deviceLost_ = true;
    lastError_ = QStringLiteral("%1 went away (unplugged or hung up).").arg(devicePath_);
    // This runs inside QSerialPort's read handler, whose notifier close()
    // deletes: close once control is back in the event loop (or sooner, in
    // BytesWaiting or ReadByte).
    QMetaObject::invokeMethod(
        port,
        [this, port] {
            if (port == port_.get())
                CloseAfterLoss();
        },
        Qt::QueuedConnection);
}

void QtSerialPort::CloseAfterLoss()
{
    // The QSerialPort object stays until the next Open or Close: this may run
    // from an event delivered to it.
    if (port_ && port_->isOpen())
        port_->close();
}
