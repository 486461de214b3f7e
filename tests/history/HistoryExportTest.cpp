/*
 * Tests the history window's "View in Excel" export. Each test builds a log in the fixture's
 * temporary folder, opens it through the scripted file dialog, picks an entry with a mouse click
 * and clicks the export button. It then checks the bytes written, the dialogs shown and the paths
 * the recording launcher was asked to open. Every export lands at "run1 142305.txt": the log's
 * base name followed by digits matching the fixture clock's 14:23:05.
 */
#include "HistoryFixture.h"
#include "HistoryLogs.h"
#include "LogFile.h"

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using namespace history_logs;

// Gives an empty array when the file cannot be opened, so a missing export never equals a
// non-empty fixture.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Fixture(const char* name)
{
    // Fixtures are looked up under the "history" folder of HARVIX_TEST_DATA; a wrong or unset
    // variable reads as empty, which the line-count check in the first test reports as a missing
    // fixture.
    return ReadAll(QDir(qEnvironmentVariable("HARVIX_TEST_DATA")).filePath(QString("history/") + name));
}

// Export files in the log's folder.
QStringList Exports(const HistoryFixture& f)
{
    // Only regular files matching *.txt are counted, so the .hvx log is left out.
    return QDir(f.Dir.path()).entryList({"*.txt"}, QDir::Files);
}

// run1.hvx with the partial block and the comma block, listed.
void OpenTwoBlockLog(HistoryFixture& f)
{
    const QString log = f.Path("run1.hvx");
    // The first block becomes entry 0 and the appended one entry 1.
    CreateLogFile(log, PartialExportBlock());
    AppendLogBlock(log, CommaExportBlock());
    f.Open(log);
}

TEST(HistoryExportTest, WritesTheShownBlockByteForByteAndOpensIt)
{
    HistoryFixture f;
    OpenTwoBlockLog(f);
    const QString exported = f.Path("run1 142305.txt");

    struct Case {
        int entry;
        const char* fixture;
    };
    // The second export within the same second replaces the first.
    for (const Case c : {Case{0, "export-partial.txt"}, Case{1, "export-comma.txt"}}) {
        SCOPED_TRACE(c.fixture);
        const QByteArray expected = Fixture(c.fixture);
        // 122 CRLF-ended lines are the title line, the column heading and 120 sample rows, as the
        // empty-table test spells out.
        ASSERT_EQ(expected.count("\r\n"), 122) << "fixture missing";
        f.Pick(c.entry);
        f.ClickExport();

        EXPECT_TRUE(f.Dialogs.Messages.empty());
        EXPECT_EQ(Exports(f), QStringList{"run1 142305.txt"});
        EXPECT_EQ(ReadAll(exported), expected);
        ASSERT_FALSE(f.Launcher->Opened.empty());
        EXPECT_EQ(f.Launcher->Opened.back(), exported);
    }
    // One launcher call per export, so two in all.
    EXPECT_EQ(f.Launcher->Opened.size(), 2u);
}

TEST(HistoryExportTest, AfterAFailedOpeningTheExportIsStillOfTheListedFile)
{
    HistoryFixture f;
    const QString listed = f.Path("run1.hvx");
    CreateLogFile(listed, PartialExportBlock());
    f.Open(listed);
    // The failed open shows exactly one message, cleared before the export so the later empty
    // check sees only export dialogs.
    f.Open(f.Path("missing.hvx"));  // reported, and the list stays on run1
    ASSERT_EQ(f.Dialogs.Messages.size(), 1u);
    f.Dialogs.Messages.clear();

    f.Pick(0);
    f.ClickExport();
    EXPECT_TRUE(f.Dialogs.Messages.empty());
    EXPECT_EQ(Exports(f), QStringList{"run1 142305.txt"});
    EXPECT_EQ(ReadAll(f.Path("run1 142305.txt")), Fixture("export-partial.txt"));
}

// The block shown and the block exported are always the highlighted entry.
TEST(HistoryExportTest, TheChosenEntryIsTheHighlightedOne)
{
    HistoryFixture f;
    OpenTwoBlockLog(f);
    TListBox* list = f.Window->ListBox1;

    // Focus arriving by Tab makes an entry current without choosing it.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // Tab focus sets currentRow to 0 while ItemIndex stays -1, so the export below must refuse and
    // write nothing.
    QCoreApplication::sendEvent(list, &focusIn);
    ASSERT_EQ(list->currentRow(), 0);
    EXPECT_EQ(list->ItemIndex(), -1);
    f.ClickExport();
    EXPECT_EQ(f.Dialogs.Texts(), QStringList{"Please select a valid log file, and time period."});
    EXPECT_TRUE(Exports(f).isEmpty());

    // A press on entry 0 and a release on entry 1 chooses entry 1.
    const QPoint first = list->visualItemRect(list->item(0)).center();
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, first);
    // A move with the left button held between press and release, so the list sees a drag from
    // entry 0 onto entry 1.
    QMouseEvent drag(QEvent::MouseMove, second, list->viewport()->mapToGlobal(second), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &drag);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(f.Window->StringGrid2->Cells(1, 1), "36,59");  // entry 1's newest sample
    f.ClickExport();
    EXPECT_EQ(ReadAll(f.Path("run1 142305.txt")), Fixture("export-comma.txt"));
}

