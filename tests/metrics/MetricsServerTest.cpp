// The endpoint answers a real HTTP client on the loopback.
#include "Exposition.h"
#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "HttpFetch.h"
#include "MetricsServer.h"
#include "StatusJsonWriter.h"
#include "StatusPage.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <QTcpServer>
#include <gtest/gtest.h>

TEST(MetricsServer, ServesTheEnginesTextAsItIsNow)
{
    FakeClock clock;
    auto line = std::make_shared<FakeLine>();
    Acquisition engine(clock, FakePortFactory(line));
    AcquisitionView view;
    // The lambda below captures this pointer by reference, so pointing it at the engine later
    // changes what the server serves on its next request.
    const Acquisition* current = nullptr;
    QString error;
    // The fields are, in order, the engine getter, the clock, the incubator name and an empty
    // port-name getter.
    const auto server = MetricsServer::Start("127.0.0.1:0", {[&] { return current; }, clock, "inc-1", {}}, error);
    ASSERT_TRUE(server) << error.toStdString();
    ASSERT_TRUE(server->Address().startsWith("127.0.0.1:"));
    ASSERT_NE(server->Address(), "127.0.0.1:0");  // the port the system chose
    const QString url = "http://" + server->Address() + "/metrics";

    HttpAnswer a = HttpFetch(url);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.contentType, kExpositionContentType);
    // With no engine yet, the body is the same as the no-engine text.
    EXPECT_EQ(a.body, ExpositionText("inc-1", std::nullopt));

    current = &engine;
    ASSERT_TRUE(engine.OpenPort("ttyUSB0", view).Opened);
    line->Send("T37.25S37.00\r\n");
    clock.AdvanceMs(600);
    engine.ReceiverTick(view);
    a = HttpFetch(url);
    EXPECT_EQ(a.status, 200);
    // Built from the snapshot taken after the tick, so the body shows the engine's state at the
    // time of the request.
    EXPECT_EQ(a.body, ExpositionText("inc-1", engine.Snapshot()));
    EXPECT_TRUE(a.body.contains("harvix_temperature_celsius{incubator=\"inc-1\"} 37.25\n"));

    EXPECT_EQ(HttpFetch("http://" + server->Address() + "/favicon.ico").status, 404);
    // The path must match exactly; a path below /metrics does not.
    EXPECT_EQ(HttpFetch("http://" + server->Address() + "/metrics/x").status, 404);
    EXPECT_EQ(HttpFetch(url, "POST").status, 405);
}

// The status document and page are made from the engine when asked, on the
// engine's clock, with the name and the port as the front end gives them.
TEST(MetricsServer, ServesTheStatusAsItIsNow)
{
    FakeClock clock(EncodeDateTime(2026, 12, 16, 10, 0, 0));
    auto line = std::make_shared<FakeLine>();
    Acquisition engine(clock, FakePortFactory(line));
    AcquisitionView view;
    QString error;
    // The name contains markup and is passed as is. The expected page is built by StatusPage from
    // the same name, so whatever it does with the markup is what must come back.
    const auto server =
        MetricsServer::Start("127.0.0.1:0", {[&] { return &engine; }, clock, "<b>inc-1</b>", [] { return "ttyUSB0"; }}, error);
    ASSERT_TRUE(server) << error.toStdString();
    const QString base = "http://" + server->Address();
    // Rebuilt on each call, so it reflects the engine as it is at that moment. The version is the
    // application version, and the name and port name are the ones given to Start.
    const auto expected = [&] {
        EngineStatus s = StatusOf(&engine, clock);
        s.version = QCoreApplication::applicationVersion();
        s.name = "<b>inc-1</b>";
        s.portName = "ttyUSB0";
        return s;
    };

    HttpAnswer json = HttpFetch(base + "/status.json");
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(json.body, StatusJson(expected()));
    // Before OpenPort, the status says port-failed.
    EXPECT_EQ(QJsonDocument::fromJson(json.body)["state"].toString(), "port-failed");

    ASSERT_TRUE(engine.OpenPort("ttyUSB0", view).Opened);
    line->Send("T37.25S37.00\r\n");
    clock.AdvanceMs(600);
    engine.ReceiverTick(view);
    json = HttpFetch(base + "/status.json");
    EXPECT_EQ(json.body, StatusJson(expected()));
    const QJsonDocument d = QJsonDocument::fromJson(json.body);
    EXPECT_EQ(d["state"].toString(), "normal");
    EXPECT_EQ(d["reading"]["temperature"].toDouble(), 37.25);

    const HttpAnswer page = HttpFetch(base + "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(page.body, StatusPage(expected()));
}

TEST(MetricsServer, AnAddressInUseOrNoAddressIsRefusedByName)
{
    // Keeps this port bound, so Start on the same address must fail with the system's "in use"
    // error.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const QString address = QString("127.0.0.1:%1").arg(taken.serverPort());
    QString error;
    const SystemClock clock;
    // No engine getter, since nothing is ever served.
    EXPECT_FALSE(MetricsServer::Start(address, {{}, clock, "inc-1", {}}, error));
    EXPECT_TRUE(error.contains("cannot listen on " + address)) << error.toStdString();
    EXPECT_TRUE(error.contains("in use", Qt::CaseInsensitive)) << error.toStdString();

    // A host name is refused before any attempt to listen, and the error quotes the address as
    // given.
    EXPECT_FALSE(MetricsServer::Start("host:9464", {{}, clock, "inc-1", {}}, error));
    EXPECT_TRUE(error.contains("'host:9464'")) << error.toStdString();
}
