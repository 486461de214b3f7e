// Listing a log file's blocks and showing one of them.
#include "HistoryUnit.h"

#include "BlockTable.h"
#include "Errors.h"
#include "Formats.h"
#include "LogFile.h"
#include "PeriodText.h"
#include "SampleLoading.h"
#include "StoredNumber.h"

void THistoryWindow::OpenPreviousLogFile1Click()
{
    const QString listed = OpenDialog2.FileName();
    if (!OpenDialog2.ExecuteOpen())
        return;
    const QString path = OpenDialog2.FileName();
    QStringList periods;
    try {
        ListLogBlocks(path, periods);
    } catch (const EInOutError& e) {
        // A file that opened but holds no whole record has no blocks to list;
        // any other failure leaves the window as it was, still on the file
        // it lists, so that a block shown and exported is that file's.
        if (e.ErrorCode() == kIoReadBeyondEnd && periods.isEmpty())
            ListBox1->clear();
        else
            OpenDialog2.Options.FileName = listed;
        throw;
    }
    ListBox1->clear();
    ListBox1->addItems(periods);
    ListBox1->SetItemIndex(-1);
    SetLabelCaption(Label20, QString());
    SetLabelCaption(Label21, QString());
    SetLabelCaption(Label16, "Log File: " + path);
    StringGrid2->ClearDataCells();
}

void THistoryWindow::ListBox1Click()
{
    StringGrid2->ClearDataCells();
    try {
        const TLogBlock block = ReadLogBlock(OpenDialog2.FileName(), ListBox1->ItemIndex());
        const QString highest = ExtremeText(block.MaxTemp, block.MaxTempTime);
        const QString lowest = ExtremeText(block.MinTemp, block.MinTempTime);
        SetLabelCaption(Label20, highest);
        SetLabelCaption(Label3, highest);
        SetLabelCaption(Label21, lowest);
        SetLabelCaption(Label5, lowest);
        PackBlockNewestFirst(block, [this](int col, int row, const QString& text) {
            StringGrid2->SetCells(col, row, text);
        });
        StringGrid2->SelectRow(1);
        RedrawGraphs();
    } catch (...) {
        // A block that cannot be read (the file gone, shortened or locked)
        // leaves the table empty and says nothing.
    }
}

int THistoryWindow::LoadSamples(PlotSamples& samples)
{
    return LoadGridSamples(
        samples, [this](int col, int row) { return StringGrid2->Cells(col, row); },
        GridRowOrder::NewestFirst, DecodeDateTime(clock_.Now()).year);
}
