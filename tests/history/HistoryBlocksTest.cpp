/*
 * Drives the history window through HistoryFixture. It opens log files through a scripted file
 * dialog, picks blocks in the list and clicks export, then checks list entries, labels, grid
 * cells, graph pixels and the messages ScriptedDialogs recorded. Logs are built in the fixture's
 * folder with CreateLogFile and AppendLogBlock, sometimes with trailing bytes, a torn record,
 * removed permissions, a FIFO or an oversized file. Error cases check both the reported text and
 * that the window keeps what it showed before.
 */
#include "HistoryFixture.h"
#include "HistoryLogs.h"
#include "LogFile.h"
#include "RegionalSettings.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace {

using namespace history_logs;

// Opening for append creates the file if it is missing, so a count of 0 yields an existing empty
// file.
void AppendBytes(const QString& path, int count)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(count, '\x55'));
}

// The error boxes the default error report showed.
QStringList ErrorTexts(const ScriptedDialogs& d)
{
    // Only error boxes are collected; information boxes are left out.
    QStringList out;
    for (const auto& m : d.Messages)
        if (m.Type == MsgDlgType::Error)
            out << m.Text;
    return out;
}

TEST(HistoryBlocksTest, OpeningAFileListsItsWholeRecordsInFileOrder)
{
    HistoryFixture f;
    const QString log = f.Path("run1.hvx");
    CreateLogFile(log, NumberedBlock(0, EncodeDateTime(2025, 6, 1, 8, 0, 0)));
    AppendLogBlock(log, NumberedBlock(0, EncodeDateTime(2025, 6, 1, 10, 0, 0)));
    // A default block holds zero times, which the list shows as 30/12/99 00:00:00.
    TLogBlock fresh;  // a rotation's record before its first minute
    AppendLogBlock(log, fresh);
    // 100 trailing bytes do not make a whole record and add no list entry, so three entries
    // remain.
    AppendBytes(log, 100);

    f.Open(log);

    EXPECT_TRUE(f.Dialogs.Messages.empty());
    // Each entry runs from the block's start to 119 minutes later, e.g. 08:00:00 to 09:59:00.
    EXPECT_EQ(f.ListEntries(), QStringList({"01/06/25 08:00:00   to   01/06/25 09:59:00",
                                            "01/06/25 10:00:00   to   01/06/25 11:59:00",
                                            "30/12/99 00:00:00   to   30/12/99 00:00:00"}));
    // Opening a file selects no entry.
    EXPECT_EQ(f.Window->ListBox1->ItemIndex(), -1);
    EXPECT_EQ(f.Window->Label16->text(), "Log File: " + log);
    ASSERT_EQ(f.Dialogs.FileDialogs.size(), 1u);
    const FileDialogOptions& o = f.Dialogs.FileDialogs[0];
    EXPECT_EQ(o.Title, "Previous Log File");
    EXPECT_EQ(o.Filter, "Incubator Log File|*.hvx");
    EXPECT_EQ(o.DefaultExt, "hvx");
    EXPECT_TRUE(o.FileMustExist);

    // Cancelling the dialog changes nothing.
    f.OpenCancelled();
    EXPECT_EQ(f.ListEntries().size(), 3);
    EXPECT_EQ(f.Window->Label16->text(), "Log File: " + log);
}

