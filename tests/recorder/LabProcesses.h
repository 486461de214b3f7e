/*
 * Runs a lab as real child processes for the recorder tests. Each Incubator starts the simulator
 * on a terminal link in a temporary directory, waits for the link to appear, then starts a built
 * recorder on it and takes the metrics address from the recorder's standard error. Prometheus runs
 * the prometheus tool with a given configuration on a free loopback port. WaitReady polls it, and
 * Query turns an instant query into values keyed by incubator label. Start must finish before
 * `metrics` is read.
 */
#pragma once
// A lab as child processes: simulated incubators, each with a built recorder
// on it, and a real Prometheus scraping them.
#include "HttpFetch.h"
#include "RecorderProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <memory>

inline QString Tool(const char* name) { return QStandardPaths::findExecutable(name); }

// Listening on port 0 makes the system pick a free port. The probe closes on return, so the port
// is reported but not held.
inline quint16 FreeLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A file that cannot be opened gives the same empty result as an empty file.
inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT in a void function returns at once, so nothing is written when the open fails and the
// calling test is marked failed.
inline void WriteFile(const QString& path, const QByteArray& bytes)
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

    // `simOptions`, `recorderOptions`: faults to inject, alarm settings.
    void Start(const QTemporaryDir& dir, int seed, const QStringList& simOptions = {},
               const QStringList& recorderOptions = {})
    {
        // The simulator creates this link to its terminal, and the recorder is given it as --port.
        const QString link = dir.filePath(name + ".tty");
        sim = std::make_unique<Child>(INCUBATOR_SIM_PATH,
                                      QStringList{"--link", link, "--interval", "0.5", "--setpoint",
                                                  QString::number(setpoint, 'f', 2), "--seed", QString::number(seed)} +
                                          simOptions);
        // The recorder is started only after the link exists, so it never opens a port that is not
        // there yet.
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(link); })) << sim->Errors().toStdString();
        recorder = std::make_unique<Child>(
            HARVIX_RECORDER_PATH, QStringList{"--port", link, "--log", dir.filePath(name + ".hvx"), "--name", name,
                                              "--events", dir.filePath(name + ".events.log"), "--metrics",
                                              "127.0.0.1:0"} +
                                      recorderOptions);
        metrics = recorder->WaitForError(QRegularExpression("on https?://([0-9.:]+)/metrics"));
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
        // A reply that is missing, not JSON, or not "success" gives an undefined value, which
        // Query reads as no results.
        return answer.value("status") == "success" ? answer.value("data") : QJsonValue();
    }
    // incubator label -> value, of an instant query.
    QMap<QString, double> Query(const QString& query)
    {
        QMap<QString, double> values;
        // Each result's "value" is [time, "number as text"]. A result with no incubator label is
        // stored under the empty key, and later ones overwrite it.
        for (const QJsonValue& r : Api("/api/v1/query", query).toObject().value("result").toArray())
            values[r["metric"]["incubator"].toString()] = r["value"][1].toString().toDouble();
        return values;
    }
    Child& Process() { return process_; }

private:
    QString url_;
    Child process_;
};
