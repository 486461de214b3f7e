// The real harvix with --metrics behind a web configuration: the window's
// status, acknowledgement and history pages over TLS for a signed-in user,
// nothing for anyone else.
#include "Curl.h"
#include "HarvixProgram.h"
#include "WebFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(WindowWeb, ASignedInUserGetsTheWindowsPagesOverTls)
{
    if (QStandardPaths::findExecutable("curl").isEmpty() || QStandardPaths::findExecutable("htpasswd").isEmpty())
        GTEST_SKIP() << "curl and htpasswd (apache2-utils) are needed";
    QTemporaryDir dir;
    // The files carry the user tech with the password "night shift"; curl's -u below uses the same
    // pair.
    const WebFiles files = MakeWebFiles(dir, "tech", "night shift");

    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    const QString base = QString("https://127.0.0.1:%1").arg(port);
    QProcess harvix;
    PrepareHarvix(harvix, dir);
    harvix.start(HARVIX_PATH, {"--metrics", QString("127.0.0.1:%1").arg(port), "--web-config", files.config,
                               "--web-url", base, "--events", dir.filePath("events.log")});
    ASSERT_TRUE(harvix.waitForStarted());
    // --cacert makes curl trust the test certificate, so requests without -u can fail only on
    // sign-in, never on TLS.
    const QStringList trust{"--cacert", files.certificate};
    const QStringList user = trust + QStringList{"-u", "tech:night shift"};
    QElapsedTimer t;
    t.start();
    // Polls for up to 30 s until a signed-in request succeeds; the cases below run either way and
    // then fail on their status.
    while (Curl(user + QStringList{base + "/status.json"}).status != 200 && t.elapsed() < 30000)
        QThread::msleep(200);

    // The mail-link case is sent without credentials and gets 404, not 401, so that path answers
    // someone who is not signed in.
    const struct {
        const char* name;
        QStringList arguments;
        int status;
        const char* body;
    } cases[] = {
        {"the status, signed in", user + QStringList{base + "/status.json"}, 200, "\"format\""},
        {"the status, not signed in", trust + QStringList{base + "/status.json"}, 401, "Unauthorized"},
        {"the acknowledgement form without an alarm", user + QStringList{base + "/acknowledge"}, 200,
         "No alarm waits to be acknowledged"},
        {"history before any log", user + QStringList{base + "/history"}, 404, "No log"},
        {"a mail link that is none", trust + QStringList{base + "/ack/AAAA"}, 404, "acknowledges nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CurlAnswer answer = Curl(c.arguments);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_TRUE(answer.body.contains(c.body)) << answer.body.left(300).constData();
    }
    EXPECT_TRUE(QFile::exists(dir.filePath("state/harvix/web-link.key")));
    // terminate first lets harvix shut down in order; kill follows only if it has not finished
    // after 10 s.
    harvix.terminate();
    if (!harvix.waitForFinished(10000))
        harvix.kill();
    harvix.waitForFinished();
    // stderr is read only after exit, so the whole of the program's output is searched for this
    // message.
    EXPECT_FALSE(harvix.readAllStandardError().contains("no acknowledgement from the web"));
}

}  // namespace
