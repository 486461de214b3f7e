// The built recorder's status.json and page on a simulated incubator, on a
// fast clock: the minutes it shows are the minutes its log holds, and it
// serves nothing but GET and HEAD.
#include "LabProcesses.h"

#include <QTcpSocket>

#include <map>

namespace {

QString CsvNumber(const QJsonValue& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2); }

// One request on a connection of its own, as sent; what came back until the
// server closed it.
QByteArray Exchange(const QString& address, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(address.section(':', 0, 0)), address.section(':', 1).toUShort());
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(request);
    socket.waitForBytesWritten(5000);
    QByteArray received;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        received += socket.readAll();
    return received + socket.readAll();
}

}  // namespace

TEST(RecorderStatus, TheMinutesShownAreTheMinutesLogged)
{
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    QTemporaryDir dir;
    const QString link = dir.filePath("incubator-3.tty");
    const QString log = dir.filePath("incubator-3.hvx");
    // A line every 20 ms of real time (12 s of the recorder's clock), with
    // silences long enough for the watchdog: failed minutes among the rest.
    Child sim(INCUBATOR_SIM_PATH, {"--link", link, "--interval", "0.02", "--silence-at", "3:0.6", "--silence-at",
                                   "6:0.6"});
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(link); })) << sim.Errors().toStdString();
    Child recorder(HARVIX_RECORDER_PATH,
                   {"--port", link, "--log", log, "--name", "incubator-3", "--events", dir.filePath("events.log"),
                    "--metrics", "127.0.0.1:0"},
                   kFastClock);
    const QString address = recorder.WaitForError(QRegularExpression("on http://([0-9.:]+)/metrics"));
    ASSERT_FALSE(address.isEmpty()) << recorder.Errors().toStdString();
    const QString base = "http://" + address;

    // Ten seconds: a hundred minutes of the recorder's clock, both silences past.
    QThread::msleep(10000);
    const HttpAnswer answer = HttpFetch(base + "/status.json");
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");
    const QJsonObject status = QJsonDocument::fromJson(answer.body).object();
    const std::map<QString, QString> logged = CsvRows(HVX_PATH, log);

    EXPECT_EQ(status["name"].toString(), "incubator-3");
    EXPECT_EQ(status["port"].toObject(), (QJsonObject{{"name", link}, {"open", true}}));
    EXPECT_EQ(status["logging"].toObject(), (QJsonObject{{"on", true}, {"log", log}}));
    EXPECT_EQ(status["reading"]["setpoint"].toDouble(), 37.0);

    const QJsonArray minutes = status["minutes"].toArray();
    ASSERT_GE(minutes.size(), 60) << answer.body.toStdString();
    int failed = 0;
    for (const QJsonValue& m : minutes) {
        const QString time = m["time"].toString();
        const auto row = logged.find(time);
        // Sampled and logged in one step: every minute shown is in the log.
        ASSERT_NE(row, logged.end()) << time.toStdString() << " is not in the log";
        EXPECT_EQ(CsvNumber(m["temperature"]) + ',' + CsvNumber(m["setpoint"]), row->second) << time.toStdString();
        failed += m["temperature"].isNull();
    }
    EXPECT_GE(failed, 2) << "the silences left no failed minute";
    EXPECT_LT(failed, minutes.size() / 2);
}

// Read-only on every path, whatever the method; a HEAD has no body.
TEST(RecorderStatus, OnlyGetAndHead)
{
    QTemporaryDir dir;
    Child recorder(HARVIX_RECORDER_PATH, {"--port", dir.filePath("no-such-port"), "--log", dir.filePath("a.hvx"),
                                          "--events", dir.filePath("events.log"), "--metrics", "127.0.0.1:0"});
    const QString address = recorder.WaitForError(QRegularExpression("on http://([0-9.:]+)/metrics"));
    ASSERT_FALSE(address.isEmpty()) << recorder.Errors().toStdString();
    for (const QString path : {"/", "/status.json", "/metrics"}) {
        SCOPED_TRACE(path.toStdString());
        for (const QByteArray method : {"POST", "PUT", "DELETE"})
            EXPECT_EQ(HttpFetch("http://" + address + path, method).status, 405) << method.toStdString();
        const HttpAnswer get = HttpFetch("http://" + address + path);
        EXPECT_EQ(get.status, 200);
        EXPECT_FALSE(get.body.isEmpty());
        const QByteArray head = Exchange(address, "HEAD " + path.toUtf8() + " HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_TRUE(head.startsWith("HTTP/1.1 200 OK\r\n")) << head.toStdString();
        EXPECT_TRUE(head.endsWith("\r\n\r\n")) << "a body came after the head: " << head.toStdString();
        EXPECT_TRUE(head.contains("\r\nContent-Length: ")) << head.toStdString();
    }
    const QJsonObject status = QJsonDocument::fromJson(HttpFetch("http://" + address + "/status.json").body).object();
    EXPECT_EQ(status["state"].toString(), "port-failed");
    EXPECT_EQ(status["port"]["open"], false);
}
