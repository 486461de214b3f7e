// Faults as a reader on the device meets them, and a pty nobody reads.
#include "FaultBytes.h"
#include "SimHarness.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace {

// Each test gets its own temporary folder for the link and the record. Members are initialised in
// declaration order, so dir exists before link and record are built from it.
struct SimRun {
    QTemporaryDir dir;
    std::string link = dir.filePath("port").toStdString();
    std::string record = dir.filePath("sent.txt").toStdString();
    // The arguments that every test passes, followed by the test's own.
    QStringList args(QStringList more) const
    {
        return QStringList{"--link", QString::fromStdString(link), "--record", QString::fromStdString(record)} + more;
    }
};

bool isReading(const std::string& line)
{
    double t = 0, s = 0;
    return parseReading(line, t, s);
}

// Every line until `count` lines are in, or the device goes away.
std::vector<std::string> readLines(PtyReader& reader, std::size_t count)
{
    std::vector<std::string> lines;
    while (lines.size() < count) {
        // readLine's default deadline of 5 s applies to each line separately.
        auto got = reader.readLine();
        // A timeout or a closed device stops the loop early, so callers compare the size with the
        // count they asked for.
        if (got.status != PtyReader::Status::Line)
            break;
        lines.push_back(got.line);
    }
    return lines;
}

std::vector<std::string> faultsIn(const std::string& record, const std::string& prefix)
{
    std::vector<std::string> found;
    // The record is read again on every call, so a caller that polls sees entries the simulator
    // has just added.
    for (const auto& entry : readRecord(record))
        if (entry.text.starts_with(prefix))
            found.push_back(entry.text);
    return found;
}

}  // namespace

TEST(SimFaults, GarbageArrivesAsOneBadLineBetweenReadings)
{
    SimRun s;
    // Six readings plus one garbage line make the seven lines read below.
    SimProcess sim(s.args({"--interval", "0.05", "--count", "6", "--garbage-at", "0.12"}));
    ASSERT_FALSE(sim.waitForDevice().empty()) << sim.errorText();
    PtyReader reader(s.link);
    auto lines = readLines(reader, 7);
    ASSERT_EQ(lines.size(), 7u);

    // The first line that is not a reading is the garbage; the checks that follow require that it
    // is not first and that no other bad line comes after it.
    auto bad = std::find_if_not(lines.begin(), lines.end(), isReading);
    ASSERT_NE(bad, lines.end());
    EXPECT_GT(bad - lines.begin(), 0) << "the garbage came before any reading";
    EXPECT_TRUE(std::all_of(bad + 1, lines.end(), isReading)) << "more than one bad line";
    const std::string& garbage = *bad;
    EXPECT_NE(garbage.find('\0'), std::string::npos);
    EXPECT_NE(garbage.find('\xFF'), std::string::npos);
    EXPECT_NE(garbage.find('s'), std::string::npos);
    // The garbage holds a CR that is not followed by LF, so a reader cannot take that CR as the
    // line end.
    auto cr = garbage.find('\r');
    ASSERT_NE(cr, std::string::npos);
    EXPECT_NE(garbage[cr + 1], '\n');

    ASSERT_TRUE(sim.waitForExit());
    // Exactly one garbage entry, holding the same bytes the reader received, written as hexBytes
    // writes them.
    EXPECT_EQ(faultsIn(s.record, "#garbage "), std::vector<std::string>{"#garbage " + hexBytes(garbage)});
}

TEST(SimFaults, AnOverlongLineHasItsLengthBeforeTheLineEnd)
{
    SimRun s;
    // Four readings plus the overlong line make five lines.
    SimProcess sim(s.args({"--interval", "0.05", "--count", "4", "--overlong-at", "0.07"}));
    ASSERT_FALSE(sim.waitForDevice().empty()) << sim.errorText();
    PtyReader reader(s.link);
    auto lines = readLines(reader, 5);
    ASSERT_EQ(lines.size(), 5u);

    auto overlong = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.size() > 100; });
    ASSERT_NE(overlong, lines.end());
    // 1000 bytes of body plus the two line-end bytes; the first CR or LF sitting at offset 1000
    // shows that no line end hides inside the body.
    EXPECT_EQ(overlong->size(), 1002u);
    EXPECT_EQ(overlong->find_first_of("\r\n"), 1000u);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), isReading), 4);

    ASSERT_TRUE(sim.waitForExit());
    EXPECT_EQ(faultsIn(s.record, "#overlong"), std::vector<std::string>{"#overlong 1000"});
}

