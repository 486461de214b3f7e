// Opening and reopening the serial link.
#include "Unit1.h"
#include "Unit2.h"

#include "Dialogs.h"
#include "SettingValues.h"

void TForm1::Button1Click() { OpenSerialPort(true); }

void TForm1::OpenSerialPort(bool ShowPicker)
{
    Timer1->stop();
    Timer2->stop();
    if (ShowPicker && picker_) {
        // The picker hands back the name chosen; Cancel leaves the panel.
        if (const std::optional<QString> chosen = picker_->Choose()) {
            if (*chosen != Panel2->Caption() && engine_.JournalFile())
                JournalSettingChanges(*engine_.JournalFile(), clock_.Now(), {{"port", Panel2->Caption(), *chosen}});
            Panel2->SetCaption(*chosen);
        }
    }
    const QString name = Panel2->Caption();
    const auto by = ShowPicker ? Acquisition::OpenedBy::User : Acquisition::OpenedBy::Watchdog;
    if (!engine_.OpenPort(name, *this, by).Opened) {
        if (by == Acquisition::OpenedBy::User)
            MessageDlg("The serial port identifier is invalid or unsupported.", MsgDlgType::Warning,
                       MsgDlgButtons::OK);
        Label11->SetStatus(name, " Port Open FAILED");
        // The user asks again when ready. The watchdog asks nobody (at 2 a.m.
        // nobody would answer): it tries again in 30 seconds, and the
        // sampler keeps its minute meanwhile.
        if (by == Acquisition::OpenedBy::User)
            return;
    }
    Timer1->start();
    Timer2->start();
}
