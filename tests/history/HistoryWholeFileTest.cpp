// The whole log at once in the history window: its graph over every logged
// minute, and the CSV of a period, written as hvx csv writes it.
#include "HistoryFixture.h"
#include "HistoryLogs.h"
#include "LogFile.h"
#include "PeriodDialog.h"
#include "TrendPlot.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace history_logs;

// Every test runs in UTC and the caller's TZ is put back afterwards. The expected +00:00 times in
// the CSV and the time range therefore hold wherever the tests run.
struct WholeFile : ::testing::Test {
    QByteArray savedTz = qgetenv("TZ");
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        // tzset makes the C library reread TZ. Changing the variable alone would leave the old
        // zone in use for local-time conversions.
        tzset();
    }
    void TearDown() override
    {
        qputenv("TZ", savedTz);
        tzset();
    }
};

// Two blocks of 120 minutes each from 08:00 on 1 June 2025.
QString TwoBlockLog(HistoryFixture& f)
{
    const QString log = f.Path("run1.hvx");
    // The second block starts at 10:00, just after the first block's last minute at 09:59, so the
    // log runs from 08:00 to 11:59 without a gap.
    CreateLogFile(log, NumberedBlock(0, EncodeDateTime(2025, 6, 1, 8, 0, 0)));
    AppendLogBlock(log, NumberedBlock(0, EncodeDateTime(2025, 6, 1, 10, 0, 0)));
    return log;
}

TEST_F(WholeFile, TheGraphOfTheWholeFileShowsEveryLoggedMinute)
{
    HistoryFixture f;
    QTest::mouseClick(f.Window->WholeFileButton, Qt::LeftButton);
    FlushErrorReports();
    // Clicking before any log is open must report the missing log through the fixture's dialogs.
    EXPECT_EQ(f.Dialogs.Texts(), QStringList{"Please open a log file first."});

    f.Open(TwoBlockLog(f));
    QTest::mouseClick(f.Window->WholeFileButton, Qt::LeftButton);
    FlushErrorReports();
    EXPECT_EQ(f.Window->PageControl1->currentWidget(), f.Window->TabSheetWhole);
    ASSERT_TRUE(f.Window->WholeGraph->Buckets().has_value());
    const TimeRange& range = f.Window->WholeGraph->Buckets()->Range();
    EXPECT_EQ(range.fromMs, QDateTime(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch());
    // The range ends at 12:00, the minute after the last sample at 11:59.
    EXPECT_EQ(range.untilMs, QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
    const QImage drawn = f.Window->WholeGraph->grab().toImage();
    // The loop counts pixels of exactly the temperature trace colour. More than 100 of them means
    // a trace was drawn, not just the axes.
    int trace = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            trace += drawn.pixelColor(x, y) == trend_plot::kTemperature;
    EXPECT_GT(trace, 100);
    // The designed pages stay as they were.
    EXPECT_EQ(f.Window->PageControl1->tabText(0), "Trend Graph");
    EXPECT_EQ(f.Window->PageControl1->tabText(1), "Tabular Data");
}

TEST_F(WholeFile, APeriodIsExportedAsCsv)
{
    HistoryFixture f;
    f.Open(TwoBlockLog(f));
    // The dialog is checked and driven from inside its modal showing. Its defaults span the first
    // and last logged minutes. The test then picks a period that crosses the block boundary and
    // accepts it.
    f.Dialogs.OnShowModal = [](QWidget* shown) {
        auto* d = qobject_cast<PeriodDialog*>(shown);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->From->dateTime().toString("yyyy-MM-dd HH:mm"), "2025-06-01 08:00");
        EXPECT_EQ(d->To->dateTime().toString("yyyy-MM-dd HH:mm"), "2025-06-01 11:59");
        d->From->setDateTime(QDateTime(QDate(2025, 6, 1), QTime(9, 58)));
        d->To->setDateTime(QDateTime(QDate(2025, 6, 1), QTime(10, 1)));
        d->Ok->click();
    };
    const QString csv = f.Path("period.csv");
    f.Dialogs.Files.push_back(csv);
    QTest::mouseClick(f.Window->ExportCsvButton, Qt::LeftButton);
    FlushErrorReports();
    EXPECT_TRUE(f.Dialogs.Messages.empty()) << f.Dialogs.Texts().join("\n").toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // 09:58 and 09:59 are slots 118 and 119 of block 0. 10:00 and 10:01 are slots 0 and 1 of block
    // 1. Each temperature text is its slot number.
    EXPECT_EQ(file.readAll(), "time,temperature_c,setpoint_c,block,clock_pass\r\n"
                              "2025-06-01T09:58:00+00:00,118.00,37.00,0,0\r\n"
                              "2025-06-01T09:59:00+00:00,119.00,37.00,0,0\r\n"
                              "2025-06-01T10:00:00+00:00,0.00,37.00,1,0\r\n"
                              "2025-06-01T10:01:00+00:00,1.00,37.00,1,0\r\n");
    ASSERT_EQ(f.Dialogs.FileDialogs.size(), 2u);  // the log's, then the CSV's
    EXPECT_EQ(f.Dialogs.FileDialogs[1].Filter, "CSV file|*.csv");
}

}  // namespace
