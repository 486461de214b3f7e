#pragma once
// The port picker: a small modal dialog listing the serial ports.
#include "Controls.h"
#include "PortListSources.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <optional>

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(const PortListSources& sources, QWidget* parent = nullptr);

    TPanel* Panel1;
    QLabel* Label1;
    QLabel* Image1;
    QComboBox* ComboBox1;
    QPushButton* Button1;
    QPushButton* Button2;

    void FormCreate();
    void ListSerialPorts();
    void Button1Click();
    void Button2Click();

    // Shows the dialog modally; the name in the field when the user pressed
    // OK, nothing when the dialog was cancelled or closed.
    std::optional<QString> Choose();
    // The name the last "OK" handed over since the dialog was last shown.
    const std::optional<QString>& Chosen() const { return chosen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    const PortListSources& sources_;
    std::optional<QString> chosen_;
};
