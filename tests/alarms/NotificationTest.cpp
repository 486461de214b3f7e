// Desktop notifications of alarms through a real D-Bus session bus, private
// to the test, to a notification service that records them.
#include "AlarmPresenter.h"
#include "FakeNotificationService.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(AlarmNotifications, ReachTheServiceAndAreReplacedAndClosed)
{
    // Registering and notifying need the private session bus that dbus-run-session provides;
    // without one the test is skipped rather than failed.
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus: run under dbus-run-session";
    FakeNotificationService service;
    ASSERT_TRUE(service.Register()) << "the name is taken on this bus";
    AlarmBanner banner;
    QString title;
    int rings = 0;
    AlarmPresenter presenter(&banner, [&](const QString& t) { title = t; }, [&] { ++rings; });
    AlarmMonitor monitor;

    const QString text = "deviation: 34.10 °C, setpoint 37.00 °C, for 10 min";
    presenter.Changed({AlarmKind::Deviation, Alarm::Change::Raised, text}, monitor);
    // Notify reaches the fake over D-Bus asynchronously, so the event loop is spun for up to 5 s
    // until the fake has recorded it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.Notifications.empty(); }, 5000));
    EXPECT_EQ(service.Notifications[0].summary, "Incubator alarm");
    EXPECT_EQ(service.Notifications[0].body, text);
    EXPECT_EQ(service.Notifications[0].urgency, 2);  // critical: stays until dealt with
    EXPECT_EQ(service.Notifications[0].timeout, 0);

    QTest::qWait(100);  // the service's id has come back
    presenter.Changed({AlarmKind::Deviation, Alarm::Change::Acknowledged, "deviation: acknowledged"}, monitor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.Notifications.size() == 2; }, 5000));
    // The fake returns replacesId as the id when it is non-zero, so equal ids show the
    // acknowledgement carried the first notification's id.
    EXPECT_EQ(service.Notifications[1].id, service.Notifications[0].id);  // replaced, not stacked

    QTest::qWait(100);
    presenter.Changed({AlarmKind::Deviation, Alarm::Change::Cleared, "deviation: cleared, 36.90 °C"}, monitor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.Closed.empty(); }, 5000));
    // CloseNotification records the id it was given, which must be the id of the raised
    // notification.
    EXPECT_EQ(service.Closed[0], service.Notifications[0].id);
}

TEST(AlarmBell, RingsUntilStopped)
{
    int rings = 0;
    AlarmBell bell(nullptr, [&] { ++rings; });
    bell.SetRinging(true);
    EXPECT_EQ(rings, 1);  // at once
    // A second SetRinging(true) while the bell is already ringing does not call the ring callback
    // again.
    bell.SetRinging(true);
    EXPECT_EQ(rings, 1);
    EXPECT_TRUE(bell.Ringing());
    bell.SetRinging(false);
    EXPECT_FALSE(bell.Ringing());
}
