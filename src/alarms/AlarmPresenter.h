#pragma once
// Where an alarm shows besides the engine's journal: the banner, the frame's
// title, a desktop notification and the bell, all kept in step with the
// engine's alarm monitor.
#include "AlarmBanner.h"
#include "AlarmBell.h"
#include "Alarms.h"
#include "DesktopNotifier.h"

#include <QObject>
#include <QString>

#include <functional>

class AlarmPresenter : public QObject {
    Q_OBJECT
public:
    // `setTitle` sets the frame's title.
    AlarmPresenter(AlarmBanner* banner, std::function<void(const QString&)> setTitle,
                   std::function<void()> ring = {}, QObject* parent = nullptr);

    // An alarm was raised, acknowledged or cleared; `monitor` has the state after it.
    void Changed(const AlarmMonitor::Event& event, const AlarmMonitor& monitor);

    static QString NormalTitle() { return "Harvix Incubator Logging Software"; }
    AlarmBell& Bell() { return bell_; }

private:
    void Show(const AlarmMonitor& monitor);

    AlarmBanner* banner_;
    std::function<void(const QString&)> setTitle_;
    DesktopNotifier notifier_;
    AlarmBell bell_;
};
