// The Prometheus rules and the dashboard shipped under packaging/ ask only
// for metrics the recorder exposes (MetricNames.h), and promtool's own rule
// tests find the shipped alerts firing on series as the exposition writes them.
#include "Exposition.h"
#include "MetricNames.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The packaging folder as the build passes it in PACKAGING_DIR; the file names appended to it
// below start with their own slash.
const QString kPackaging = PACKAGING_DIR;

// Reads a whole shipped file for the checks that follow.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // A file that will not open fails the test and names the file. The test goes on with the empty
    // bytes readAll gives an unopened QFile, so that file shows no metric at all.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// An exact match against the recorder's metric table. A name that only starts like a family in the
// table does not count as exposed.
bool InTable(const QString& name)
{
    for (const MetricFamily& family : kMetricFamilies)
        if (name == QLatin1String(family.name))
            return true;
    return false;
}

// The series an exposition text holds, each as "name{labels}" with its value.
std::vector<std::pair<QString, QString>> Series(const QByteArray& exposition)
{
    // Only sample lines with a label set in braces match. Comment lines and samples without labels
    // are skipped. The greedy braces run up to the last "}" before the space. For example,
    // name{incubator="a"} 34 gives the pair ("name{incubator=\"a\"}", "34").
    static const QRegularExpression sampleLine(R"(^(\w+\{.*\}) (\S+)$)");
    std::vector<std::pair<QString, QString>> series;
    for (const QByteArray& line : exposition.split('\n'))
        if (const QRegularExpressionMatch m = sampleLine.match(QString::fromUtf8(line)); m.hasMatch())
            series.emplace_back(m.captured(1), m.captured(2));
    return series;
}

}  // namespace

TEST(ShippedRules, AskOnlyForMetricsTheRecorderExposes)
{
    // The leading \b keeps a harvix_ that sits inside a longer word from being taken as a name.
    // Every harvix_ token counts, wherever in the file it appears.
    static const QRegularExpression metricName(R"(\bharvix_[a-z0-9_]+)");
    for (const char* file : {"/prometheus/harvix-alerts.yml", "/prometheus/prometheus.yml", "/grafana/harvix-dashboard.json"}) {
        const QString text = QString::fromUtf8(ReadFile(kPackaging + file));
        int found = 0;
        for (const QRegularExpressionMatch& m : metricName.globalMatch(text)) {
            ++found;
            EXPECT_TRUE(InTable(m.captured())) << file << " asks for " << m.captured().toStdString();
        }
        // prometheus.yml may name no metric, so only the alerts and the dashboard must name at
        // least one. Without this check, an unread or empty file would pass the loop above with
        // nothing checked.
        if (QString(file).contains("alerts") || QString(file).contains("dashboard"))
            EXPECT_GT(found, 0) << file;
    }
}

TEST(ShippedRules, FireOnTheSeriesTheExpositionWrites)
{
    const QString promtool = QStandardPaths::findExecutable("promtool");
    // Without promtool the test is skipped, not failed.
    if (promtool.isEmpty())
        GTEST_SKIP() << "promtool is not installed (Debian package prometheus)";
    const QString rules = kPackaging + "/prometheus/harvix-alerts.yml";
    QProcess check;
    // The rule file is checked on its own first, so a syntax error shows promtool's message rather
    // than a failed rule test.
    check.start(promtool, {"check", "rules", rules});
    ASSERT_TRUE(check.waitForFinished(60000));
    ASSERT_EQ(check.exitCode(), 0) << check.readAll().toStdString();

    // Incubator a: a deviation alarm, its last reading at the epoch and a
    // write failing every minute; incubator b: all well, read at 9 minutes.
    EngineSnapshot a = NoEngineSnapshot({});
    a.portOpen = true;
    a.reading = ReadingSnapshot{{0, 0}, 34.0, 37.0};
    a.alarms[0].active = true;
    a.state = OverallState(a);
    // b starts as a copy of a, so the two differ only in the fields changed below.
    EngineSnapshot b = a;
    b.alarms[0].active = false;
    // 540000 ms is 9 minutes. At the evaluation time of 10m, b's reading is one minute old while
    // a's is ten minutes old, so the no-reading alert is expected for a only.
    b.reading->time.utcMs = 540000;
    b.lineSilent = false;
    b.state = OverallState(b);

    QString series;
    // Each snapshot is written as the exposition would write it for that incubator. Each labelled
    // sample becomes one promtool input series.
    for (const auto& [name, snapshot] : {std::pair{"a", a}, std::pair{"b", b}})
        for (const auto& [s, value] : Series(ExpositionText(name, snapshot))) {
            // A counter of write failures that grows in a, stays in b.
            const QString step = s.startsWith("harvix_log_write_errors_total") && name == QString("a") ? "+1" : "+0";
            // In promtool's notation, 'v+1x15' is v followed by 15 more values, each one greater:
            // 0+1x15 runs 0, 1, …, 15. At one value a minute, that covers the evaluation at 10m.
            series += QString("      - series: '%1'\n        values: '%2%3x15'\n").arg(s, value, step);
        }
    // For each alert name, promtool requires the firing alerts at eval_time to match exp_alerts
    // exactly. So b must raise none of these, and a must raise each one with exactly these labels.
    const QString tests = QString(R"(rule_files:
  - %1
evaluation_interval: 1m
tests:
  - interval: 1m
    input_series:
%2
    alert_rule_test:
      - eval_time: 10m
        alertname: HarvixAlarmActive
        exp_alerts:
          - exp_labels: {severity: critical, incubator: a, kind: deviation}
            exp_annotations:
              summary: "Incubator a: deviation alarm"
              description: "The deviation alarm of incubator a is active."
      - eval_time: 10m
        alertname: HarvixNoReadings
        exp_alerts:
          - exp_labels: {severity: critical, incubator: a}
            exp_annotations:
              summary: "Incubator a: no reading for 10m 0s"
              description: "No temperature has arrived from incubator a since 10m 0s ago."
      - eval_time: 10m
        alertname: HarvixLogWriteErrors
        exp_alerts:
          - exp_labels: {severity: warning, incubator: a}
            exp_annotations:
              summary: "Incubator a: logged minutes could not be written"
)")
                              .arg(rules, series);
    QTemporaryDir dir;
    QFile file(dir.filePath("harvix-alerts-test.yml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tests.toUtf8());
    // Closing flushes the text to disk before promtool reads it. The temporary directory is
    // removed only when the test ends.
    file.close();
    QProcess run;
    // stderr is merged into stdout, so a failure prints promtool's complaint followed by the
    // generated test file.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(promtool, {"test", "rules", file.fileName()});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString() << tests.toStdString();
}
