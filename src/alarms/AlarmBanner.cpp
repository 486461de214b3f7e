/*
 * Shows one of three alarm states. Show records the state, rewrites the label and its text colour,
 * and enables Acknowledge only while Raised. Its update() then has paintEvent fill the strip with
 * the colour chosen from state_.
 */
#include "AlarmBanner.h"

#include "Controls.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

const QColor kAlarmRed(192, 0, 0);
const QColor kAcknowledgedAmber(255, 191, 0);

}  // namespace

AlarmBanner::AlarmBanner(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 4, 2);
    Text = new QLabel("No alarms");
    Text->setFont(PixelFont("Tahoma", 14, true));
    Acknowledge = new QPushButton("Acknowledge");
    Acknowledge->setFont(PixelFont("Tahoma", 12, true));
    layout->addWidget(Text, 1);
    layout->addWidget(Acknowledge);
    setMinimumHeight(32);
    // Gives the label and button the Quiet look; without it Acknowledge would start out enabled.
    Show(State::Quiet, QString());
}

void AlarmBanner::Show(State state, const QString& text)
{
    state_ = state;
    QPalette pal = Text->palette();
    switch (state) {
    case State::Quiet:
        Text->setText("No alarms");
        pal.setColor(QPalette::WindowText, QColor(110, 110, 110));
        break;
    case State::Raised:
        Text->setText("ALARM: " + text);
        pal.setColor(QPalette::WindowText, Qt::white);
        break;
    case State::Acknowledged:
        Text->setText("Acknowledged, still active: " + text);
        pal.setColor(QPalette::WindowText, Qt::black);
        break;
    }
    Text->setPalette(pal);
    Text->setToolTip(text);
    Acknowledge->setEnabled(state == State::Raised);
    // The strip's colour comes only from paintEvent reading state_, so a repaint is needed even
    // when only the state changed.
    update();
}

void AlarmBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor face = state_ == State::Raised         ? kAlarmRed
                        : state_ == State::Acknowledged ? kAcknowledgedAmber
                                                        : palette().color(QPalette::Button);
    p.fillRect(rect(), face);
}
