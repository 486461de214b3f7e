#pragma once
// A notification service for tests: it takes the name
// org.freedesktop.Notifications on the session bus (a private one, started
// by the test with dbus-run-session) and records what it is sent.
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id;
        QString summary, body;
        uchar urgency;
        int timeout;
    };
    std::vector<Shown> Notifications;
    std::vector<uint> Closed;

    bool Register()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.registerService("org.freedesktop.Notifications") &&
               bus.registerObject("/org/freedesktop/Notifications", this, QDBusConnection::ExportAllSlots);
    }

public slots:
    uint Notify(const QString&, uint replacesId, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int timeout)
    {
        const uint id = replacesId != 0 ? replacesId : ++lastId_;
        Notifications.push_back({id, summary, body, hints.value("urgency").value<uchar>(), timeout});
        return id;
    }
    void CloseNotification(uint id) { Closed.push_back(id); }
    QStringList GetCapabilities() { return {"body"}; }

private:
    uint lastId_ = 0;
};
