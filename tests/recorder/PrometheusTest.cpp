// A real Prometheus scrapes two recorders, each fed by a simulated
// incubator, and alerts when one of them stops: the scrape configuration,
// the alert rules and the dashboard's queries as they are shipped.
#include "LabProcesses.h"

#include <gtest/gtest.h>

namespace {

const QString kPackaging = PACKAGING_DIR;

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
