// Logging sessions: the commands of the frame's menu; the session itself is
// the engine's.
#include "Unit1.h"

#include <QCoreApplication>

void TForm1::Createnewlog1Click()
{
    if (Panel2->Caption().isEmpty()) {
        MessageDlg("Please open your coms port first.", MsgDlgType::Information, MsgDlgButtons::OK);
        return;
    }
    if (LoggingOn) {
        MessageDlg("Please stop the current logging session first.", MsgDlgType::Information,
                   MsgDlgButtons::OK);
        return;
    }
    if (SaveDialog1.Options.InitialDir.isEmpty())
        SaveDialog1.Options.InitialDir = QCoreApplication::applicationDirPath();
    if (!SaveDialog1.ExecuteSave())
        return;
    const QString path = SaveDialog1.FileName();
    SetLabelCaption(Label16, "Log File: " + path);
    SetLabelCaption(Label17, "Logging ON");
    try {
        engine_.StartLogging(path);
    } catch (...) {
        // The window shows the state as it is: not logging, and the block
        // list still reads the file of the last log that opened (the session
        // keeps a name only once its log is open).
        SetLabelCaption(Label16, LogFileName.isEmpty() ? QString("Log File:")
                                                       : "Log File: " + LogFileName);
        SetLabelCaption(Label17, "Logging OFF");
        throw;
    }
}

void TForm1::StopLogging1Click()
{
    SetLabelCaption(Label17, "Logging OFF");
    engine_.StopLogging();
}

void TForm1::BeforeRotation() { RefreshBlockList(); }

void TForm1::LoggingStopped(const QString&)
{
    SetLabelCaption(Label17, "Logging OFF - log file replaced");
}

void TForm1::AlarmChanged(const AlarmMonitor::Event& event)
{
    if (OnAlarmChanged)
        OnAlarmChanged(event);
}

void TForm1::ClockSyncChanged(bool synchronized)
{
    if (OnClockSyncChanged)
        OnClockSyncChanged(synchronized);
}

void TForm1::JournalFailed(const QString& message)
{
    // The journal is a record beside the program: a failing one is said
    // (once, by the journal) in the event log, and the program goes on.
    AppendEventLine("Event journal not written: " + message);
}
