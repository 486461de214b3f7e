#pragma once
// Runs the built hvx as a user runs it, in a chosen region.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

struct HvxResult {
    int status = -1;  // -1: did not finish in time, or crashed
    QByteArray out;
    QString err;
};

// LANG and LC_ALL set to `locale`; TZ left as the test runs.
inline HvxResult RunHvxIn(const QStringList& arguments, const QString& locale = "C", int timeoutMs = 120000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LANG", locale);
    env.insert("LC_ALL", locale);
    process.setProcessEnvironment(env);
    process.start(HVX_PATH, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

inline QByteArray ReadFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What make_fixtures.py wrote.
inline QJsonDocument LongHistoryJson(const QString& name)
{
    return QJsonDocument::fromJson(ReadFileBytes(QString(LONG_HISTORY_DATA) + "/" + name));
}

// The regions every number- and date-writing command is run under.
inline const QStringList& TestRegions()
{
    static const QStringList regions{"C", "en_US.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "fi_FI.UTF-8"};
    return regions;
}
