// A log that the interface window writes across a reopened port: the port
// opened again at 20:12:30 and its picker answered at 20:13:10, so the first
// tick falls in a new minute and 20:13 gets no sample. Wherever that skipped
// minute lies in the record as the window slides on (at both disk sector
// boundaries among its times, among others), the history window, its export,
// hvx csv and hvx verify all give every stored reading as stored, and verify
// calls nothing damage. (The skip at a sector boundary used to be taken for a
// torn write, and the minutes after it shown as failed.)
#include "../history/HistoryFixture.h"
#include "BlockTable.h"
#include "InterfaceFixture.h"
#include "LogFile.h"
#include "LogVerifier.h"
#include "MinuteCsv.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct Readers {
    QStringList findings, notes;
    int csvRows = 0, csvEmpty = 0;
};

Readers CheckAndRead(const QString& log)
{
    Readers r;
    LogVerifier(
        QTimeZone::systemTimeZone(), [&](const QString& f) { r.findings << f; }, [&](const QString& n) { r.notes << n; })
        .Verify(log);
    QBuffer csv;
    csv.open(QIODevice::WriteOnly);
    WriteMinuteCsv(log, TimeRange{}, QTimeZone::systemTimeZone(), CsvTimes::Local, csv);
    for (const QByteArray& row : csv.data().split('\n').mid(1)) {
        const QList<QByteArray> fields = row.trimmed().split(',');
        if (fields.size() < 5)
            continue;
        ++r.csvRows;
        r.csvEmpty += fields[1].isEmpty() || fields[2].isEmpty();
    }
    return r;
}

TEST(ReopenedPort, EveryStoredReadingIsShownWhereverTheSkippedMinuteLies)
{
    InterfaceFixture fx;
    TForm1& f = *fx.Form;
    QTemporaryDir dir;
    const QString log = dir.filePath("run1.hvx");
    int minute = 0;
    const auto logMinute = [&] {
        fx.Clock.AdvanceSeconds(60);
        ++minute;
        f.Engine().ReceiveLine(QString("T%1S37.00").arg(36.5 + (minute % 17) / 10.0, 0, 'f', 2), f);
        RunHandler([&] { f.Timer2Timer(); });
        FlushErrorReports();
    };

    fx.Clock.Set(EncodeDateTime(2026, 12, 16, 18, 0, 5));
    fx.OpenPort();
    f.Timer2Timer();
    fx.Dialogs.Files.push_back(log);
    RunHandler([&] { f.Createnewlog1Click(); });
    FlushErrorReports();
    // Two hours and twelve minutes: the sample of 20:12 taken at 20:12:05.
    while (fx.Clock.Now() < EncodeDateTime(2026, 12, 16, 20, 12, 0))
        logMinute();

    // Open Port at 20:12:30; the user answers the picker 40 seconds later.
    fx.Clock.AdvanceSeconds(25);
    fx.Dialogs.OnShowModal = [&](QWidget* w) {
        fx.Clock.AdvanceSeconds(40);
        if (w == fx.Picker.get())
            fx.Picker->Button1Click();
    };
    RunHandler([&] { f.Button1Click(); });
    FlushErrorReports();
    RunHandler([&] { f.Timer2Timer(); });  // 20:13:10: the first tick after the opening

    // The skip slides one slot a minute through the record being written
    // (and into the next one after the rotation) until it leaves the window.
    HistoryFixture history;
    for (int k = 0; k < kBlockSlots - 2; ++k) {
        logMinute();
        SCOPED_TRACE(QString("%1 minutes after the opening").arg(k + 1).toStdString());
        const int index = static_cast<int>(QFile(log).size() / kLogRecordSize - 1);
        const TLogBlock stored = ReadLogBlock(log, index);

        const Readers r = CheckAndRead(log);
        EXPECT_EQ(r.findings, QStringList{});
        ASSERT_FALSE(r.notes.isEmpty());
        for (const QString& note : r.notes)
            EXPECT_TRUE(note.contains("2 minutes apart")) << note.toStdString();
        EXPECT_EQ(r.csvEmpty, 0);

        // The block in the history window shows the stored texts, row by row.
        history.Open(log);
        history.Pick(index);
        BlockTable expected;
        PackBlockNewestFirst(stored, expected.Writer());
        for (int row = 1; row < kBlockTableRows; ++row)
            for (int col = 1; col <= 2; ++col)
                ASSERT_EQ(history.Window->StringGrid2->Cells(col, row), expected.Cell(col, row))
                    << "row " << row << ", column " << col;
    }

    // The export of the block shown holds every one of its readings.
    history.ClickExport();
    ASSERT_EQ(history.Launcher->Opened.size(), 1u);
    QFile exported(history.Launcher->Opened[0]);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray text = exported.readAll();
    EXPECT_FALSE(text.contains("-1000")) << text.constData();
}

}  // namespace
