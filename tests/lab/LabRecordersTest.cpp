// The lab window over real recorders, each a built harvix-recorder on its
// own simulated incubator, asked for its /status.json as a lab asks them:
// three (one in alarm, one stopped, one normal) read off their tiles, and
// thirty, on the window's own ten-second refresh, where one incubator that
// drifts turns its tile red within 20 seconds.
#include "FakeClock.h"
#include "LabProcesses.h"
#include "LabWindow.h"
#include "TileRules.h"

#include <QElapsedTimer>
#include <QMdiArea>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class LabRecordersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        area.resize(1044, 762);
        area.show();
    }

    // The window over `addresses`; `refreshMs` 0: refreshed by hand.
    TLabWindow& Open(const QStringList& addresses, int refreshMs = 0)
    {
        {
            QSettings store(dir.filePath("harvix.ini"), QSettings::IniFormat);
            store.setValue("lab/recorders", addresses.join(","));
        }
        LabServices services{clock,
                             [this] { return std::make_unique<QSettings>(dir.filePath("harvix.ini"), QSettings::IniFormat); },
                             [](const QUrl&) {}};
        services.refreshMs = refreshMs > 0 ? refreshMs : 3600 * 1000;
        window = new TLabWindow(&area, services);
        return *window;
    }

    LabTile* TileOf(const QString& key) const
    {
        for (LabTile* t : window->Tiles())
            if (t->Key() == key)
                return t;
        return nullptr;
    }

    // Refreshes by hand every half second until `condition` holds.
    bool RefreshUntil(const std::function<bool()>& condition, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            window->Refresh();
            if (QTest::qWaitFor(condition, 500))
                return true;
        }
        return false;
    }

    QStringList Names() const
    {
        QStringList names;
        for (LabTile* t : window->Tiles())
            names << t->NameLabel->text();
        return names;
    }

    QTemporaryDir dir;
    FakeClock clock{EncodeDateTime(2026, 12, 16, 9, 0, 0)};
    QMdiArea area;
    TLabWindow* window = nullptr;
};

const QRegularExpression kTemperatureText("^3[5-9]\\.[0-9]{2} °C$");

}  // namespace

TEST_F(LabRecordersTest, AnAlarmFirstAStoppedRecorderGreyAndANormalOneGreen)
{
    // incubator-b's high limit lies below its temperature: an alarm at its
    // first reading.
    Incubator normal{"incubator-a", 37.0, {}, {}, {}}, alarm{"incubator-b", 37.0, {}, {}, {}},
        stopped{"incubator-c", 37.0, {}, {}, {}};
    normal.Start(dir, 1);
    alarm.Start(dir, 2, {}, {"--alarm-high", "30", "--alarm-delay", "0"});
    stopped.Start(dir, 3);
    TLabWindow& w = Open({normal.metrics, alarm.metrics, stopped.metrics});

    // Each recorder has had a reading, and its alarm raised, before the
    // window shows it so.
    const auto shows = [&](const Incubator& i, TileState state) {
        const LabTile* t = TileOf(i.metrics);
        return t && t->State() == state;
    };
    ASSERT_TRUE(RefreshUntil(
        [&] { return shows(normal, TileState::Normal) && shows(alarm, TileState::Alarm) && shows(stopped, TileState::Normal); },
        20000))
        << Names().join(", ").toStdString();

    for (const Incubator* i : {&normal, &alarm, &stopped}) {
        const LabTile* t = TileOf(i->metrics);
        SCOPED_TRACE(i->name.toStdString());
        EXPECT_EQ(t->NameLabel->text(), i->name);
        EXPECT_TRUE(kTemperatureText.match(t->TemperatureLabel->text()).hasMatch()) << t->TemperatureLabel->text().toStdString();
        EXPECT_EQ(t->SetpointLabel->text(), "setpoint 37.00 °C");
    }
    EXPECT_EQ(TileOf(alarm.metrics)->StateLabel->text(), "ALARM");
    EXPECT_EQ(TileOf(alarm.metrics)->Face(), TileColour(TileState::Alarm));
    EXPECT_EQ(TileOf(normal.metrics)->StateLabel->text(), "normal");
    EXPECT_EQ(TileOf(normal.metrics)->Face(), TileColour(TileState::Normal));
    EXPECT_EQ(Names(), (QStringList{"incubator-b", "incubator-a", "incubator-c"}));

    // Killed, as a crash or a pulled plug leaves it: the tile keeps its
    // name, turns grey and says since when nothing came.
    stopped.recorder->Signal(SIGKILL);
    ASSERT_TRUE(stopped.recorder->WaitForExit());
    clock.AdvanceSeconds(120);
    w.Refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(stopped, TileState::NoAnswer); }, 5000));
    const LabTile* s = TileOf(stopped.metrics);
    EXPECT_EQ(s->NameLabel->text(), "incubator-c");
    EXPECT_EQ(s->StateLabel->text(), "no answer since 09:00");
    EXPECT_EQ(s->Face(), TileColour(TileState::NoAnswer));
    EXPECT_TRUE(s->toolTip().contains("refused")) << s->toolTip().toStdString();
    // The others answered this refresh as before.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(alarm, TileState::Alarm) && shows(normal, TileState::Normal); }, 5000));
    EXPECT_EQ(Names(), (QStringList{"incubator-b", "incubator-a", "incubator-c"}));
}

