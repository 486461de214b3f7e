#pragma once
// The lab's recorders, added and removed by their addresses (HOST:PORT).
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <optional>

class RecorderListDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecorderListDialog(QWidget* parent = nullptr);

    // Shows the dialog (through the dialogs in force) on `addresses`; the
    // list as the user left it, or nothing when cancelled.
    std::optional<QStringList> Edit(const QStringList& addresses);

    QListWidget* List;
    QLineEdit* AddressEdit;
    QPushButton* AddButton;
    QPushButton* RemoveButton;
    QLabel* ErrorLabel;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    void AddClick();
    void RemoveClick();
    QStringList Addresses() const;

private:
    bool accepted_ = false;
};
