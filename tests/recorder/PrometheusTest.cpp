// A real Prometheus scrapes two recorders, each fed by a simulated
// incubator, and alerts when one of them stops: the scrape configuration,
// the alert rules and the dashboard's queries as they are shipped.
#include "HttpFetch.h"
#include "RecorderProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

const QString kPackaging = PACKAGING_DIR;

QString Tool(const char* name) { return QStandardPaths::findExecutable(name); }

quint16 FreeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An incubator: the simulator on a pseudo-terminal and a recorder on it.
struct Incubator {
    QString name;
    double setpoint;
    std::unique_ptr<Child> sim, recorder;
    QString metrics;  // ADDRESS:PORT the recorder serves

    void Start(const QTemporaryDir& dir, int seed)
    {
        const QString link = dir.filePath(name + ".tty");
        sim = std::make_unique<Child>(INCUBATOR_SIM_PATH,
                                      QStringList{"--link", link, "--interval", "0.5", "--setpoint",
                                                  QString::number(setpoint, 'f', 2), "--seed", QString::number(seed)});
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(link); })) << sim->Errors().toStdString();
        recorder = std::make_unique<Child>(
            HARVIX_RECORDER_PATH, QStringList{"--port", link, "--log", dir.filePath(name + ".hvx"), "--name", name,
                                              "--events", dir.filePath(name + ".events.log"), "--metrics",
                                              "127.0.0.1:0"});
        metrics = recorder->WaitForError(QRegularExpression("on http://([0-9.:]+)/metrics"));
        ASSERT_FALSE(metrics.isEmpty()) << recorder->Errors().toStdString();
    }
};

class Prometheus {
public:
    Prometheus(const QTemporaryDir& dir, const QString& config)
        : url_(QString("http://127.0.0.1:%1").arg(FreeLoopbackPort())),
          process_(Tool("prometheus"), {"--config.file=" + config, "--storage.tsdb.path=" + dir.filePath("data"),
                                        "--web.listen-address=" + url_.mid(7), "--log.level=warn"})
    {
    }
    bool WaitReady() { return WaitUntil([&] { return HttpFetch(url_ + "/-/ready").status == 200; }, 60000); }
    // The "data" of an API answer; empty when the request failed.
    QJsonValue Api(const QString& path, const QString& query = {})
    {
        QUrl url(url_ + path);
        if (!query.isEmpty())
            url.setQuery(QUrlQuery{{"query", query}});
        const QJsonObject answer = QJsonDocument::fromJson(HttpFetch(url.toString(QUrl::FullyEncoded)).body).object();
        return answer.value("status") == "success" ? answer.value("data") : QJsonValue();
    }
    // incubator label -> value, of an instant query.
    QMap<QString, double> Query(const QString& query)
    {
        QMap<QString, double> values;
        for (const QJsonValue& r : Api("/api/v1/query", query).toObject().value("result").toArray())
            values[r["metric"]["incubator"].toString()] = r["value"][1].toString().toDouble();
        return values;
    }
    Child& Process() { return process_; }

private:
    QString url_;
    Child process_;
};

// Every "expr" in the dashboard, with its variable standing for all incubators.
QStringList DashboardQueries()
{
    QStringList queries;
    const QJsonArray panels = QJsonDocument::fromJson(ReadFile(kPackaging + "/grafana/harvix-dashboard.json"))
                                  .object()
                                  .value("panels")
                                  .toArray();
    for (const QJsonValue& panel : panels)
        for (const QJsonValue& target : panel["targets"].toArray())
            queries << target["expr"].toString().replace("$incubator", ".*");
    return queries;
}

}  // namespace

