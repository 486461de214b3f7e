/*
 * Turns each alarm change from the monitor into a desktop notification keyed by the alarm's kind,
 * then redraws the banner, the window title and the bell from the monitor's state after that
 * change. Raising posts a critical notification, acknowledging replaces it under the same key with
 * a non-critical one, and clearing closes it.
 */
#include "AlarmPresenter.h"

AlarmPresenter::AlarmPresenter(AlarmBanner* banner, std::function<void(const QString&)> setTitle,
                               std::function<void()> ring, QObject* parent)
    : QObject(parent), banner_(banner), setTitle_(std::move(setTitle)), notifier_(this),
      bell_(this, std::move(ring))
{
}

void AlarmPresenter::Changed(const AlarmMonitor::Event& event, const AlarmMonitor& monitor)
{
    // The key is the same for every change of one kind, so an acknowledgement replaces that kind's
    // raised notification and a clearing closes it.
    const QString key = AlarmKindName(event.kind);
    switch (event.change) {
    case Alarm::Change::Raised:
        notifier_.Notify(key, "Incubator alarm", event.text, true);
        break;
    case Alarm::Change::Acknowledged:
        notifier_.Notify(key, "Incubator alarm acknowledged", event.text, false);
        break;
    case Alarm::Change::Cleared:
        notifier_.Close(key);
        break;
    case Alarm::Change::None:
        break;
    }
    // Runs for every change, None included, so the screen always follows the monitor.
    Show(monitor);
}

void AlarmPresenter::Show(const AlarmMonitor& monitor)
{
    const QString summary = monitor.Summary();
    // Checked in this order: with one acknowledged and one unacknowledged alarm active, the second
    // branch wins and the banner shows Raised.
    if (!monitor.AnyActive()) {
        banner_->Show(AlarmBanner::State::Quiet, QString());
        setTitle_(NormalTitle());
    } else if (monitor.AnyUnacknowledged()) {
        banner_->Show(AlarmBanner::State::Raised, summary);
        setTitle_("ALARM: " + summary + " - " + NormalTitle());
    } else {
        banner_->Show(AlarmBanner::State::Acknowledged, summary);
        setTitle_("Acknowledged alarm: " + summary + " - " + NormalTitle());
    }
    // The bell rings exactly while something is unacknowledged, so acknowledging the last such
    // alarm silences it even while alarms stay active.
    bell_.SetRinging(monitor.AnyUnacknowledged());
}
