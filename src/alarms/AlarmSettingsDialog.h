#pragma once
// "Alarm settings...": the limits, the distance from the setpoint, the
// delay and the communication time, each with its own on/off; and who is
// told beyond this screen (mail, escalation, reminders, a command), with
// "Send test" to try them as the fields stand.
#include "Alarms.h"
#include "DateTime.h"
#include "NotifySettings.h"
#include "TestNotice.h"

#include <QLabel>

#include <QLineEdit>
#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>

#include <functional>
#include <optional>

class AlarmSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit AlarmSettingsDialog(QWidget* parent = nullptr);

    struct Choice {
        AlarmSettings alarms;
        NotifySettings notify;
    };
    // Shows the dialog modally with the current settings; the settings
    // chosen, or nothing when it was cancelled or a field does not read (the
    // user is told which).
    std::optional<Choice> Edit(const AlarmSettings& alarms, const NotifySettings& notify);

    // What the fields say now; the problems of the notify fields go to
    // `problems`, each naming its field.
    AlarmSettings Chosen() const;
    NotifySettings ChosenNotify(QStringList& problems) const;
    void Load(const AlarmSettings& settings);
    void LoadNotify(const NotifySettings& settings);

    QCheckBox *HighOn, *LowOn, *DeviationOn, *CommunicationOn, *ClockOn, *ClockSyncAlarm;
    QDoubleSpinBox *High, *Low, *Deviation;
    QSpinBox *Delay, *Communication;
    QLineEdit *MailTo, *EscalateTo, *Command;
    QSpinBox *EscalateAfter, *RemindEvery;  // 0: off
    QCheckBox* ReasonRequired;
    QPushButton *Ok, *Cancel;
    QPushButton* SendTest;
    QLabel* TestOutcome;  // what each output did with the last test

    // Where a test notice comes from and where it is journaled.
    struct TestNoticeContext {
        QString incubator;
        std::function<TDateTime()> now;
        std::function<void(const QString& word, const QString& text)> journal;  // may be empty
    };
    void SetTestNoticeContext(TestNoticeContext context) { testContext_ = std::move(context); }

private:
    void SendTestClicked();
    void ShowTestOutcome(const std::vector<OutputOutcome>& outcomes);

    TestNoticeContext testContext_;
    bool accepted_ = false;
    NotifySettings loadedNotify_;  // keeps what has no field (sendmail, the sender)
};
