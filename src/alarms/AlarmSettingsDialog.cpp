/*
 * Builds the modal alarm settings form and moves values between its widgets and the AlarmSettings
 * and NotifySettings structures. Edit loads both, shows the dialog, and after Ok reads the fields
 * back. The notify fields are read as key and text pairs through the same spec entries the
 * settings file uses, so a field that does not read yields a problem and no change at all. Send
 * test reads the notify fields the same way, sends a test notice asynchronously, and reports each
 * output's outcome in a label.
 */
#include "AlarmSettingsDialog.h"

#include "AlarmSettingsSchema.h"
#include "Controls.h"
#include "Dialogs.h"

#include "SystemUser.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

// The fields take what the settings file may hold, no more and no less.
QDoubleSpinBox* Degrees(const QString& key)
{
    // The key must be one the alarm setting specs hold, as the returned entry is used directly.
    const AlarmSettingSpec& entry = *FindAlarmSetting(key);
    auto* box = new QDoubleSpinBox;
    // The spin box takes exactly the spec's range, shown to two decimals and stepped by 0.1.
    box->setRange(entry.minimum, entry.maximum);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(" " + entry.unit);
    return box;
}

QSpinBox* Minutes(const QString& key)
{
    const AlarmSettingSpec& entry = *FindAlarmSetting(key);
    auto* box = new QSpinBox;
    // The spec's limits are cast to int, which truncates toward zero: a maximum of 1.9 would
    // become 1.
    box->setRange(static_cast<int>(entry.minimum), static_cast<int>(entry.maximum));
    box->setSuffix(" " + entry.unit);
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
    High = Degrees("high");
    LowOn = new QCheckBox("Alarm below");
    Low = Degrees("low");
    DeviationOn = new QCheckBox("Alarm further from the setpoint than");
    Deviation = Degrees("deviation");
    Delay = Minutes("delay");
    CommunicationOn = new QCheckBox("Alarm when no reading has arrived for");
    Communication = Minutes("communication");
    // The row advances only after the second column's widget, so each check box shares a row with
    // its field; widgets given a span of two columns take a row alone.
    int row = 0;
    grid->addWidget(HighOn, row, 0);
    grid->addWidget(High, row++, 1);
    grid->addWidget(LowOn, row, 0);
    grid->addWidget(Low, row++, 1);
    grid->addWidget(DeviationOn, row, 0);
    grid->addWidget(Deviation, row++, 1);
    // The delay has no check box of its own, only this label in the first column.
    grid->addWidget(new QLabel("for at least (so an opened door does not alarm)"), row, 0);
    grid->addWidget(Delay, row++, 1);
    grid->addWidget(CommunicationOn, row, 0);
    grid->addWidget(Communication, row++, 1);
    ClockOn = new QCheckBox("Alarm when the computer's clock jumps");
    grid->addWidget(ClockOn, row++, 0, 1, 2);
    ClockSyncAlarm = new QCheckBox("Alarm, not only a notice, while the clock is not synchronized");
    grid->addWidget(ClockSyncAlarm, row++, 0, 1, 2);
    grid->addWidget(new QLabel("Mail every alarm change to"), row, 0);
    MailTo = new QLineEdit;
    MailTo->setPlaceholderText("tech@lab.example, ...");
    grid->addWidget(MailTo, row++, 1);
    grid->addWidget(new QLabel("When not acknowledged, also mail"), row, 0);
    EscalateTo = new QLineEdit;
    grid->addWidget(EscalateTo, row++, 1);
    grid->addWidget(new QLabel("after (0: never)"), row, 0);
    EscalateAfter = new QSpinBox;
    // 0 to 10080 minutes, that is up to seven days; 0 becomes "off" when read back.
    EscalateAfter->setRange(0, 10080);
    EscalateAfter->setSuffix(" min");
    grid->addWidget(EscalateAfter, row++, 1);
    grid->addWidget(new QLabel("Remind until acknowledged every (0: never)"), row, 0);
    RemindEvery = new QSpinBox;
    RemindEvery->setRange(0, 10080);
    RemindEvery->setSuffix(" min");
    grid->addWidget(RemindEvery, row++, 1);
    grid->addWidget(new QLabel("Run at every change (a program's full path)"), row, 0);
    Command = new QLineEdit;
    grid->addWidget(Command, row++, 1);
    ReasonRequired = new QCheckBox("An acknowledgement needs a reason");
    grid->addWidget(ReasonRequired, row++, 0, 1, 2);
    // Each check box enables or disables its own field; the delay, the clock boxes and the notify
    // fields stay enabled.
    for (auto [on, field] : {std::pair<QCheckBox*, QWidget*>{HighOn, High}, {LowOn, Low},
                             {DeviationOn, Deviation}, {CommunicationOn, Communication}}) {
        connect(on, &QCheckBox::toggled, field, &QWidget::setEnabled);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    TestOutcome = new QLabel;
    TestOutcome->setObjectName("TestOutcome");
    // A child's last words are shown as they are, never as markup.
    TestOutcome->setTextFormat(Qt::PlainText);
    TestOutcome->setWordWrap(true);
    TestOutcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(TestOutcome);
    // Edit reads accepted_ after the modal showing to tell Ok from Cancel.
    QHBoxLayout* buttons = MakeOkCancelRow(this, Ok, Cancel, accepted_);
    SendTest = new QPushButton("Send test");
    SendTest->setToolTip("Sends a test notice by mail and runs the command once, as the fields stand");
    // Index 0 puts Send test before the Ok and Cancel buttons.
    buttons->insertWidget(0, SendTest);
    layout->addLayout(buttons);
    connect(SendTest, &QPushButton::clicked, this, [this] { SendTestClicked(); });
    // The default context names this computer and takes the current time; its journal is empty, so
    // a test goes unjournaled until SetTestNoticeContext supplies one.
    testContext_ = {QSysInfo::machineHostName(), [] { return FromQDateTime(QDateTime::currentDateTime()); }, {}};
}

void AlarmSettingsDialog::SendTestClicked()
{
    QStringList problems;
    const NotifySettings settings = ChosenNotify(problems);
    // Field problems are reported before the check for outputs, so a bad address says what is
    // wrong rather than "nothing set".
    if (!problems.isEmpty()) {
        TestOutcome->setText("Not sent: " + problems.join("; "));
        return;
    }
    if (!settings.AnyOutput()) {
        TestOutcome->setText("Not sent: no mail address and no command are set.");
        return;
    }
    // The button stays disabled until ShowTestOutcome runs with the outcomes.
    SendTest->setEnabled(false);
    TestOutcome->setText("Sending a test notice...");
    // Taken once, so the notice and its journal entry name the same user.
    const QString user = ThisUserName();
    // The journal hears of it even when the dialog has gone meanwhile.
    SendTestNotice(settings, {testContext_.incubator, user, testContext_.now()},
                   [dialog = QPointer<AlarmSettingsDialog>(this), journal = testContext_.journal,
                    user](const std::vector<OutputOutcome>& outcomes) {
                       // The journal callback is captured by value and still runs after the dialog
                       // is destroyed; the QPointer is then null, so the showing is skipped.
                       if (journal)
                           JournalTestNotice(journal, user, outcomes);
                       if (dialog)
                           dialog->ShowTestOutcome(outcomes);
                   });
}

void AlarmSettingsDialog::ShowTestOutcome(const std::vector<OutputOutcome>& outcomes)
{
    QStringList lines;
    for (const OutputOutcome& o : outcomes) {
        // Only "mail" and "command" get capitalised names; any other output name is shown as it
        // stands.
        const QString output = o.output == "mail" ? "Mail" : o.output == "command" ? "Command" : o.output;
        // For example, a delivered mail with detail "sent" gives "Mail: delivered (sent)", a
        // failed command with detail "exit 1" gives "Command: FAILED: exit 1".
        lines << QString("%1: %2").arg(output, o.delivered ? "delivered (" + o.detail + ')' : "FAILED: " + o.detail);
    }
    // Replaces whatever the label showed for an earlier test.
    TestOutcome->setText("Test notice sent.\n" + lines.join('\n'));
    SendTest->setEnabled(true);
}

void AlarmSettingsDialog::Load(const AlarmSettings& s)
{
    // Enabling is set explicitly beside each check box, because setChecked emits toggled only when
    // the state changes and would leave a field's enabling stale otherwise.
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
    ClockOn->setChecked(s.clockOn);
    ClockSyncAlarm->setChecked(s.clockSyncAlarm);
}

// Reads without checks; the spin boxes' ranges already bound every number.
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
    s.clockOn = ClockOn->isChecked();
    s.clockSyncAlarm = ClockSyncAlarm->isChecked();
    return s;
}

