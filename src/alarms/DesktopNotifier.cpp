/*
 * Posts and closes desktop notifications through asynchronous calls on the session bus,
 * remembering for each key the id the service returned. A later Notify with the same key passes
 * that id so the service replaces the earlier notification, and Close withdraws it and forgets the
 * id. An id is stored only when the reply arrives valid.
 */
#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kService = "org.freedesktop.Notifications";
const QString kPath = "/org/freedesktop/Notifications";
const QString kInterface = "org.freedesktop.Notifications";

}  // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

void DesktopNotifier::Notify(const QString& key, const QString& summary, const QString& body, bool critical)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    QVariantMap hints;
    // The notification spec's urgency byte: 2 is critical, 1 normal.
    hints.insert("urgency", QVariant::fromValue(static_cast<uchar>(critical ? 2 : 1)));
    hints.insert("desktop-entry", QString("harvix"));
    // Replaces id 0 asks for a new notification; a timeout of 0 keeps a critical one until closed,
    // -1 leaves a normal one to the server's default.
    call << QString("Harvix") << ids_.value(key, 0u) << QString("harvix") << summary << body << QStringList()
         << hints << (critical ? 0 : -1);
    // Asynchronous: a desktop without the service must not hold the program.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, key](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        // A call that fails or has no service leaves the previous id in place.
        if (reply.isValid())
            ids_.insert(key, reply.value());
        w->deleteLater();
    });
}

void DesktopNotifier::Close(const QString& key)
{
    // take removes the key; 0 means no id is known, so nothing is sent.
    const uint id = ids_.take(key);
    if (id == 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
    call << id;
    QDBusConnection::sessionBus().asyncCall(call);
}
