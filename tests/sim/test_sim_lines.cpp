// Reading lines as a reader on the device gets them, and the record of them.
#include "SimHarness.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <regex>
#include <unistd.h>

namespace {
std::string inDir(const QTemporaryDir& dir, const char* name)
{
    return dir.filePath(name).toStdString();
}
}  // namespace

TEST(SimLines, ArriveWholeInTheReadingFormatAndMatchTheRecord)
{
    QTemporaryDir dir;
    const std::string link = inDir(dir, "port"), record = inDir(dir, "sent.txt");
    SimProcess sim({"--link", QString::fromStdString(link), "--interval", "0.05", "--count", "15", "--seed", "3",
                    "--setpoint", "36.5", "--record", QString::fromStdString(record)});
    std::string device = sim.waitForDevice();
    ASSERT_FALSE(device.empty()) << sim.errorText();
    EXPECT_EQ(linkTarget(link), device);

    PtyReader reader(link);
    ASSERT_TRUE(reader.isOpen());
    std::vector<std::string> received;
    for (int i = 0; i < 15; ++i) {
        auto got = reader.readLine();
        ASSERT_EQ(got.status, PtyReader::Status::Line) << "line " << i;
        double temperature = 0, setpoint = 0;
        ASSERT_TRUE(parseReading(got.line, temperature, setpoint)) << testing::PrintToString(got.line);
        EXPECT_EQ(setpoint, 36.5);
        EXPECT_NEAR(temperature, 36.5, 0.35);
        received.push_back(got.line.substr(0, got.line.size() - 2));
    }

    ASSERT_TRUE(sim.waitForExit());
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(pathExists(link)) << "the link must go with the simulator";

    auto entries = readRecord(record);
    EXPECT_EQ(recordedReadings(entries), received);
    const std::regex stampForm(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})");
    for (const auto& entry : entries) {
        ASSERT_TRUE(std::regex_match(entry.stamp, stampForm)) << entry.stamp;
        auto stamp = QDateTime::fromString(QString::fromStdString(entry.stamp), Qt::ISODateWithMs);
        EXPECT_LT(std::abs(stamp.secsTo(QDateTime::currentDateTime())), 60) << "local time, not UTC";
    }
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const RecordEntry& a, const RecordEntry& b) { return a.stamp < b.stamp; }));
}

TEST(SimLines, KeepComingWhenTheReaderClosesAndReopensThePort)
{
    QTemporaryDir dir;
    const std::string link = inDir(dir, "port");
    SimProcess sim({"--link", QString::fromStdString(link), "--interval", "0.02"});
    ASSERT_FALSE(sim.waitForDevice().empty()) << sim.errorText();
    // A reader that reopens the port, several times, with gaps between:
    // the device must stay up all along.
    for (int round = 0; round < 3; ++round) {
        {
            PtyReader reader(link);
            ASSERT_TRUE(reader.isOpen()) << "round " << round;
            auto got = reader.readLine();
            ASSERT_EQ(got.status, PtyReader::Status::Line) << "round " << round;
        }
        // Closed for a few lines' time: what is sent meanwhile must not
        // break the device.
        QThread::msleep(100);
    }
    sim.signal(SIGTERM);
    ASSERT_TRUE(sim.waitForExit());
    EXPECT_EQ(sim.exitCode(), 0) << sim.errorText();
}

TEST(SimLines, SameSeedGivesSameLinesAndStartTempStartsThere)
{
    QTemporaryDir dir;
    struct Run {
        QStringList extra;
        std::string record;
        std::unique_ptr<SimProcess> sim;
    };
    std::vector<Run> runs(5);
    runs[0].extra = {"--seed", "5"};
    runs[1].extra = {"--seed", "5"};
    runs[2].extra = {"--seed", "6"};
    runs[3].extra = {"--seed", "5", "--start-temp", "21.5"};
    runs[4].extra = {"--seed", "5", "--drift-at", "0.02:0.04:-3"};  // readings 2 to 5 drift
    // Side by side: nobody reads, so each waits its moment at the end.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::string n = std::to_string(i);
        runs[i].record = inDir(dir, ("sent" + n).c_str());
        QStringList args = {"--link", QString::fromStdString(inDir(dir, ("port" + n).c_str())), "--interval",
                            "0.01", "--count", "8", "--record", QString::fromStdString(runs[i].record)};
        runs[i].sim = std::make_unique<SimProcess>(args + runs[i].extra);
    }
    for (auto& run : runs) {
        ASSERT_TRUE(run.sim->waitForExit());
        EXPECT_EQ(run.sim->exitCode(), 0) << run.sim->errorText();
    }
    auto lines = [](const Run& run) { return recordedReadings(readRecord(run.record)); };
    ASSERT_EQ(lines(runs[0]).size(), 8u);
    EXPECT_EQ(lines(runs[0]), lines(runs[1]));
    EXPECT_NE(lines(runs[0]), lines(runs[2]));

    double temperature = 0, setpoint = 0;
    ASSERT_FALSE(lines(runs[3]).empty());
    ASSERT_TRUE(parseReading(lines(runs[3]).front() + "\r\n", temperature, setpoint));
    EXPECT_NEAR(temperature, 21.5, 0.35);
    EXPECT_EQ(setpoint, 37.0);

    ASSERT_EQ(lines(runs[4]).size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) {
        double plain = 0, drifted = 0;
        ASSERT_TRUE(parseReading(lines(runs[0])[k] + "\r\n", plain, setpoint));
        ASSERT_TRUE(parseReading(lines(runs[4])[k] + "\r\n", drifted, setpoint));
        EXPECT_NEAR(drifted - plain, k >= 2 && k < 6 ? -3.0 : 0.0, 0.011) << k;
    }
}

TEST(SimLines, ScheduleFollowsAnAcceleratedClock)
{
    if (access("/usr/bin/faketime", X_OK) != 0)
        GTEST_SKIP() << "faketime is not installed";
    QTemporaryDir dir;
    const std::string record = inDir(dir, "sent.txt");
    // Twelve seconds of readings at sixty times the speed. The sanitizer
    // runtime must let faketime's library load before it.
    SimProcess sim({"--link", QString::fromStdString(inDir(dir, "port")), "--interval", "2", "--count", "7",
                    "--record", QString::fromStdString(record)},
                   {"env", "ASAN_OPTIONS=verify_asan_link_order=0", "faketime", "-f", "+0 x60"});
    ASSERT_TRUE(sim.waitForExit(6s)) << "the schedule did not speed up with the clock";
    EXPECT_EQ(sim.exitCode(), 0) << sim.errorText();

    auto entries = readRecord(record);
    ASSERT_EQ(entries.size(), 7u);
    auto first = QDateTime::fromString(QString::fromStdString(entries.front().stamp), Qt::ISODateWithMs);
    auto last = QDateTime::fromString(QString::fromStdString(entries.back().stamp), Qt::ISODateWithMs);
    // Two seconds apart on the faked wall clock, on average: at sixty times
    // the speed a millisecond of real delay moves a single stamp by 60 ms,
    // so single gaps say little on a busy machine.
    // Real time would give 33 ms.
    double meanGap = first.msecsTo(last) / 6.0;
    EXPECT_GT(meanGap, 1500) << entries.front().stamp << " to " << entries.back().stamp;
    EXPECT_LT(meanGap, 3000) << entries.front().stamp << " to " << entries.back().stamp;
}
