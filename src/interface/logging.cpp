// Logging sessions: the log file of the sliding window, one record per
// block of 120 logged minutes.
#include "Unit1.h"

#include "Formats.h"
#include "LogFile.h"
#include "SessionLog.h"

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
    LogFileName = SaveDialog1.FileName();
    SetLabelCaption(Label16, "Log File: " + LogFileName);
    SetLabelCaption(Label17, "Logging ON");
    LogRecordIndex = -1;
    try {
        StartLogBlock(true);
    } catch (...) {
        // The window shows the state as it is: not logging, and the block
        // list still reads the file of the last log that was created.
        LogFileName = lastGoodLogFileName_;
        SetLabelCaption(Label16, LogFileName.isEmpty() ? QString("Log File:")
                                                       : "Log File: " + LogFileName);
        SetLabelCaption(Label17, "Logging OFF");
        throw;
    }
    lastGoodLogFileName_ = LogFileName;
    LoggingOn = true;
}

void TForm1::StopLogging1Click()
{
    SetLabelCaption(Label17, "Logging OFF");
    LoggingOn = false;
}

void TForm1::StartLogBlock(bool NewFile)
{
    for (int i = 0; i < kBlockSlots; ++i) {
        CurrentBlock.Temperatures[i].SetLength(0);
        CurrentBlock.Setpoints[i].SetLength(0);
        CurrentBlock.SampleTimes[i] = 0;
    }
    CurrentBlock.MaxTemp = CurrentBlock.MaxTempTime = 0;
    CurrentBlock.MinTemp = CurrentBlock.MinTempTime = 0;
    CurrentBlock.BlockStart = NewFile ? clock_.Now() : 0.0;
    CurrentBlock.BlockEnd = 0;
    // The index is the one the file has: an append whose bytes are in the
    // file counts even when they could not be synced.
    try {
        if (NewFile)
            sessionLog_.Create(LogFileName, CurrentBlock);
        else
            sessionLog_.Append(CurrentBlock);
    } catch (...) {
        if (!NewFile)
            LogRecordIndex = sessionLog_.Index();
        throw;
    }
    LogRecordIndex = sessionLog_.Index();
}

namespace {

// A value whose text does not fit the slot would be cut into another,
// plausible number (1e308 into "1000000000"): it is stored as a failed
// sample instead.
QString SlotText(double value)
{
    const QString text = FormatFloat00(value);
    return text.size() <= kTextSlotChars ? text : FormatFloat00(-1000.0);
}

}  // namespace

void TForm1::LoggingStep()
{
    try {
        LogOneMinute();
    } catch (const ELogReplaced&) {
        // Another program has the file now: nothing more goes into it.
        LoggingOn = false;
        SetLabelCaption(Label17, "Logging OFF - log file replaced");
        throw;
    }
}

void TForm1::LogOneMinute()
{
    if (!rotationPending_ && ++BlockSampleCount == 120) {
        try {
            RefreshBlockList();
        } catch (...) {
            // The list is a view; the rotation goes on without it.
        }
        rotationPending_ = true;
    }
    if (rotationPending_) {
        // Until the new record is appended nothing is written, so the
        // completed block is never overwritten; a failure is reported and the
        // rotation is tried again next minute, unless the record got into
        // the file all the same.
        const int before = LogRecordIndex;
        try {
            StartLogBlock(false);
        } catch (...) {
            if (LogRecordIndex != before)
                FinishRotation();
            throw;
        }
        FinishRotation();
    }
    for (int i = 0; i < kBlockSlots; ++i) {
        CurrentBlock.Temperatures[i].SetText(SlotText(WindowTemps[i]));
        CurrentBlock.Setpoints[i].SetText(SlotText(WindowSetpoints[i]));
        CurrentBlock.SampleTimes[i] = WindowTimes[i];
    }
    CurrentBlock.MaxTemp = MaxTemp;
    CurrentBlock.MaxTempTime = MaxTempTime;
    CurrentBlock.MinTemp = MinTemp;
    CurrentBlock.MinTempTime = MinTempTime;
    if (BlockSampleCount == 0)
        CurrentBlock.BlockStart = clock_.Now();
    CurrentBlock.BlockEnd = clock_.Now();
    sessionLog_.Write(CurrentBlock);
}

void TForm1::FinishRotation()
{
    rotationPending_ = false;
    BlockSampleCount = 0;
    MaxTemp = -1000.0;
    MinTemp = 1000.0;
}
