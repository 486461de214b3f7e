// "View in Excel": the shown block written beside the log file and opened in
// the spreadsheet program.
#include "HistoryUnit.h"

#include "ExportFile.h"

#include <QFileInfo>

void THistoryWindow::SetSpreadsheetLauncher(std::unique_ptr<SpreadsheetLauncher> launcher)
{
    // A null launcher is allowed: BitBtn1Click then reports that the file could not be opened.
    launcher_ = std::move(launcher);
}

void THistoryWindow::BitBtn1Click()
{
    const QFileInfo log(OpenDialog2.FileName());
    // The check comes before anything is written: a missing log, a directory or no selected period
    // shows the message and writes no file.
    if (!log.exists() || log.isDir() || ListBox1->ItemIndex() < 0) {
        MessageDlg("Please select a valid log file, and time period.", MsgDlgType::Information,
                   MsgDlgButtons::OK);
        return;
    }
    // The file goes beside the log and is named from the window's clock.
    const QString path = ExportFilePath(OpenDialog2.FileName(), clock_.Now());
    // The selected period's list text heads the file, and the cells are read from the table as the
    // last ListBox1Click filled it.
    const QByteArray bytes = ExportFileBytes(
        ListBox1->Item(ListBox1->ItemIndex()),
        [this](int col, int row) { return StringGrid2->Cells(col, row); }, StringGrid2->ColCount(),
        StringGrid2->RowCount());
    WriteExportFile(path, bytes, OpenDialog2.FileName(), ExportLinks::Refuse);
    bool opened = false;
    // A launcher that throws counts as a failure, so every failure reaches the user as the same
    // message; the written file stays on disk.
    try {
        opened = launcher_ && launcher_->Open(path);
    } catch (...) {
        opened = false;
    }
    if (!opened)
        MessageDlg("There is a problem opening this file.", MsgDlgType::Information,
                   MsgDlgButtons::OK);
}