TEST_F(LabRecordersTest, ThirtyRecordersOneDriftsAndItsTileTurnsRedWithinTwentySeconds)
{
    constexpr int kCount = 30;
    constexpr int kDriftAfterS = 30;
    std::vector<std::unique_ptr<Incubator>> lab;
    QStringList addresses;
    // The one that drifts is started last, so that the others are up by the
    // time its drift begins; it alone alarms at once (no delay).
    QElapsedTimer sinceDriftingStart;
    for (int i = 0; i < kCount; ++i) {
        lab.push_back(std::make_unique<Incubator>(Incubator{QString("incubator-%1").arg(i, 2, 10, QChar('0')), 37.0, {}, {}, {}}));
        const bool drifts = i == kCount - 1;
        if (drifts)
            sinceDriftingStart.start();
        lab.back()->Start(dir, i + 1,
                          drifts ? QStringList{"--drift-at", QString("%1:600:3").arg(kDriftAfterS)} : QStringList{},
                          drifts ? QStringList{"--alarm-delay", "0"} : QStringList{});
        ASSERT_FALSE(lab.back()->metrics.isEmpty());
        addresses << lab.back()->metrics;
    }
    const QString drifting = addresses.back();
    TLabWindow& w = Open(addresses, 10000);
    ASSERT_EQ(w.Tiles().size(), static_cast<size_t>(kCount));

    // Every tile green before the drift begins (a recorder that had no
    // reading at the first refresh has one at the next).
    const auto allNormal = [&] {
        return std::all_of(w.Tiles().begin(), w.Tiles().end(), [](LabTile* t) { return t->State() == TileState::Normal; });
    };
    ASSERT_TRUE(QTest::qWaitFor(allNormal, 25000)) << Names().join(", ").toStdString();
    const qint64 driftAtMs = kDriftAfterS * 1000;
    ASSERT_LT(sinceDriftingStart.elapsed(), driftAtMs) << "the lab came up too slowly to see the drift begin";

    ASSERT_TRUE(QTest::qWaitFor([&] { return TileOf(drifting)->State() == TileState::Alarm; },
                                static_cast<int>(driftAtMs + 20000 - sinceDriftingStart.elapsed())))
        << "no alarm within 20 s of the drift: " << TileOf(drifting)->StateLabel->text().toStdString();
    EXPECT_GE(sinceDriftingStart.elapsed(), driftAtMs) << "red before the drift began";
    EXPECT_EQ(TileOf(drifting)->Face(), TileColour(TileState::Alarm));
    EXPECT_EQ(w.Tiles().front()->Key(), drifting) << "the tile in alarm stands first";
    for (LabTile* t : w.Tiles()) {
        if (t->Key() != drifting) {
            EXPECT_EQ(t->State(), TileState::Normal) << t->NameLabel->text().toStdString();
        }
    }
}
