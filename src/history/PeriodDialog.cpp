/*
 * Builds a modal dialog with two minute-precision date-time edits, From and To, and an OK/Cancel
 * row. Choose seeds both edits, shows the dialog and returns their pair only if the accepted flag
 * handed to that row was set.
 */
#include "PeriodDialog.h"

#include "Controls.h"
#include "Dialogs.h"

#include <QFormLayout>
#include <QVBoxLayout>

PeriodDialog::PeriodDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Export period as CSV");
    setPalette(DesignPalette());
    setModal(true);
    From = new QDateTimeEdit;
    To = new QDateTimeEdit;
    for (QDateTimeEdit* edit : {From, To}) {
        edit->setDisplayFormat("yyyy-MM-dd HH:mm");
        edit->setCalendarPopup(true);
    }
    auto* form = new QFormLayout;
    form->addRow("From", From);
    form->addRow("To", To);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(MakeOkCancelRow(this, Ok, Cancel, accepted_));
}

std::optional<std::pair<QDateTime, QDateTime>> PeriodDialog::Choose(const QDateTime& from, const QDateTime& to)
{
    From->setDateTime(from);
    To->setDateTime(to);
    // Reset on every call, so a dialog reused after one OK does not report a later Cancel as
    // accepted.
    accepted_ = false;
    Dialogs().ShowModal(this);
    if (!accepted_)
        return std::nullopt;
    return std::pair{From->dateTime(), To->dateTime()};
}