// A record a power cut may have torn without a sidecar (a minute there twice
// at a sector boundary): hvx verify names the doubt, and the window shows
// every stored reading as stored, none as failed on a guess.
TEST(HistoryBlocksTest, APossiblyTornRecordShowsItsStoredReadings)
{
    HistoryFixture f;
    const QString log = f.Path("run1.hvx");
    const TDateTime first = EncodeDateTime(2025, 6, 1, 8, 0, 0);
    // The record appended below takes its first 3008 bytes from a block starting 121 minutes after
    // first and the rest from one starting at 120 minutes. Its slots are thus a mix of the two
    // blocks.
    CreateLogFile(log, NumberedBlock(0, first));
    // Record 1 starts 64 bytes into a sector: a boundary falls at its
    // sample time 46. New sectors before it, old after.
    const QByteArray old = SerializeLogBlock(NumberedBlock(0, Minutes(first, 120)));
    const QByteArray fresh = SerializeLogBlock(NumberedBlock(0, Minutes(first, 121)));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write(fresh.left(3008) + old.mid(3008));
    file.close();

    f.Open(log);
    f.Pick(1);
    const auto& grid = f.Window->StringGrid2;
    const TLogBlock stored = ReadLogBlock(log, 1);
    // Grid row r shows slot 120 - r. Every cell must equal the text ReadLogBlock returns for that
    // slot, whichever block it came from.
    for (int row = 1; row <= kBlockSlots; ++row) {  // slot 120 - row
        EXPECT_EQ(grid->Cells(1, row), stored.Temperatures[kBlockSlots - row].Text()) << row;
        EXPECT_EQ(grid->Cells(2, row), stored.Setpoints[kBlockSlots - row].Text()) << row;
    }
    // Row 75 is slot 45, the last slot before the sector boundary described above.
    EXPECT_EQ(grid->Cells(1, 75), "45.00");
    // Picking record 0 afterwards shows that file's own first block, with slot 119 in row 1.
    f.Pick(0);
    EXPECT_EQ(grid->Cells(1, 1), "119.00");
}

TEST(HistoryBlocksTest, AFileWithoutAWholeRecordIsReportedAndEmptiesTheList)
{
    // Neither an empty file nor one of 3647 bytes holds a whole record. Each size runs in a fresh
    // fixture.
    for (int size : {0, 3647}) {
        SCOPED_TRACE(size);
        HistoryFixture f;
        const QString good = f.Path("good.hvx");
        CreateLogFile(good, NumberedBlock(0));
        // A good file is opened and picked first, so there is a header, labels and a table that
        // must survive the failed open.
        f.Open(good);
        f.Pick(0);
        const QString label20 = f.Window->Label20->text();
        ASSERT_FALSE(label20.isEmpty());

        const QString shortFile = f.Path("short.hvx");
        AppendBytes(shortFile, size);
        f.Open(shortFile);

        // Only the list is cleared; the error box carries this exact text.
        EXPECT_EQ(ErrorTexts(f.Dialogs), QStringList{"Read beyond end of file."});
        EXPECT_EQ(f.Window->ListBox1->count(), 0);
        // The header, the labels and the table stay as they were.
        EXPECT_EQ(f.Window->Label16->text(), "Log File: " + good);
        EXPECT_EQ(f.Window->Label20->text(), label20);
        EXPECT_TRUE(f.TableHasData());
    }
}

TEST(HistoryBlocksTest, AFileThatCannotBeOpenedIsReportedAndChangesNothing)
{
    HistoryFixture f;
    const QString good = f.Path("good.hvx");
    CreateLogFile(good, NumberedBlock(0));
    f.Open(good);

    // A path that does not exist gives "File not found." and the list keeps its one entry from the
    // good file.
    f.Open(f.Path("vanished.hvx"));

    EXPECT_EQ(ErrorTexts(f.Dialogs), QStringList{"File not found."});
    EXPECT_EQ(f.ListEntries().size(), 1);
    EXPECT_EQ(f.Window->Label16->text(), "Log File: " + good);
}

// As root every file is writable, so the file system user of this thread
// becomes an ordinary user while the window reads: the permission bits then
// decide, and a log that is read-only for that user can still be viewed only
// if every open on the read path asks for reading alone.
TEST(HistoryBlocksTest, AReadOnlyLogCanBeViewed)
{
    HistoryFixture f;
    const QString log = f.Path("archive.hvx");
    CreateLogFile(log, NumberedBlock(0));
    // The log becomes read-only for everyone. The folder stays writable only by its owner, so only
    // the file's own bits can block writing.
    ASSERT_TRUE(QFile::setPermissions(log, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(f.Dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ReadGroup |
                                                        QFile::ExeGroup | QFile::ReadOther |
                                                        QFile::ExeOther));
    const QByteArray native = QFile::encodeName(log);

    const uid_t before = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1)));
    if (geteuid() == 0)
        setfsuid(65534);
    // This probe checks that a read-write open really fails with EACCES. Only then does the window
    // open and pick the log; if it succeeds, the test is skipped.
    const int rw = ::open(native.constData(), O_RDWR);
    const int rwErrno = errno;
    if (rw >= 0)
        ::close(rw);

    if (rw < 0 && rwErrno == EACCES) {
        f.Open(log);
        f.Pick(0);
    }
    // The fsuid is restored before GTEST_SKIP, which returns from the test, and before any
    // expectation is checked.
    setfsuid(before);

    if (rw >= 0)
        GTEST_SKIP() << "cannot make the log read-only for this process";
    EXPECT_TRUE(f.Dialogs.Messages.empty());
    EXPECT_EQ(f.ListEntries().size(), 1);
    EXPECT_EQ(f.Window->StringGrid2->Cells(1, 1), "119.00");
}

