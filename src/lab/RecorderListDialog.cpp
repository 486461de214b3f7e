/*
 * Lets the user edit the list of recorder addresses. Edit loads the list, shows the dialog modally
 * and returns the list only if OK was pressed, which the OK row records in accepted_. AddClick
 * checks each address before adding it. Errors are shown in red below the row rather than in a
 * message box.
 */
#include "RecorderListDialog.h"

#include "Application.h"
#include "Dialogs.h"
#include "RecorderAddress.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

RecorderListDialog::RecorderListDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Lab recorders");
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel("Recorders, as HOST:PORT of each one's metrics address:"));
    List = new QListWidget;
    column->addWidget(List);
    auto* addRow = new QHBoxLayout;
    AddressEdit = new QLineEdit;
    AddressEdit->setPlaceholderText("127.0.0.1:9466");
    AddButton = new QPushButton("&Add");
    RemoveButton = new QPushButton("&Remove");
    addRow->addWidget(AddressEdit, 1);
    addRow->addWidget(AddButton);
    addRow->addWidget(RemoveButton);
    column->addLayout(addRow);
    ErrorLabel = new QLabel;
    ErrorLabel->setTextFormat(Qt::PlainText);
    ErrorLabel->setStyleSheet("color: #b00000");
    column->addWidget(ErrorLabel);
    column->addLayout(MakeOkCancelRow(this, OkButton, CancelButton, accepted_));
    ConnectHandler(AddButton, &QPushButton::clicked, this, [this] { AddClick(); });
    ConnectHandler(AddressEdit, &QLineEdit::returnPressed, this, [this] { AddClick(); });
    ConnectHandler(RemoveButton, &QPushButton::clicked, this, [this] { RemoveClick(); });
    // With OK not the default button, Return in the address field runs AddClick instead of closing
    // the dialog.
    OkButton->setAutoDefault(false);
    OkButton->setDefault(false);
    resize(380, 320);
}

std::optional<QStringList> RecorderListDialog::Edit(const QStringList& addresses)
{
    List->clear();
    List->addItems(addresses);
    ErrorLabel->clear();
    // Reset on every call, since only OK sets it.
    accepted_ = false;
    Dialogs().ShowModal(this);
    if (!accepted_)
        return std::nullopt;
    return Addresses();
}

void RecorderListDialog::AddClick()
{
    QString error;
    const std::optional<QString> address = ParseRecorderAddress(AddressEdit->text(), error);
    if (!address) {
        ErrorLabel->setText(error);
        return;
    }
    if (Addresses().contains(*address)) {
        ErrorLabel->setText(*address + " is in the list already");
        return;
    }
    List->addItem(*address);
    AddressEdit->clear();
    ErrorLabel->clear();
}

void RecorderListDialog::RemoveClick()
{
    // Deleting a QListWidgetItem takes it out of the list.
    for (QListWidgetItem* item : List->selectedItems())
        delete item;
}

QStringList RecorderListDialog::Addresses() const
{
    QStringList addresses;
    for (int i = 0; i < List->count(); ++i)
        addresses << List->item(i)->text();
    return addresses;
}