TEST(HistoryExportTest, RefusesWithoutALogFileOrAChosenPeriod)
{
    HistoryFixture f;
    f.ClickExport();  // nothing opened yet
    const QString log = f.Path("run1.hvx");
    CreateLogFile(log, NumberedBlock(0));
    f.Open(log);
    f.ClickExport();  // opened, nothing picked

    const QString refusal = "Please select a valid log file, and time period.";
    EXPECT_EQ(f.Dialogs.Texts(), QStringList({refusal, refusal}));
    for (const auto& m : f.Dialogs.Messages) {
        // Each refusal is an information box with only an OK button.
        EXPECT_EQ(m.Type, MsgDlgType::Information);
        EXPECT_EQ(m.Buttons, MsgDlgButtons::OK);
    }
    EXPECT_TRUE(Exports(f).isEmpty());
    EXPECT_TRUE(f.Launcher->Opened.empty());
}

TEST(HistoryExportTest, ABlockThatCouldNotBeShownExportsAnEmptyTable)
{
    HistoryFixture f;
    const QString log = f.Path("run1.hvx");
    // The first block is dated 2025-06-01 08:00, which gives the period in the expected title
    // below.
    CreateLogFile(log, NumberedBlock(0, EncodeDateTime(2025, 6, 1, 8, 0, 0)));
    AppendLogBlock(log, NumberedBlock(0));
    f.Open(log);
    // The log is cut to one record after listing, so entry 1's samples can no longer be read when
    // it is picked.
    ASSERT_TRUE(QFile::resize(log, kLogRecordSize));  // shortened behind the window's back
    f.Pick(1);
    f.ClickExport();

    QByteArray expected = "Incubator Log 01/06/25 08:00:00   to   01/06/25 09:59:00\r\n"
                          "\tTemperature \xB0" "C\tSetpoint \xB0" "C\tDate\tTime\t\r\n";
    // 120 rows of empty cells, giving 1 + 1 + 120 = 122 lines, the same shape as a full export.
    for (int r = 1; r <= 120; ++r)
        expected += "\t\t\t\t\t\r\n";
    EXPECT_EQ(ReadAll(f.Path("run1 142305.txt")), expected);
    EXPECT_TRUE(f.Dialogs.Messages.empty());
}

TEST(HistoryExportTest, WriteFailuresReachTheDefaultErrorReportAndNothingIsOpened)
{
    struct Case {
        const char* name;
        // Occupies the export path before the click, so the write fails.
        std::function<void(const QString& exportPath)> block;
        QString report;
    };
    const Case cases[] = {
        {"a folder holds the export's name",
         [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, "Is a directory."},
        // The window's export name is predictable: a link planted there is
        // not followed.
        {"a link holds the export's name",
         [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/full", p)); },
         "The export file %1 is a symbolic link; nothing was written."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HistoryFixture f;
        const QString log = f.Path("run1.hvx");
        CreateLogFile(log, NumberedBlock(0));
        f.Open(log);
        f.Pick(0);
        c.block(f.Path("run1 142305.txt"));

        f.ClickExport();

        ASSERT_EQ(f.Dialogs.Messages.size(), 1u);
        // The expected text has %1 replaced with the full export path.
        EXPECT_EQ(f.Dialogs.Messages[0].Text, QString(c.report).replace("%1", f.Path("run1 142305.txt")));
        EXPECT_EQ(f.Dialogs.Messages[0].Type, MsgDlgType::Error);
        // A failed write must not reach the launcher.
        EXPECT_TRUE(f.Launcher->Opened.empty());
    }
}

TEST(HistoryExportTest, TellsTheUserWhenTheSpreadsheetProgramCannotBeStarted)
{
    HistoryFixture f;
    // The launcher still records the path but returns false, as if the spreadsheet program did not
    // start.
    f.Launcher->Starts = false;
    const QString log = f.Path("run1.hvx");
    CreateLogFile(log, NumberedBlock(0));
    f.Open(log);
    f.Pick(0);

    f.ClickExport();

    EXPECT_EQ(f.Dialogs.Texts(), QStringList{"There is a problem opening this file."});
    EXPECT_EQ(f.Dialogs.Messages[0].Type, MsgDlgType::Information);
    // The written file is left in place even though it could not be opened.
    EXPECT_EQ(ReadAll(f.Path("run1 142305.txt")).count("\r\n"), 122);  // the export stays
}

}  // namespace
