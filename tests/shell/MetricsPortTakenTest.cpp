// The real harvix started with --metrics on a port another program holds:
// the window's job is the incubator, so it runs on and says, on standard
// error and in the journal, that its status page could not be served. A
// mistyped address is a usage error.
#include "HarvixProgram.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(MetricsPort, TakenPortLeavesTheWindowRunningAndIsSaid)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir dir;
    const QString journal = dir.filePath("events.log");
    QProcess harvix;
    PrepareHarvix(harvix, dir);
    harvix.start(HARVIX_PATH, {"--metrics", QString("127.0.0.1:%1").arg(holder.serverPort()), "--events", journal});
    ASSERT_TRUE(harvix.waitForStarted());

    QElapsedTimer t;
    t.start();
    while (!ReadAll(journal).contains("could not be served") && t.elapsed() < 30000 &&
           harvix.state() == QProcess::Running)
        QThread::msleep(100);
    const QByteArray events = ReadAll(journal);
    EXPECT_TRUE(events.contains(QString("error\tThe status page and metrics could not be served (cannot listen on "
                                        "127.0.0.1:%1")
                                    .arg(holder.serverPort())
                                    .toUtf8()))
        << events.constData();
    // Still running a while later: it did not give up.
    EXPECT_FALSE(harvix.waitForFinished(2000));
    EXPECT_EQ(harvix.state(), QProcess::Running);
    harvix.terminate();
    if (!harvix.waitForFinished(10000))
        harvix.kill();
    harvix.waitForFinished();
    EXPECT_TRUE(harvix.readAllStandardError().contains("harvix: The status page and metrics could not be served"));
    // Its start and its stop, and why, are in the journal.
    const QList<QByteArray> lines = ReadAll(journal).trimmed().split('\n');
    EXPECT_EQ(lines.first().split('\t').value(1), "program-started") << lines.first().constData();
    EXPECT_EQ(harvix.exitStatus(), QProcess::NormalExit) << "ended by the signal's handler, not killed";
    EXPECT_EQ(lines.last().split('\t').value(1), "program-stopped") << lines.last().constData();
    EXPECT_TRUE(lines.last().split('\t').value(2).endsWith(": signal SIGTERM")) << lines.last().constData();
}

// Each a usage error, said on standard error before any window.
TEST(MetricsPort, AMistypedAddressOrWebSettingIsAUsageError)
{
    QTemporaryDir dir;
    const QString badConfig = dir.filePath("web.yml");
    QFile file(badConfig);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("basic_auth_users:\n  tech: not-a-hash\n");
    file.close();
    const struct {
        QStringList arguments;
        const char* said;
    } cases[] = {
        {{"--metrics", "127.0.0.1:notaport"}, "harvix: --metrics: "},
        {{"--metrics", "127.0.0.1:0", "--web-config", badConfig}, "the hash of \"tech\" is not bcrypt"},
        {{"--web-config", dir.filePath("none.yml"), "--metrics", "127.0.0.1:0"}, "none.yml"},
        {{"--web-url", "https://lab-pc.example:9466"}, "--web-url needs --metrics"},
        {{"--metrics", "127.0.0.1:0", "--web-url", "https://lab-pc.example:9466/?x=<script>"}, "is not an http or https address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess harvix;
        PrepareHarvix(harvix, dir);
        harvix.start(HARVIX_PATH, c.arguments);
        ASSERT_TRUE(harvix.waitForFinished(30000));
        EXPECT_EQ(harvix.exitCode(), 2);
        const QByteArray said = harvix.readAllStandardError();
        EXPECT_TRUE(said.contains(c.said)) << said.constData();
    }
}

}  // namespace
