// The endpoint answers a real HTTP client on the loopback.
#include "Exposition.h"
#include "FakeClock.h"
#include "FakeSerialPort.h"
#include "HttpFetch.h"
#include "MetricsServer.h"

#include <QTcpServer>
#include <gtest/gtest.h>

TEST(MetricsServer, ServesTheEnginesTextAsItIsNow)
{
    FakeClock clock;
    auto line = std::make_shared<FakeLine>();
    Acquisition engine(clock, FakePortFactory(line));
    AcquisitionView view;
    const Acquisition* current = nullptr;
    QString error;
    const auto server = MetricsServer::Start("127.0.0.1:0", [&] { return current; }, "inc-1", error);
    ASSERT_TRUE(server) << error.toStdString();
    ASSERT_TRUE(server->Address().startsWith("127.0.0.1:"));
    ASSERT_NE(server->Address(), "127.0.0.1:0");  // the port the system chose
    const QString url = "http://" + server->Address() + "/metrics";

    HttpAnswer a = HttpFetch(url);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.contentType, kExpositionContentType);
    EXPECT_EQ(a.body, ExpositionText("inc-1", std::nullopt));

    current = &engine;
    ASSERT_TRUE(engine.OpenPort("ttyUSB0", view).Opened);
    line->Send("T37.25S37.00\r\n");
    clock.AdvanceMs(600);
    engine.ReceiverTick(view);
    a = HttpFetch(url);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, ExpositionText("inc-1", MetricsOf(engine)));
    EXPECT_TRUE(a.body.contains("harvix_temperature_celsius{incubator=\"inc-1\"} 37.25\n"));

    EXPECT_EQ(HttpFetch("http://" + server->Address() + "/").status, 404);
    EXPECT_EQ(HttpFetch("http://" + server->Address() + "/metrics/x").status, 404);
    EXPECT_EQ(HttpFetch(url, "POST").status, 405);
}

TEST(MetricsServer, AnAddressInUseOrNoAddressIsRefusedByName)
{
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const QString address = QString("127.0.0.1:%1").arg(taken.serverPort());
    QString error;
    EXPECT_FALSE(MetricsServer::Start(address, {}, "inc-1", error));
    EXPECT_TRUE(error.contains("cannot listen on " + address)) << error.toStdString();
    EXPECT_TRUE(error.contains("in use", Qt::CaseInsensitive)) << error.toStdString();

    EXPECT_FALSE(MetricsServer::Start("host:9464", {}, "inc-1", error));
    EXPECT_TRUE(error.contains("'host:9464'")) << error.toStdString();
}
