#pragma once
// The sound of an alarm: the system's bell, every few seconds, until the
// alarm is acknowledged.
#include <QObject>
#include <QTimer>

#include <functional>

class AlarmBell : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 5000;

    // `ring` sounds the bell once; the application's beep unless replaced.
    explicit AlarmBell(QObject* parent = nullptr, std::function<void()> ring = {});
    void SetRinging(bool ringing);
    bool Ringing() const { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> ring_;
};
