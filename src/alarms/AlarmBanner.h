#pragma once
// The alarm banner: a strip along the bottom of the main frame, outside
// every window's controls, that cannot be missed while an alarm is active.
// "No alarms" in grey when all is well; white on red with "Acknowledge"
// while an alarm waits for someone; black on amber once acknowledged while
// its condition lasts.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

class AlarmBanner : public QWidget {
    Q_OBJECT
public:
    explicit AlarmBanner(QWidget* parent = nullptr);

    enum class State { Quiet, Raised, Acknowledged };
    void Show(State state, const QString& text);
    State CurrentState() const { return state_; }

    QLabel* Text;
    QPushButton* Acknowledge;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    State state_ = State::Quiet;
};