TEST(Prometheus, ScrapesTwoRecordersAndAlertsWhenOneFallsSilent)
{
    if (Tool("prometheus").isEmpty() || Tool("promtool").isEmpty())
        GTEST_SKIP() << "prometheus and promtool are not installed (Debian package prometheus)";
    const QString rules = kPackaging + "/prometheus/harvix-alerts.yml";
    Finished check = RunToEnd(Tool("promtool"), {"check", "rules", rules});
    ASSERT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();
    check = RunToEnd(Tool("promtool"), {"check", "config", kPackaging + "/prometheus/prometheus.yml"});
    ASSERT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString();

    QTemporaryDir dir;
    Incubator incubators[] = {{"incubator-a", 37.0, {}, {}, {}}, {"incubator-b", 30.0, {}, {}, {}}};
    for (int i = 0; i < 2; ++i)
        ASSERT_NO_FATAL_FAILURE(incubators[i].Start(dir, i + 1));

    // What the recorders serve passes Prometheus's own linter.
    for (const Incubator& inc : incubators) {
        QByteArray text;
        ASSERT_TRUE(WaitUntil([&] {
            text = HttpFetch("http://" + inc.metrics + "/metrics").body;
            return text.contains("harvix_temperature_celsius");
        }));
        check = RunToEnd(Tool("promtool"), {"check", "metrics"}, text);
        EXPECT_EQ(check.status, 0) << check.out.toStdString() << check.err.toStdString() << text.toStdString();
        EXPECT_TRUE(check.out.isEmpty() && check.err.isEmpty()) << check.out.toStdString() << check.err.toStdString();
    }

    // The shipped rules, with the no-reading threshold at 5 seconds instead
    // of 5 minutes so that the test need not wait.
    QByteArray testRules = ReadFile(rules);
    ASSERT_TRUE(testRules.contains("time() - harvix_last_reading_timestamp_seconds > 300"));
    testRules.replace("time() - harvix_last_reading_timestamp_seconds > 300",
                      "time() - harvix_last_reading_timestamp_seconds > 5");
    WriteFile(dir.filePath("rules.yml"), testRules);
    WriteFile(dir.filePath("prometheus.yml"),
              QString("global:\n"
                      "  scrape_interval: 1s\n"
                      "  evaluation_interval: 1s\n"
                      "rule_files: [rules.yml]\n"
                      "scrape_configs:\n"
                      "  - job_name: harvix\n"
                      "    static_configs:\n"
                      "      - targets: ['%1', '%2']\n")
                  .arg(incubators[0].metrics, incubators[1].metrics)
                  .toUtf8());
    Prometheus prometheus(dir, dir.filePath("prometheus.yml"));
    ASSERT_TRUE(prometheus.WaitReady()) << prometheus.Process().Errors().toStdString();

    QMap<QString, double> temperatures;
    ASSERT_TRUE(WaitUntil([&] { return (temperatures = prometheus.Query("harvix_temperature_celsius")).size() == 2; },
                          60000))
        << prometheus.Process().Errors().toStdString();
    for (const Incubator& inc : incubators) {
        // The simulator's curve keeps within 0.33 °C of its setpoint.
        EXPECT_NEAR(temperatures.value(inc.name), inc.setpoint, 0.34) << inc.name.toStdString();
        EXPECT_EQ(prometheus.Query("harvix_setpoint_celsius").value(inc.name), inc.setpoint);
    }
    for (const QString& query : DashboardQueries())
        EXPECT_TRUE(prometheus.Api("/api/v1/query", query).isObject()) << query.toStdString();
    EXPECT_EQ(DashboardQueries().size(), 7);

    // Incubator b's controller goes away; its recorder keeps serving, and
    // the last reading ages until the rule fires for b, and for b alone.
    incubators[1].sim->Signal(SIGTERM);
    ASSERT_TRUE(incubators[1].sim->WaitForExit());
    QStringList firing;
    const bool fired = WaitUntil(
        [&] {
            firing.clear();
            for (const QJsonValue& a : prometheus.Api("/api/v1/alerts").toObject().value("alerts").toArray())
                if (a["labels"]["alertname"] == "HarvixNoReadings" && a["state"] == "firing")
                    firing << a["labels"]["incubator"].toString();
            return !firing.isEmpty();
        },
        60000);
    ASSERT_TRUE(fired);
    EXPECT_EQ(firing, QStringList{"incubator-b"});
    EXPECT_TRUE(incubators[1].recorder->Running());
    EXPECT_EQ(prometheus.Query("harvix_port_open").value("incubator-a"), 1);
}