TEST(SimFaults, SilenceHoldsBackReadingsForItsDuration)
{
    SimRun s;
    // 0.2:0.6 silences the device from 0.2 s for 0.6 s, matching the "#silence 0.6" entry checked
    // at the end.
    SimProcess sim(s.args({"--interval", "0.05", "--count", "10", "--silence-at", "0.2:0.6"}));
    ASSERT_FALSE(sim.waitForDevice().empty()) << sim.errorText();
    PtyReader reader(s.link);
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    for (int i = 0; i < 10; ++i) {
        auto got = reader.readLine();
        ASSERT_EQ(got.status, PtyReader::Status::Line);
        ASSERT_TRUE(isReading(got.line));
        arrivals.push_back(std::chrono::steady_clock::now());
    }
    // The largest gap between consecutive arrivals; 550 ms leaves slack under the 650 ms expected
    // between the neighbours.
    std::chrono::steady_clock::duration longestGap{};
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        longestGap = std::max(longestGap, arrivals[i] - arrivals[i - 1]);
    // Readings due from 0.2 s to 0.8 s stay away: 0.15 s and 0.8 s are neighbours.
    EXPECT_GE(longestGap, 550ms);

    ASSERT_TRUE(sim.waitForExit());
    EXPECT_EQ(faultsIn(s.record, "#silence"), std::vector<std::string>{"#silence 0.6"});
}

TEST(SimFaults, HangupTakesTheDeviceAwayAndANewOneComesBack)
{
    SimRun s;
    // With no --count the simulator runs until it is signalled; 0.3:1 takes the device away at 0.3
    // s, and the record logs the pause as "#hangup 1".
    SimProcess sim(s.args({"--interval", "0.05", "--hangup-at", "0.3:1"}));
    std::string first = sim.waitForDevice();
    ASSERT_FALSE(first.empty()) << sim.errorText();
    PtyReader reader(s.link);
    std::size_t before = 0;
    PtyReader::Result got;
    // Reads until something other than a line comes back; a Timeout here fails the assertion that
    // follows.
    while ((got = reader.readLine()).status == PtyReader::Status::Line)
        ++before;
    ASSERT_EQ(got.status, PtyReader::Status::Closed) << "reads must fail once the device is gone";
    EXPECT_GE(before, 1u);
    // The link goes before the device, so it is gone by now, until the return.
    EXPECT_FALSE(pathExists(s.link));

    std::string second = sim.waitForDevice();
    ASSERT_FALSE(second.empty()) << "no new device after the hang-up";
    // The link must now point at the newly announced slave device.
    EXPECT_EQ(linkTarget(s.link), second);
    PtyReader again(s.link);
    ASSERT_TRUE(again.isOpen());
    got = again.readLine();
    ASSERT_EQ(got.status, PtyReader::Status::Line);
    EXPECT_TRUE(isReading(got.line)) << testing::PrintToString(got.line);

    // SIGTERM must end the run with status 0 and remove the link.
    sim.signal(SIGTERM);
    ASSERT_TRUE(sim.waitForExit());
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(pathExists(s.link));
    EXPECT_EQ(faultsIn(s.record, "#hangup"), std::vector<std::string>{"#hangup 1"});
    EXPECT_EQ(faultsIn(s.record, "#reconnect"), std::vector<std::string>{"#reconnect " + second});
}

TEST(SimFaults, AFullPtyDropsWholeLinesAndNeverBlocks)
{
    SimRun s;
    // One line far bigger than a pty holds, and nobody reading: the lines
    // after it cannot start, and the simulator must still finish by itself.
    SimProcess sim(s.args({"--interval", "0.01", "--count", "20", "--backlog", "0", "--overlong-at", "0:100000"}));
    // Twenty readings at 0.01 s take about 0.2 s, so a simulator stuck writing to the full pty
    // would miss the 5 s limit.
    ASSERT_TRUE(sim.waitForExit(5s)) << "the simulator blocked on a full pty";
    EXPECT_EQ(sim.exitCode(), 0) << sim.errorText();

    auto entries = readRecord(s.record);
    // One overlong entry plus twenty "#dropped" entries: no reading reached the device after the
    // line that filled it.
    ASSERT_EQ(entries.size(), 21u);
    EXPECT_EQ(entries[0].text, "#overlong 100000");
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_TRUE(entries[i].text.starts_with("#dropped T")) << entries[i].text;
}

TEST(SimFaults, AReaderArrivingLateGetsFreshWholeLines)
{
    SimRun s;
    SimProcess sim(s.args({"--interval", "0.02", "--overlong-at", "0:100000"}));
    ASSERT_FALSE(sim.waitForDevice().empty()) << sim.errorText();
    // With nobody reading, the 100000-byte line fills the pty; the test waits for the "#flushed"
    // entry that shows the unread bytes were discarded.
    ASSERT_TRUE(waitFor([&] { return !faultsIn(s.record, "#flushed").empty(); }))
        << "unread bytes beyond the backlog were kept";

    // Opened only after the flush, so the lines read must be whole readings, with no tail of the
    // overlong line before them.
    PtyReader reader(s.link);
    auto lines = readLines(reader, 3);
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& line : lines)
        EXPECT_TRUE(isReading(line)) << "not a whole reading: " << line.substr(0, 40);
}
