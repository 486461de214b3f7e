// The lab window in Prometheus mode against a real Prometheus that scrapes
// three recorders played inside the test (the recorder's own exposition text
// and a status document that agree): the same tiles as asked of the
// recorders directly, sparklines from the range query, and every tile grey
// when Prometheus goes.
#include "CannedRecorder.h"
#include "Exposition.h"
#include "EngineStatus.h"
#include "StatusJsonWriter.h"
#include "Formats.h"
#include "HttpFetch.h"
#include "LabWindow.h"
#include "RecorderProcess.h"
#include "Sparkline.h"

#include <QDateTime>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// One recorder as played in the test; `state` is the name OverallState is expected to derive from
// the other fields.
struct Played {
    const char* name;
    const char* state;
    double temperature;
    bool portOpen;
    bool deviation;
};

// Three recorders, one per state: only incubator-b has the deviation alarm, and only incubator-c
// has its port closed.
const Played kLab[] = {
    {"incubator-a", "normal", 37.12, true, false},
    {"incubator-b", "alarm", 34.10, true, true},
    {"incubator-c", "port-failed", 36.95, false, false},
};

// One snapshot gives both the exposition and the status document.
EngineStatus Snapshot(const Played& p)
{
    EngineStatus e;
    // Assigning through the base reference sets only the EngineSnapshot part, stamped with the
    // current time and UTC offset; the EngineStatus fields below are then filled in by hand.
    static_cast<EngineSnapshot&>(e) = NoEngineSnapshot({QDateTime::currentMSecsSinceEpoch(), QDateTime::currentDateTime().offsetFromUtc()});
    e.name = p.name;
    e.portOpen = p.portOpen;
    e.loggingOn = true;
    // The last reading just now: the incubator is alive.
    e.reading = ReadingSnapshot{e.now, p.temperature, 37.0};
    e.lineSilent = false;
    // The deviation flag drives only the first alarm; the others stay as the snapshot left them.
    e.alarms[0].active = p.deviation;
    // The state is derived, not copied from `p`, and the EXPECT below fails the test if the
    // derivation disagrees with what the row claims.
    e.state = OverallState(e);
    EXPECT_EQ(EngineStateName(e.state), p.state) << p.name;
    return e;
}

// Built from the same snapshot as the status document, so a scrape and a direct fetch describe one
// recorder alike.
QByteArray Metrics(const Played& p) { return ExpositionText(p.name, Snapshot(p)); }

// What a user reads off a tile.
struct Seen {
    // Every field must match for two tiles to count as the same; PrintTo lets gtest show a
    // mismatch readably.
    QString name, temperature, setpoint, state, page;
    QColor face;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os)
{
    *os << s.name.toStdString() << " | " << s.temperature.toStdString() << " | " << s.setpoint.toStdString() << " | "
        << s.state.toStdString() << " | " << s.page.toStdString() << " | " << s.face.name().toStdString();
}

// Kept in Tiles() order, so two windows compare equal only if their tiles also come in the same
// order.
std::vector<Seen> SeenTiles(const TLabWindow& w)
{
    std::vector<Seen> seen;
    for (const LabTile* t : w.Tiles())
        seen.push_back({t->NameLabel->text(), t->TemperatureLabel->text(), t->SetpointLabel->text(),
                        t->StateLabel->text(), t->Page.toString(), t->Face()});
    return seen;
}

// Empty when the tool is not on PATH.
QString Tool(const char* name) { return QStandardPaths::findExecutable(name); }

}  // namespace

