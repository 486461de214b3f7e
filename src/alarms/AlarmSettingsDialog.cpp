#include "AlarmSettingsDialog.h"

#include "Controls.h"
#include "Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QDoubleSpinBox* Degrees(double minimum, double maximum)
{
    auto* box = new QDoubleSpinBox;
    box->setRange(minimum, maximum);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(" °C");
    return box;
}

QSpinBox* Minutes(int minimum)
{
    auto* box = new QSpinBox;
    box->setRange(minimum, 24 * 60);
    box->setSuffix(" min");
    return box;
}

}  // namespace

AlarmSettingsDialog::AlarmSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Alarm settings");
    setPalette(DesignPalette());
    setModal(true);
    auto* grid = new QGridLayout;
    HighOn = new QCheckBox("Alarm above");
    High = Degrees(-50, 150);
    LowOn = new QCheckBox("Alarm below");
    Low = Degrees(-50, 150);
    DeviationOn = new QCheckBox("Alarm further from the setpoint than");
    Deviation = Degrees(0.1, 50);
    Delay = Minutes(0);
    CommunicationOn = new QCheckBox("Alarm when no reading has arrived for");
    Communication = Minutes(1);
    int row = 0;
    grid->addWidget(HighOn, row, 0);
    grid->addWidget(High, row++, 1);
    grid->addWidget(LowOn, row, 0);
    grid->addWidget(Low, row++, 1);
    grid->addWidget(DeviationOn, row, 0);
    grid->addWidget(Deviation, row++, 1);
    grid->addWidget(new QLabel("for at least (so an opened door does not alarm)"), row, 0);
    grid->addWidget(Delay, row++, 1);
    grid->addWidget(CommunicationOn, row, 0);
    grid->addWidget(Communication, row++, 1);
    for (auto [on, field] : {std::pair<QCheckBox*, QWidget*>{HighOn, High}, {LowOn, Low},
                             {DeviationOn, Deviation}, {CommunicationOn, Communication}}) {
        connect(on, &QCheckBox::toggled, field, &QWidget::setEnabled);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(MakeOkCancelRow(this, Ok, Cancel, accepted_));
}

void AlarmSettingsDialog::Load(const AlarmSettings& s)
{
    HighOn->setChecked(s.highOn);
    High->setValue(s.high);
    High->setEnabled(s.highOn);
    LowOn->setChecked(s.lowOn);
    Low->setValue(s.low);
    Low->setEnabled(s.lowOn);
    DeviationOn->setChecked(s.deviationOn);
    Deviation->setValue(s.deviation);
    Deviation->setEnabled(s.deviationOn);
    Delay->setValue(s.delayMinutes);
    CommunicationOn->setChecked(s.communicationOn);
    Communication->setValue(s.communicationMinutes);
    Communication->setEnabled(s.communicationOn);
}

AlarmSettings AlarmSettingsDialog::Chosen() const
{
    AlarmSettings s;
    s.highOn = HighOn->isChecked();
    s.high = High->value();
    s.lowOn = LowOn->isChecked();
    s.low = Low->value();
    s.deviationOn = DeviationOn->isChecked();
    s.deviation = Deviation->value();
    s.delayMinutes = Delay->value();
    s.communicationOn = CommunicationOn->isChecked();
    s.communicationMinutes = Communication->value();
    return s;
}

std::optional<AlarmSettings> AlarmSettingsDialog::Edit(const AlarmSettings& current)
{
    Load(current);
    accepted_ = false;
    Dialogs().ShowModal(this);
    if (!accepted_)
        return std::nullopt;
    return Chosen();
}
