/*
 * Rings at once when ringing starts, then every kIntervalMs through the timer, whose activity is
 * itself the ringing state.
 */
#include "AlarmBell.h"

#include <QApplication>

AlarmBell::AlarmBell(QObject* parent, std::function<void()> ring)
    : QObject(parent), ring_(ring ? std::move(ring) : [] { QApplication::beep(); })
{
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { ring_(); });
}

void AlarmBell::SetRinging(bool ringing)
{
    if (ringing == Ringing())
        return;
    if (ringing) {
        ring_();
        timer_.start();
    } else {
        timer_.stop();
    }
}