void AlarmSettingsDialog::LoadNotify(const NotifySettings& s)
{
    // Kept so that settings without a widget come back unchanged from ChosenNotify.
    loadedNotify_ = s;
    // The lists are joined with ", " and read back by the settings file's own rules in
    // ChosenNotify.
    MailTo->setText(s.mailTo.join(", "));
    EscalateTo->setText(s.escalateTo.join(", "));
    EscalateAfter->setValue(s.escalateAfterMinutes);
    RemindEvery->setValue(s.remindEveryMinutes);
    Command->setText(s.command);
    ReasonRequired->setChecked(s.reasonRequired);
}

NotifySettings AlarmSettingsDialog::ChosenNotify(QStringList& problems) const
{
    // Starts from the loaded settings, so whatever no field covers survives.
    NotifySettings s = loadedNotify_;
    // The fields read as the settings file's keys do, by the same rules.
    const std::pair<QString, QString> fields[] = {
        {"mail-to", MailTo->text()},
        {"escalate-to", EscalateTo->text()},
        {"escalate-after", EscalateAfter->value() > 0 ? QString::number(EscalateAfter->value()) : QString("off")},
        {"remind-every", RemindEvery->value() > 0 ? QString::number(RemindEvery->value()) : QString("off")},
        {"command", Command->text()},
        {"reason-required", ReasonRequired->isChecked() ? QString("true") : QString("false")},
    };
    // Every spec entry whose key matches applies the text; a key with no entry is passed over,
    // each non-empty problem is collected, and the settings are returned with whatever did apply.
    for (const auto& [key, text] : fields)
        for (const NotifySettingSpec& entry : NotifySettingSpecs())
            if (entry.key == key)
                if (const QString problem = entry.apply(key, text, s); !problem.isEmpty())
                    problems << problem;
    return s;
}

std::optional<AlarmSettingsDialog::Choice> AlarmSettingsDialog::Edit(const AlarmSettings& alarms,
                                                                    const NotifySettings& notify)
{
    Load(alarms);
    LoadNotify(notify);
    // Reset on every call so an Ok from an earlier editing does not count.
    accepted_ = false;
    Dialogs().ShowModal(this);
    if (!accepted_)
        return std::nullopt;
    QStringList problems;
    // Both parts are read before the problems are looked at.
    Choice choice{Chosen(), ChosenNotify(problems)};
    if (!problems.isEmpty()) {
        // The alarm part is discarded along with the notify part, so nothing changes when any
        // field does not read.
        MessageDlg("Nothing was changed: " + problems.join("; "), MsgDlgType::Warning, MsgDlgButtons::OK);
        return std::nullopt;
    }
    return choice;
}
