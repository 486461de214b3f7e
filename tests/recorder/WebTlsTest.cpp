// The recorder behind a web configuration as a lab sets one up: a
// certificate made with openssl, a user's hash made with htpasswd, and real
// clients: curl, Prometheus scraping with basic_auth and tls_config, and
// headless chromium trusting the test's certificate. Then the connection
// limits over TLS, with every minute logged meanwhile.
#include "Curl.h"
#include "HeadlessBrowser.h"
#include "WebFiles.h"
#include "LabProcesses.h"

#include <QDateTime>
#include <QUrlQuery>

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>


TEST(WebTls, CurlPrometheusAndABrowserUseTheRecorderOverTlsWithAPassword)
{
    if (Tool("curl").isEmpty() || Tool("htpasswd").isEmpty() || Tool("prometheus").isEmpty())
        GTEST_SKIP() << "curl, htpasswd (apache2-utils) and prometheus are needed";
    QTemporaryDir dir;
    const WebFiles files = MakeWebFiles(dir, "tech", "night shift");
    Incubator incubator{"incubator-7", 37.0, {}, {}, {}};
    ASSERT_NO_FATAL_FAILURE(incubator.Start(dir, 7, {}, {"--web-config", files.config}));
    ASSERT_TRUE(incubator.recorder->Errors().contains("on https://")) << incubator.recorder->Errors().toStdString();
    const QString base = "https://" + incubator.metrics;
    const QStringList trust{"--cacert", files.certificate};

    const struct {
        const char* name;
        QStringList arguments;
        int status;
        const char* body;
    } cases[] = {
        {"no user", trust + QStringList{base + "/metrics"}, 401, "Unauthorized"},
        {"a wrong password", trust + QStringList{"-u", "tech:night", base + "/metrics"}, 401, "Unauthorized"},
        {"an unknown user", trust + QStringList{"-u", "guest:night shift", base + "/"}, 401, "Unauthorized"},
        {"the user's metrics", trust + QStringList{"-u", "tech:night shift", base + "/metrics"}, 200,
         "harvix_port_open{incubator=\"incubator-7\"}"},
        {"the user's status", trust + QStringList{"-u", "tech:night shift", base + "/status.json"}, 200,
         "\"name\":\"incubator-7\""},
        {"the user's page", trust + QStringList{"-u", "tech:night shift", base + "/"}, 200, "incubator-7"},
        {"plain HTTP on the TLS port", {"-u", "tech:night shift", "http://" + incubator.metrics + "/metrics"}, 0, ""},
        {"a certificate not trusted", {"-u", "tech:night shift", base + "/metrics"}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CurlAnswer answer = Curl(c.arguments);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_TRUE(answer.body.contains(c.body)) << answer.body.left(300).toStdString();
        if (c.status == 0)
            EXPECT_NE(answer.exit, 0);
    }
    EXPECT_TRUE(RunToEnd("curl", trust + QStringList{"-s", "-D", "-", "-o", "/dev/null", base + "/"})
                    .out.contains("WWW-Authenticate: Basic realm=\"harvix\""));

    // Prometheus with the scrape settings a lab would write.
    WriteFile(dir.filePath("prometheus.yml"), QString("global:\n"
                                                      "  scrape_interval: 1s\n"
                                                      "scrape_configs:\n"
                                                      "  - job_name: harvix\n"
                                                      "    scheme: https\n"
                                                      "    basic_auth:\n"
                                                      "      username: tech\n"
                                                      "      password: night shift\n"
                                                      "    tls_config:\n"
                                                      "      ca_file: %1\n"
                                                      "    static_configs:\n"
                                                      "      - targets: ['%2']\n")
                                                  .arg(files.certificate, incubator.metrics)
                                                  .toUtf8());
    Prometheus prometheus(dir, dir.filePath("prometheus.yml"));
    ASSERT_TRUE(prometheus.WaitReady()) << prometheus.Process().Errors().toStdString();
    QMap<QString, double> temperatures;
    EXPECT_TRUE(WaitUntil([&] { return !(temperatures = prometheus.Query("harvix_temperature_celsius")).isEmpty(); },
                          60000))
        << prometheus.Process().Errors().toStdString();
    EXPECT_NEAR(temperatures.value("incubator-7"), 37.0, 3.0);

    // The day's CSV over TLS is hvx's own, byte for byte.
    const QString log = dir.filePath("incubator-7.hvx");
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(log).size() > 0; }));
    const QString from = QDateTime::currentDateTime().addDays(-1).toString(Qt::ISODate);
    const QString to = QDateTime::currentDateTime().addDays(1).toString(Qt::ISODate);
    QUrlQuery period{{"from", from}, {"to", to}};
    const CurlAnswer csv = Curl(trust + QStringList{"-u", "tech:night shift",
                                                    base + "/history.csv?" + period.toString(QUrl::FullyEncoded)});
    const Finished hvx = RunToEnd(HVX_PATH, {"csv", log, "--from", from, "--to", to});
    EXPECT_EQ(csv.status, 200);
    EXPECT_EQ(hvx.status, 0) << hvx.err.toStdString();
    EXPECT_TRUE(csv.body.startsWith("time,temperature_c,setpoint_c,block,clock_pass\r\n")) << csv.body.left(200).toStdString();
    // A minute may be logged between the two reads: the download is the
    // same bytes up to the shorter one's end.
    const qsizetype common = std::min(csv.body.size(), hvx.out.size());
    EXPECT_EQ(csv.body.left(common), hvx.out.left(common));

    // A browser that trusts the test's certificate, signed in: the status
    // page, and the history page at a phone's width.
    if (Chromium().isEmpty())
        GTEST_SKIP() << "chromium is not installed (Debian package chromium)";
    const QStringList trusted{"--ignore-certificate-errors-spki-list=" + files.spkiHash};
    const QString signedIn = "https://tech:night%20shift@" + incubator.metrics;
    EXPECT_TRUE(DumpDom(dir, signedIn + "/", trusted).contains("incubator-7"));
    EXPECT_FALSE(DumpDom(dir, base + "/", trusted).contains("incubator-7"));
    const QString history = DumpDom(dir, signedIn + "/history", trusted);
    EXPECT_TRUE(history.contains("incubator-7.hvx")) << history.left(500).toStdString();
    EXPECT_TRUE(history.contains("/history.csv?")) << history.left(500).toStdString();
    const QString shot = qEnvironmentVariable("HARVIX_SCREENSHOT_DIR", dir.path()) + "/history-phone.png";
    const QImage phone = Screenshot(dir, signedIn + "/history", shot, 390, 1400, trusted);
    ASSERT_FALSE(phone.isNull());
    EXPECT_GT(phone.width(), 300);
}

