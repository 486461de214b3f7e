/*
 * Asks for an acknowledgement reason: the constructor builds the named label, the reason field and
 * the OK/Cancel row once, and each Ask fills them, shows the dialog modally and reads accepted_.
 */
#include "AcknowledgeDialog.h"

#include "Controls.h"
#include "Dialogs.h"

#include <QLabel>
#include <QVBoxLayout>

AcknowledgeDialog::AcknowledgeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Acknowledge alarms");
    setPalette(DesignPalette());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* what = new QLabel;
    what->setObjectName("alarms");
    what->setWordWrap(true);
    layout->addWidget(what);
    layout->addWidget(new QLabel("Reason (kept in the event journal with your login name):"));
    Reason = new QLineEdit;
    Reason->setMaxLength(500);
    layout->addWidget(Reason);
    layout->addLayout(MakeOkCancelRow(this, Ok, Cancel, accepted_));
}

std::optional<QString> AcknowledgeDialog::Ask(const QString& alarms, bool reasonRequired)
{
    findChild<QLabel*>("alarms")->setText(alarms);
    Reason->clear();
    const auto enableOk = [this, reasonRequired] { Ok->setEnabled(!reasonRequired || !Reason->text().trimmed().isEmpty()); };
    // Connected for each call and dropped once the modal returns, so repeated calls do not stack
    // handlers that hold an older reasonRequired.
    const QMetaObject::Connection c = connect(Reason, &QLineEdit::textChanged, this, enableOk);
    enableOk();
    accepted_ = false;
    Dialogs().ShowModal(this);
    disconnect(c);
    // A blank required reason gives nothing even when the dialog was accepted.
    if (!accepted_ || (reasonRequired && Reason->text().trimmed().isEmpty()))
        return std::nullopt;
    return Reason->text().trimmed();
}
