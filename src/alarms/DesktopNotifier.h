#pragma once
// Desktop notifications through the freedesktop notification service on the
// session bus (org.freedesktop.Notifications): they reach the user when the
// window is minimised or covered. An alarm's notification is critical and
// stays until it is replaced: the next notification of the same alarm
// replaces it, and its clearing closes it.
#include <QHash>
#include <QObject>
#include <QString>

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    // `key` tells notifications apart (an alarm's kind); a later call with
    // the same key replaces the earlier notification.
    void Notify(const QString& key, const QString& summary, const QString& body, bool critical);
    void Close(const QString& key);

private:
    QHash<QString, uint> ids_;  // key -> id the service gave
};