// The limits of connections hold before a TLS handshake as after it: clients
// that connect and never begin, clients that send a handshake a byte at a
// time, and a body of a gigabyte over TLS; minutes are logged meanwhile.
TEST(WebTls, StalledHandshakesAndHugeRequestsCostNoMinute)
{
    if (!HaveFaketime() || Tool("curl").isEmpty() || Tool("htpasswd").isEmpty())
        GTEST_SKIP() << "faketime, curl and htpasswd are needed";
    QTemporaryDir dir;
    const WebFiles files = MakeWebFiles(dir, "tech", "night shift");
    const QString log = dir.filePath("incubator-3.hvx");
    // A minute every two seconds: minutes come while the clients are at it,
    // and a machine busy with other tests does not make one late.
    QStringList clock = kFastClock;
    clock.replaceInStrings("FAKETIME=+0 x600", "FAKETIME=+0 x30");
    Child recorder(HARVIX_RECORDER_PATH,
                   {"--port", dir.filePath("no-such-port"), "--log", log, "--events", dir.filePath("events.log"),
                    "--metrics", "127.0.0.1:0", "--web-config", files.config},
                   clock);
    const QString port = recorder.WaitForError(QRegularExpression("on https://[0-9.]+:([0-9]+)/metrics"));
    ASSERT_FALSE(port.isEmpty()) << recorder.Errors().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(log).size() > 0; })) << recorder.Errors().toStdString();

    // A gigabyte's body, streamed by curl as fast as the recorder reads.
    QProcess zeros, upload;
    zeros.setStandardOutputProcess(&upload);
    zeros.start("head", {"-c", "268435456", "/dev/zero"});
    upload.start("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--cacert", files.certificate, "-u",
                          "tech:night shift", "-X", "POST", "-H", "Content-Length: 1000000000", "-T", "-",
                          "https://127.0.0.1:" + port + "/metrics"});
    ASSERT_TRUE(upload.waitForFinished(60000));
    zeros.kill();
    zeros.waitForFinished();
    EXPECT_EQ(upload.readAllStandardOutput(), "413");

    // Five seconds of 200 clients that connect and say nothing, opened anew
    // as they are closed, and 20 that send a TLS record's first byte and
    // then one byte every 100 ms.
    const auto open = [&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port.toUShort());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        return fd;
    };
    const auto closedByServer = [](int fd) {
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != ENOTCONN);
    };
    std::vector<int> idle, slow;
    for (int i = 0; i < 20; ++i)
        slow.push_back(open());
    int idleClosed = 0, slowClosed = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        while (idle.size() < 200)
            idle.push_back(open());
        for (auto it = idle.begin(); it != idle.end();) {
            if (closedByServer(*it)) {
                ::close(*it);
                it = idle.erase(it);
                ++idleClosed;
            } else {
                ++it;
            }
        }
        for (int& fd : slow) {
            if (fd < 0)
                continue;
            if (closedByServer(fd) || ::send(fd, "\x16", 1, MSG_NOSIGNAL) < 0) {
                ::close(fd);
                fd = -1;
                ++slowClosed;
            }
        }
        QThread::msleep(100);
    }
    for (const int fd : idle)
        ::close(fd);
    for (const int fd : slow)
        if (fd >= 0)
            ::close(fd);
    EXPECT_GT(idleClosed, 0) << "clients that never began were all still held";
    EXPECT_EQ(slowClosed, 20) << "clients stalled in the handshake were still held";
    // The user is served again once the clients are gone.
    EXPECT_TRUE(WaitUntil([&] {
        return Curl({"--cacert", files.certificate, "-u", "tech:night shift", "https://127.0.0.1:" + port + "/status.json"})
                   .status == 200;
    }, 20000));

    recorder.Signal(SIGTERM);
    ASSERT_TRUE(recorder.WaitForExit());
    EXPECT_EQ(recorder.Status(), 0) << recorder.Errors().toStdString();
    const Finished verify = RunToEnd(HVX_PATH, {"verify", log});
    EXPECT_EQ(verify.status, 0) << verify.out.toStdString() << verify.err.toStdString();
    EXPECT_FALSE(verify.out.contains("note:")) << "a minute went unlogged: " << verify.out.toStdString();
}
