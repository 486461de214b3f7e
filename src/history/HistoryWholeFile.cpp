// The listed log as a whole: its graph over every logged minute, and the CSV
// of a period of it.
#include "HistoryUnit.h"

#include "Application.h"
#include "MinuteCsv.h"
#include "PeriodDialog.h"
#include "ScreenCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The file a shown list belongs to; nothing listed, nothing to show.
bool Listed(const THistoryWindow& w) { return !w.OpenDialog2.FileName().isEmpty() && w.ListBox1->count() > 0; }

// A long log takes a moment: the pointer says so.
struct BusyCursor {
    BusyCursor() { SetScreenCursor(TCursor::HourGlass); }
    ~BusyCursor() { SetScreenCursor(TCursor::Default); }
};

}  // namespace

void THistoryWindow::WholeFileClick()
{
    if (!Listed(*this)) {
        MessageDlg("Please open a log file first.", MsgDlgType::Information, MsgDlgButtons::OK);
        return;
    }
    PageControl1->setCurrentWidget(TabSheetWhole);
    const BusyCursor busy;
    WholeGraph->Load(OpenDialog2.FileName(), QTimeZone::systemTimeZone());
}

void THistoryWindow::ExportCsvClick()
{
    if (!Listed(*this)) {
        MessageDlg("Please open a log file first.", MsgDlgType::Information, MsgDlgButtons::OK);
        return;
    }
    const QString log = OpenDialog2.FileName();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    std::optional<TimeRange> extent;
    {
        const BusyCursor busy;
        extent = LogMinuteExtent(log, zone);
    }
    if (!extent) {
        MessageDlg("The log file holds no logged minute.", MsgDlgType::Information, MsgDlgButtons::OK);
        return;
    }
    PeriodDialog period(this);
    const auto chosen = period.Choose(QDateTime::fromMSecsSinceEpoch(extent->fromMs, zone),
                                      QDateTime::fromMSecsSinceEpoch(extent->untilMs - 1, zone));
    if (!chosen)
        return;
    TimeRange range;
    range.fromMs = chosen->first.toMSecsSinceEpoch();
    range.untilMs = chosen->second.toMSecsSinceEpoch() + 60000;  // the last minute shown included
    if (CsvDialog.Options.InitialDir.isEmpty())
        CsvDialog.Options.InitialDir = QFileInfo(log).absolutePath();
    if (!CsvDialog.ExecuteSave())
        return;
    // Written whole or not at all: a failed export leaves no half file.
    QSaveFile out(CsvDialog.FileName());
    if (!out.open(QIODevice::WriteOnly))
        throw HarvixError(QString("%1: %2").arg(CsvDialog.FileName(), out.errorString()));
    const BusyCursor busy;
    WriteMinuteCsv(log, range, zone, CsvTimes::Local, out);
    if (!out.commit())
        throw HarvixError(QString("%1: %2").arg(CsvDialog.FileName(), out.errorString()));
}