TEST(HistoryBlocksTest, PickingABlockPacksItNewestFirstAndShowsItsExtremes)
{
    struct Case {
        int emptyLeading;
        int lastRow;
    };
    // NumberedBlock's first argument leaves that many leading slots empty, as the expected rows
    // show. With 0, row 120 shows "0.00"; with 20, row 100 shows "20.00" and rows 101 to 120 are
    // empty.
    for (const Case c : {Case{0, 120}, Case{20, 100}}) {
        SCOPED_TRACE(c.emptyLeading);
        HistoryFixture f;
        const QString log = f.Path("run1.hvx");
        CreateLogFile(log, NumberedBlock(0));
        AppendLogBlock(log, NumberedBlock(c.emptyLeading, EncodeDateTime(2025, 6, 1, 10, 0, 0)));
        f.Open(log);
        // Scrolling to the bottom first lets the check on rowAt(0) show that picking scrolls back
        // to the top.
        f.Window->StringGrid2->scrollToBottom();

        f.Pick(1);

        const TStringGrid* g = f.Window->StringGrid2;
        EXPECT_EQ(g->Cells(1, 1), "119.00");
        EXPECT_EQ(g->Cells(2, 1), "37.00");
        EXPECT_EQ(g->Cells(3, 1), "01/06/25");
        // The second block starts at 10:00, so its newest slot 119 is 11:59:00.
        EXPECT_EQ(g->Cells(4, 1), "11:59:00");
        EXPECT_EQ(g->Cells(1, c.lastRow), QString("%1.00").arg(c.emptyLeading));
        for (int row = c.lastRow + 1; row <= 120; ++row)
            for (int col = 1; col <= 4; ++col)
                EXPECT_EQ(g->Cells(col, row), "") << col << "," << row;
        EXPECT_EQ(g->currentRow(), 1);
        EXPECT_LE(g->rowAt(0), 1);  // scrolled back to the top

        // Label20 and Label3 show the maximum and Label21 and Label5 the minimum; each pair must
        // agree.
        EXPECT_EQ(f.Window->Label20->text(), "38.25°C at : 09:15:30");
        EXPECT_EQ(f.Window->Label3->text(), "38.25°C at : 09:15:30");
        EXPECT_EQ(f.Window->Label21->text(), "-3.50°C at : 08:05:07");
        EXPECT_EQ(f.Window->Label5->text(), "-3.50°C at : 08:05:07");
        EXPECT_TRUE(f.Dialogs.Messages.empty());
    }
}

TEST(HistoryBlocksTest, PickingABlockDrawsItsGraphNewestSampleAtTheValueAxis)
{
    HistoryFixture f;
    const QString log = f.Path("run1.hvx");
    TLogBlock block = NumberedBlock(0);
    for (int i = 0; i < kBlockSlots; ++i)
        block.Temperatures[i].SetText(i < 60 ? "10.00" : "50.00");
    CreateLogFile(log, block);
    f.Open(log);
    f.Window->PageControl1->setCurrentWidget(f.Window->TabSheet2);
    f.Pick(0);

    // The temperature line runs at 50 °C near the value axis (the newest
    // samples) and at 10 °C on the left: y = PlotBottom - R(T * scale).
    const QImage& img = f.Window->PaintBox1->Canvas();
    // The plot leaves 20 pixels above and below and maps 60 °C onto the rest. For a 440-pixel
    // canvas, scale is 400 / 60 ≈ 6.67, so 50 °C lies at y = 420 - 333 = 87.
    const int plotBottom = img.height() - 20;
    const double scale = (img.height() - 40) / 60.0;
    // This looks for the navy line within two rows of the expected height at column x.
    const auto navyNear = [&](int x, double degrees) {
        const int y = plotBottom - static_cast<int>(degrees * scale + 0.5);
        for (int dy = -2; dy <= 2; ++dy)
            if (img.pixelColor(x, y + dy) == QColor(0, 0, 128))
                return true;
        return false;
    };
    // The value axis sits 50 pixels from the right edge. axis - 20 falls among the newest samples
    // and axis / 4 among the oldest.
    const int axis = img.width() - 50;
    EXPECT_TRUE(navyNear(axis - 20, 50));
    EXPECT_FALSE(navyNear(axis - 20, 10));
    EXPECT_TRUE(navyNear(axis / 4, 10));
    EXPECT_FALSE(navyNear(axis / 4, 50));
}

