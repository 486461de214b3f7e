#pragma once
// The port picker: a small modal dialog listing the serial ports.
#include "Controls.h"
#include "PortListSources.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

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

    // The panel that "OK" writes the chosen name into.
    void SetPortPanel(TPanel* panel) { portPanel_ = panel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const PortListSources& sources_;
    TPanel* portPanel_ = nullptr;
};

extern TForm2* Form2;
