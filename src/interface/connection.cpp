// Opening and reopening the serial link.
#include "Unit1.h"
#include "Unit2.h"

#include "Formats.h"

void TForm1::Button1Click() { OpenSerialPort(true); }

void TForm1::OpenSerialPort(bool ShowPicker)
{
    Timer1->stop();
    Timer2->stop();
    if (ShowPicker && Form2) {
        Form2->SetPortPanel(Panel2);
        Dialogs().ShowModal(Form2);
    }
    const QString name = Panel2->Caption();
    ResetRxBuffer();
    if (PortHandle != PortState::None) {
        if (port_)
            port_->Close();
        port_.reset();
        Label11->SetStatus(name, " Port CLOSED");
    }
    // With no name there is no device to try: "/dev/" itself would only
    // answer that it is a directory.
    port_ = name.isEmpty() ? nullptr : openPort_();
    const bool opened = port_ && port_->Open(DevicePathForPort(name));
    PortHandle = opened ? PortState::Open : PortState::Invalid;
    Label11->SetStatus(name, " OPEN");
    if (!opened) {
        const QString reason = name.isEmpty() ? QString("No serial port has been chosen.")
                               : port_        ? port_->LastError()
                                              : QString();
        port_.reset();
        // The warning alone does not tell the user what to fix; the system's
        // reason goes to the event log.
        AppendEventLine(QString("%1 Port open failed: %2").arg(name, reason));
        MessageDlg("The serial port identifier is invalid or unsupported.", MsgDlgType::Warning,
                   MsgDlgButtons::OK);
        Label11->SetStatus(name, " Port Open FAILED");
        return;
    }
    Label11->SetStatus(name, " Port OPEN");
    LineTerminator = 10;
    LastMinute = 100;
    MaxTemp = -1000;
    MinTemp = 1000;
    LastRxTime = clock_.Now();
    AppendEventLine(name + " Interface started: " + LongTimeText(clock_.Now()));
    Timer1->start();
    Timer2->start();
}
