#pragma once
// "Acknowledge": asks why, so that the journal says who acknowledged an
// alarm and for what reason. The reason may be left empty unless the
// settings require one.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

class AcknowledgeDialog : public QDialog {
    Q_OBJECT
public:
    explicit AcknowledgeDialog(QWidget* parent = nullptr);

    // Shows the dialog modally; the reason given, or nothing when cancelled.
    std::optional<QString> Ask(const QString& alarms, bool reasonRequired);

    QLineEdit* Reason;
    QPushButton *Ok, *Cancel;

private:
    bool accepted_ = false;
    QString text_;
};
