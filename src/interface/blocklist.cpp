// The blocks of the log being written: "Current Block" for the live window,
// then one item per record of the file.
#include "Unit1.h"

#include "Formats.h"
#include "LogFile.h"

#include <QFileInfo>

void TForm1::RefreshBlockList()
{
    // With no log named yet, or a file that cannot be opened, the list keeps what it showed.
    if (LogFileName.isEmpty())
        return;
    if (!LogFileOpens(LogFileName))
        return;
    const int selected = ListBox1->ItemIndex();
    // The selected item's text is kept rather than its index, so the same block is reselected by
    // text after the rebuild.
    const QString remembered = selected >= 0 ? ListBox1->Item(selected) : QString();
    StringGrid2->ClearDataCells();
    ListBox1->clear();
    ListBox1->addItem("Current Block");
    QStringList periods;
    try {
        ListLogBlocks(LogFileName, periods);
    } catch (...) {
        ListBox1->addItems(periods);
        ListBox1->SetItemIndex(-1);
        throw;
    }
    ListBox1->addItems(periods);
    // No earlier selection selects Current Block at 0; a remembered item that is gone leaves -1,
    // and with duplicate texts the last match wins.
    int select = remembered.isEmpty() ? 0 : -1;
    if (!remembered.isEmpty())
        for (int i = 0; i < ListBox1->count(); ++i)
            if (ListBox1->Item(i) == remembered)
                select = i;
    ListBox1->SetItemIndex(select);
    ListBox1Click();
    SetLabelCaption(Label16, "Log File: " + LogFileName);
}

void TForm1::ListBox1Click()
{
    if (ListBox1->count() == 0 || !QFileInfo::exists(LogFileName))
        return;
    StringGrid2->ClearDataCells();
    // Index 0 is Current Block, the live window; item i from 1 up is read as record i - 1 of the
    // file.
    if (ListBox1->ItemIndex() == 0) {
        RedrawGraphs();
        return;
    }
    try {
        const TLogBlock block = ReadLogBlock(LogFileName, ListBox1->ItemIndex() - 1);
        for (int i = 0; i < kBlockSlots; ++i) {
            // Slots with empty temperature text are skipped and their rows stay blank; slot i
            // fills row i + 1.
            if (block.Temperatures[i].Length() == 0)
                continue;
            StringGrid2->SetCells(1, i + 1, block.Temperatures[i].Text());
            StringGrid2->SetCells(2, i + 1, block.Setpoints[i].Text());
            StringGrid2->SetCells(3, i + 1, FormatDateTime("dd/mm/yy", block.SampleTimes[i]));
            StringGrid2->SetCells(4, i + 1, FormatDateTime("hh:nn:ss", block.SampleTimes[i]));
        }
        StringGrid2->SelectRow(1);
        RedrawGraphs();
    } catch (...) {
        // A block that cannot be read leaves the table as far as it was filled.
    }
}