// A FIFO would block the window for ever; a file of more blocks than a list
// can hold would exhaust memory. Both are refused with a reason, and the
// window stays on the file it lists.
TEST(HistoryBlocksTest, FilesThatAreNoLogsOrTooLongToListAreRefused)
{
    HistoryFixture f;
    const QString log = f.Path("run1.hvx");
    CreateLogFile(log, NumberedBlock(0));
    f.Open(log);
    const QString fifo = f.Path("fifo.hvx");
    ASSERT_EQ(::mkfifo(qPrintable(fifo), 0600), 0);
    const QString huge = f.Path("huge.hvx");
    CreateLogFile(huge, NumberedBlock(0));
    // The file is sized one record past kMaxListedRecords. The message reports 220001 blocks
    // against the limit of 220000.
    ASSERT_TRUE(QFile(huge).resize((kMaxListedRecords + 1) * kLogRecordSize));
    const std::pair<QString, QString> cases[] = {
        {fifo, fifo + " is a FIFO, not a log file."},
        {huge, QString("The log file %1 holds 220001 blocks, more than the 220000 (about 50 years) "
                       "that a list shows.").arg(huge)},
    };
    for (const auto& [path, message] : cases) {
        // Messages are cleared per case, so each case sees only its own error.
        f.Dialogs.Messages.clear();
        f.Open(path);
        EXPECT_EQ(ErrorTexts(f.Dialogs), QStringList{message});
        EXPECT_EQ(f.ListEntries().size(), 1);
        EXPECT_EQ(f.Window->Label16->text(), "Log File: " + log);
    }
}

// Logged after the 12th on one PC, viewed on another: the graph is drawn
// whatever the two regions' decimal marks and date orders.
TEST(HistoryBlocksTest, ALogFromAnotherRegionIsDrawn)
{
    // Every reader region and decimal mark runs in a fresh fixture. The saved settings are put
    // back after the loops.
    const RegionalSettings saved = Regional();
    for (const char* writerMark : {".", ","})
        for (const char* reader : {"en_US", "de_DE", "fi_FI", "C"}) {
            SCOPED_TRACE(std::string(reader) + " reading marks " + writerMark);
            SetRegional(RegionalSettings::FromLocale(QLocale(reader)));
            HistoryFixture f;
            const QString log = f.Path("run1.hvx");
            TLogBlock block = NumberedBlock(0, EncodeDateTime(2026, 12, 16, 9, 0, 0));
            for (int i = 0; i < kBlockSlots; ++i)
                block.Temperatures[i].SetText(QString("36") + writerMark + "25");
            CreateLogFile(log, block);
            f.Open(log);
            f.Window->PageControl1->setCurrentWidget(f.Window->TabSheet2);
            f.Pick(0);
            const QImage& img = f.Window->PaintBox1->Canvas();
            // This is the expected row of the 36.25 °C line, using the same margins and scale as
            // the graph test above.
            const int y = img.height() - 20 - static_cast<int>(36.25 * (img.height() - 40) / 60.0 + 0.5);
            int navy = 0;
            for (int x = 60; x < img.width() - 60; ++x)
                for (int dy = -1; dy <= 1; ++dy)
                    navy += img.pixelColor(x, y + dy) == QColor(0, 0, 128);
            // More than half of the inner columns must show navy within one row of it, so the line
            // is drawn across the plot and not just at a few points.
            EXPECT_GT(navy, (img.width() - 120) / 2);
        }
    SetRegional(saved);
}

