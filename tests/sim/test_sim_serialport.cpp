// The program reads the device through QSerialPort: it must open the link,
// read the lines, and reopen the port as the watchdog does.
#include "SimHarness.h"

#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {
// Each pass waits up to 20 ms for data and takes a line only once a whole one is buffered, so a
// reading still arriving is left to complete; the line keeps its line end, which parseReading
// receives as it is.
std::string readLineFrom(QSerialPort& port)
{
    std::string line;
    waitFor([&] {
        port.waitForReadyRead(20);
        if (port.canReadLine())
            line = port.readLine().toStdString();
        return !line.empty();
    });
    return line;
}
}  // namespace

TEST(SimSerialPort, QSerialPortReadsTheLinesAndReopensThePort)
{
    QTemporaryDir dir;
    const QString link = dir.filePath("port");
    SimProcess sim({"--link", link, "--interval", "0.05"});
    ASSERT_FALSE(sim.waitForDevice().empty()) << sim.errorText();

    // Two rounds open and close the same link with 9600 baud, 8 data bits, no parity and one stop
    // bit, reading two lines each, so the device must survive a close and reopen through
    // QSerialPort too.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QSerialPort port(link);
        port.setBaudRate(9600);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
        for (int i = 0; i < 2; ++i) {
            double temperature = 0, setpoint = 0;
            std::string line = readLineFrom(port);
            EXPECT_TRUE(parseReading(line, temperature, setpoint)) << testing::PrintToString(line);
        }
        port.close();
    }
    sim.signal(SIGTERM);
    ASSERT_TRUE(sim.waitForExit());
    EXPECT_EQ(sim.exitCode(), 0) << sim.errorText();
}