TEST(LabPrometheus, ShowsTheSameTilesAsTheRecordersThemselves)
{
    if (Tool("prometheus").isEmpty())
        GTEST_SKIP() << "prometheus is not installed (Debian package prometheus)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each recorder stays alive for the whole test; the route lambdas hold `p` by reference into
    // the static kLab, so those references stay valid.
    std::vector<std::unique_ptr<CannedRecorder>> recorders;
    QStringList addresses;
    for (const Played& p : kLab) {
        recorders.push_back(std::make_unique<CannedRecorder>());
        // The route runs on each request, so each scrape gets a snapshot stamped at that moment.
        recorders.back()->Serve("/metrics", [&p] { return Metrics(p); }, kExpositionContentType);
        recorders.back()->Serve("/status.json", [&p] { return StatusJson(Snapshot(p)); });
        addresses << recorders.back()->Address();
    }

    QFile config(dir.filePath("prometheus.yml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QString("global:\n  scrape_interval: 1s\nscrape_configs:\n  - job_name: harvix\n"
                         "    static_configs:\n      - targets: ['%1']\n")
                     .arg(addresses.join("', '"))
                     .toUtf8());
    config.close();
    // Binding port 0 and closing again finds a free port for Prometheus to listen on.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QString prometheusAddress = QString("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    Child prometheus(Tool("prometheus"), {"--config.file=" + config.fileName(),
                                          "--storage.tsdb.path=" + dir.filePath("data"),
                                          "--web.listen-address=" + prometheusAddress, "--log.level=warn"});

    SystemClock clock;
    QMdiArea area;
    area.resize(1044, 762);
    area.show();
    // Each window gets its own ini file holding only lab/<key>; the one-hour refresh means the
    // window asks again only when Refresh() is called.
    const auto open = [&](const char* key, const QString& value) {
        const QString ini = dir.filePath(QString("%1.ini").arg(key));
        QSettings(ini, QSettings::IniFormat).setValue(QString("lab/") + key, value);
        LabServices services{clock, [ini] { return std::make_unique<QSettings>(ini, QSettings::IniFormat); }, {}};
        services.refreshMs = 3600 * 1000;
        return new TLabWindow(&area, services);
    };
    // True only when the exact tile count is shown and none of them is still without an answer.
    const auto allAnswered = [](const TLabWindow* w, int tiles) {
        return static_cast<int>(w->Tiles().size()) == tiles &&
               std::all_of(w->Tiles().begin(), w->Tiles().end(),
                           [](const LabTile* t) { return t->State() != TileState::NoAnswer; });
    };

    // The direct window's tiles are the reference the Prometheus window must match.
    TLabWindow* direct = open("recorders", addresses.join(','));
    ASSERT_TRUE(QTest::qWaitFor([&] { return allAnswered(direct, 3); }, 5000));
    const std::vector<Seen> expected = SeenTiles(*direct);
    ASSERT_EQ(expected.front().state, "ALARM");

    TLabWindow* viaPrometheus = open("prometheus", prometheusAddress);
    // Until Prometheus is up and has scraped all three, ask again.
    const bool filled = WaitUntil(
        [&] {
            if (allAnswered(viaPrometheus, 3))
                return true;
            viaPrometheus->Refresh();
            QTest::qWait(500);
            return false;
        },
        60000);
    // On failure, the source label and Prometheus's own errors show why.
    ASSERT_TRUE(filled) << viaPrometheus->SourceLabel->text().toStdString() << prometheus.Errors().toStdString();
    EXPECT_EQ(SeenTiles(*viaPrometheus), expected);
    EXPECT_EQ(viaPrometheus->SourceLabel->text(), "Prometheus at " + prometheusAddress);

    // The sparkline's last minute is the temperature scraped in it.
    for (const LabTile* t : viaPrometheus->Tiles()) {
        // The range query is expected to fill all 120 minutes of each sparkline.
        const std::vector<std::optional<double>>& minutes = t->Minutes->Minutes();
        ASSERT_EQ(minutes.size(), 120u) << t->Name().toStdString() << ": "
                                         << viaPrometheus->SourceLabel->text().toStdString();
        // Searched from the end, since failed minutes are empty.
        const auto last = std::find_if(minutes.rbegin(), minutes.rend(), [](auto m) { return m.has_value(); });
        ASSERT_NE(last, minutes.rend()) << t->Name().toStdString();
        EXPECT_EQ(FormatFloat00(**last) + " °C", t->TemperatureLabel->text());
    }

    // Prometheus goes: each tile says since when nothing came.
    prometheus.Signal(SIGTERM);
    ASSERT_TRUE(prometheus.WaitForExit());
    viaPrometheus->Refresh();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::all_of(viaPrometheus->Tiles().begin(), viaPrometheus->Tiles().end(),
                               [](const LabTile* t) { return t->State() == TileState::NoAnswer; });
        },
        10000));
    for (const LabTile* t : viaPrometheus->Tiles())
        EXPECT_TRUE(t->StateLabel->text().startsWith("no answer since ")) << t->StateLabel->text().toStdString();
    EXPECT_TRUE(viaPrometheus->SourceLabel->text().contains("Prometheus at " + prometheusAddress + ": "))
        << viaPrometheus->SourceLabel->text().toStdString();
}
