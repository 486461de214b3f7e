/*
 * Checks two text helpers of the serial backend: how a port name turns into a device path, and
 * what message a failed open shows. Bare names go under /dev/, and names that start with "/" are
 * used as they stand. Each failure message must name the path and say something the user can act
 * on.
 */
#include "QtSerialPort.h"
#include "SerialPort.h"

#include <gtest/gtest.h>

TEST(DevicePathForPort, NamesLiveUnderDevPathsStandAsGiven)
{
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"ttyS1", "/dev/ttyS1"},
        {"pts/3", "/dev/pts/3"},
        {"/tmp/incubator", "/tmp/incubator"},
        {"/dev/serial/by-id/usb-x", "/dev/serial/by-id/usb-x"},
        {"", "/dev/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DevicePathForPort(QString::fromUtf8(c.name)), QString::fromUtf8(c.path)) << c.name;
}

TEST(OpenFailureText, TellsTheUserWhatToDo)
{
    const QString path = QStringLiteral("/dev/ttyUSB0");
    const struct {
        // The error kind, the system's own text and whether access is allowed together choose the
        // message; mentions lists the words it must contain.
        QSerialPort::SerialPortError error;
        const char* systemText;
        bool accessAllowed;
        std::vector<const char*> mentions;
    } cases[] = {
        {QSerialPort::DeviceNotFoundError, "No such file or directory", true, {"does not exist"}},
        // A lock file held by another program and EBUSY come as permission errors.
        {QSerialPort::PermissionError, "Permission error while locking the device", true, {"in use by another program"}},
        {QSerialPort::PermissionError, "Device or resource busy", true, {"in use by another program"}},
        {QSerialPort::PermissionError, "Permission denied", false, {"Permission denied", "dialout"}},
        {QSerialPort::UnknownError, "Is a directory", true, {"cannot be opened", "Is a directory"}},
    };
    for (const auto& c : cases) {
        const QString text = OpenFailureText(path, c.error, QString::fromUtf8(c.systemText), c.accessAllowed);
        // Every message, whatever the cause, names the path that failed.
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        for (const char* word : c.mentions)
            EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << text.toStdString() << " lacks " << word;
    }
}