TEST(HistoryBlocksTest, AFreshRecordShowsAnEmptyTableWithItsExtremes)
{
    HistoryFixture f;
    const QString log = f.Path("run1.hvx");
    CreateLogFile(log, NumberedBlock(0));
    TLogBlock fresh;
    // Each slot keeps "12.34" behind a zero length. The table must treat these slots as empty
    // rather than show the old characters.
    for (TextSlot& t : fresh.Temperatures)  // old characters behind zero lengths
        t.SetText("12.34"), t.SetLength(0);
    AppendLogBlock(log, fresh);
    f.Open(log);
    f.Pick(0);
    // The table must hold data first, so that its emptiness afterwards comes from picking the
    // fresh record.
    ASSERT_TRUE(f.TableHasData());

    f.Pick(1);

    EXPECT_FALSE(f.TableHasData());
    EXPECT_EQ(f.Window->Label20->text(), "0.00°C at : 00:00:00");
    EXPECT_EQ(f.Window->Label21->text(), "0.00°C at : 00:00:00");
    EXPECT_EQ(f.Window->Label3->text(), "0.00°C at : 00:00:00");
    EXPECT_EQ(f.Window->Label5->text(), "0.00°C at : 00:00:00");
}

TEST(HistoryBlocksTest, PickingAfterTheFileWasDeletedEmptiesTheTableSilently)
{
    HistoryFixture f;
    const QString log = f.Path("run1.hvx");
    CreateLogFile(log, NumberedBlock(0));
    AppendLogBlock(log, NumberedBlock(0));
    f.Open(log);
    f.Pick(0);
    const QString label20 = f.Window->Label20->text();
    // The log is removed after listing, while the list still refers to it.
    ASSERT_TRUE(QFile::remove(log));

    // Picking now empties the grid but keeps its header, the labels and the selection, and shows
    // no message.
    f.Pick(1);

    EXPECT_FALSE(f.TableHasData());
    EXPECT_EQ(f.Window->StringGrid2->Cells(1, 0), "Temperature °C");
    EXPECT_EQ(f.Window->Label20->text(), label20);
    EXPECT_EQ(f.Window->ListBox1->ItemIndex(), 1);
    EXPECT_TRUE(f.Dialogs.Messages.empty());

    // Exporting then only shows the information box. It creates no file in the folder and opens
    // nothing.
    f.ClickExport();
    EXPECT_EQ(f.Dialogs.Texts(), QStringList{"Please select a valid log file, and time period."});
    EXPECT_EQ(f.Dialogs.Messages.back().Type, MsgDlgType::Information);
    EXPECT_EQ(QDir(f.Dir.path()).entryList(QDir::Files), QStringList{});
    EXPECT_TRUE(f.Launcher->Opened.empty());
}

TEST(HistoryBlocksTest, ASecondFileReplacesTheListAndEmptiesTheTabularLabelsOnly)
{
    HistoryFixture f;
    const QString first = f.Path("first.hvx");
    const QString second = f.Path("second.hvx");
    CreateLogFile(first, NumberedBlock(0));
    AppendLogBlock(first, NumberedBlock(0));
    CreateLogFile(second, NumberedBlock(0, EncodeDateTime(2025, 7, 2, 6, 0, 0)));
    f.Open(first);
    f.Pick(1);
    const QString graphMax = f.Window->Label3->text();

    // Opening a second file replaces the list and clears the selection, the table, Label20 and
    // Label21. The graph's Label3 and Label5 keep their values from the first file.
    f.Open(second);

    EXPECT_EQ(f.ListEntries(), QStringList{"02/07/25 06:00:00   to   02/07/25 07:59:00"});
    EXPECT_EQ(f.Window->ListBox1->ItemIndex(), -1);
    EXPECT_FALSE(f.TableHasData());
    EXPECT_EQ(f.Window->Label20->text(), "");
    EXPECT_EQ(f.Window->Label21->text(), "");
    EXPECT_EQ(f.Window->Label3->text(), graphMax);
    EXPECT_FALSE(f.Window->Label5->text().isEmpty());
    EXPECT_EQ(f.Window->Label16->text(), "Log File: " + second);
    EXPECT_TRUE(f.Dialogs.Messages.empty());
}

}  // namespace
