#pragma once
// "Alarm settings...": the limits, the distance from the setpoint, the
// delay and the communication time, each with its own on/off.
#include "Alarms.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>

#include <optional>

class AlarmSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit AlarmSettingsDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with `current`; the settings chosen, or
    // nothing when it was cancelled.
    std::optional<AlarmSettings> Edit(const AlarmSettings& current);

    // What the fields say now.
    AlarmSettings Chosen() const;
    void Load(const AlarmSettings& settings);

    QCheckBox *HighOn, *LowOn, *DeviationOn, *CommunicationOn;
    QDoubleSpinBox *High, *Low, *Deviation;
    QSpinBox *Delay, *Communication;
    QPushButton *Ok, *Cancel;

private:
    bool accepted_ = false;
};
