// The lab window against recorder addresses that try to flood it or hold it
// (an endless chunked body, an endless body without length, endless header
// lines, an answer dripped a byte at a time), served by a python3 child on
// 127.0.0.1, beside a healthy recorder served from inside the test.
#include "CannedRecorder.h"
#include "FakeClock.h"
#include "LabWindow.h"
#include "TileRules.h"

#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace {

// The test process's peak resident memory so far (VmHWM), in bytes.
qint64 PeakResidentBytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

bool Answered(const LabTile* t) { return t && t->StateLabel->text() != "waiting for an answer"; }

}  // namespace

TEST(LabFlood, NoAnswerFloodsTheWindowOrHoldsItsTilesAndTheHealthyOneStaysGreen)
{
    QTemporaryDir dir;
    const QByteArray document = StatusDocument("incubator-d", "normal", 37.0, 37.0);
    {
        QFile f(dir.filePath("status.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(document);
    }
    QProcess server;
    server.start("python3", {TESTS_DIR "/lab/flood_server.py", "--document", dir.filePath("status.json")});
    std::map<QString, QString> address;  // way -> 127.0.0.1:port
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (server.canReadLine()) {
                const QList<QByteArray> words = server.readLine().trimmed().split(' ');
                if (words.size() == 2)
                    address[QString::fromUtf8(words[0])] = "127.0.0.1:" + QString::fromUtf8(words[1]);
            }
            return address.size() == 4 || server.state() == QProcess::NotRunning;
        },
        10000));
    ASSERT_EQ(address.size(), 4u) << server.readAllStandardError().constData();

    CannedRecorder healthy;
    healthy.Serve("/status.json", StatusDocument("incubator-a", "normal", 37.12, 37.0));
    QSettings(dir.filePath("harvix.ini"), QSettings::IniFormat)
        .setValue("lab/recorders", QStringList{healthy.Address(), address["chunked"], address["body"],
                                               address["headers"], address["drip"]}
                                       .join(","));

    const qint64 peakBefore = PeakResidentBytes();
    FakeClock clock{EncodeDateTime(2026, 12, 16, 9, 0, 0)};
    QMdiArea area;
    area.resize(1044, 762);
    area.show();
    LabServices services{clock, [&] { return std::make_unique<QSettings>(dir.filePath("harvix.ini"), QSettings::IniFormat); },
                         {}};
    services.refreshMs = 3600 * 1000;
    services.timeoutMs = 1500;
    auto* window = new TLabWindow(&area, services);
    const auto tile = [&](const QString& key) -> LabTile* {
        for (LabTile* t : window->Tiles())
            if (t->Key() == key)
                return t;
        return nullptr;
    };

    // Each flood is refused by its limit (the tool tip says which); the
    // dripping recorder answers whole the first time.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            bool all = Answered(tile(healthy.Address()));
            for (const auto& [way, a] : address)
                all = all && Answered(tile(a));
            return all;
        },
        5000));
    const struct {
        const char* way;
        const char* reason;
    } floods[] = {
        {"chunked", "the answer is larger than 256 KiB"},
        {"body", "the answer is larger than 256 KiB"},
        {"headers", "the answer's head is longer than 16 KiB"},
    };
    for (const auto& f : floods) {
        SCOPED_TRACE(f.way);
        const LabTile* t = tile(address[f.way]);
        EXPECT_EQ(t->State(), TileState::NoAnswer);
        EXPECT_EQ(t->StateLabel->text(), "no answer since 09:00");
        EXPECT_TRUE(t->toolTip().contains(f.reason)) << t->toolTip().toStdString();
    }
    EXPECT_EQ(tile(address["drip"])->StateLabel->text(), "normal");
    EXPECT_EQ(tile(healthy.Address())->StateLabel->text(), "normal");

    // Refreshed a few times: the floods come again each time, the healthy
    // tile stays green, and the dripping one says its answer is late once
    // the deadline has passed, though a byte came every 0.2 s.
    for (int refresh = 1; refresh <= 3; ++refresh) {
        SCOPED_TRACE(refresh);
        clock.AdvanceSeconds(60);
        window->Refresh();
        QTest::qWait(2000);
        EXPECT_EQ(tile(healthy.Address())->State(), TileState::Normal);
        EXPECT_EQ(tile(healthy.Address())->StateLabel->text(), "normal");
        const LabTile* drip = tile(address["drip"]);
        EXPECT_EQ(drip->State(), TileState::NoAnswer);
        EXPECT_EQ(drip->StateLabel->text(), "no answer since 09:00");
        EXPECT_EQ(drip->TemperatureLabel->text(), "--.-- °C");
        EXPECT_TRUE(drip->toolTip().contains("the answer was still coming after 1.5 s")) << drip->toolTip().toStdString();
        for (const auto& f : floods)
            EXPECT_TRUE(tile(address[f.way])->toolTip().contains(f.reason)) << f.way;
    }
    const qint64 grown = PeakResidentBytes() - peakBefore;
    EXPECT_LT(grown, 64 * 1024 * 1024) << "peak resident memory grew by " << grown / (1024 * 1024) << " MiB";

    delete window;
    server.kill();
    server.waitForFinished();
}
