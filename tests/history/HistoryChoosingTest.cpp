// The block list of the history window driven by the mouse and the keys: the
// block shown and the block "View in Excel" writes are always the highlighted
// entry, whichever way the user highlighted it.
#include "HistoryFixture.h"
#include "HistoryLogs.h"
#include "ListBoxWays.h"
#include "LogFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace history_logs;
using namespace listbox_ways;

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Fixture(const char* name)
{
    return ReadAll(QDir(qEnvironmentVariable("HARVIX_TEST_DATA")).filePath(QString("history/") + name));
}

// What each entry of the three-block log shows and exports.
struct Entry {
    QString Period;
    QString NewestTemperature;  // the table's first row
    QString NewestRow;          // the export's first row: the period's end
    const char* Fixture;        // the whole export, where there is one
};

const Entry kEntries[] = {
    {"05/03/24 07:20:00   to   05/03/24 09:19:00", "34.33", "\t34.33\t37.00\t05/03/24\t09:19:00\t",
     "export-partial.txt"},
    {"31/12/24 22:30:00   to   01/01/25 00:29:00", "36,59", "\t36,59\t37,50\t01/01/25\t00:29:00\t",
     "export-comma.txt"},
    {"01/06/25 08:00:00   to   01/06/25 09:59:00", "119.00", "\t119.00\t37.00\t01/06/25\t09:59:00\t",
     nullptr},
};

struct Choosing : ::testing::Test {
    HistoryFixture f;
    TListBox& list = *f.Window->ListBox1;
    const QString exported = f.Path("run1 142305.txt");

    void SetUp() override
    {
        const QString log = f.Path("run1.hvx");
        CreateLogFile(log, PartialExportBlock());
        AppendLogBlock(log, CommaExportBlock());
        AppendLogBlock(log, NumberedBlock(0));
        f.Open(log);
        ASSERT_EQ(f.ListEntries(),
                  QStringList({kEntries[0].Period, kEntries[1].Period, kEntries[2].Period}));
        ASSERT_LT(CentreOf(list, 2).y() + 10, EmptyPart(list).y()) << "no empty part below";
    }

    // The table shows `entry`'s block, and "View in Excel" writes that
    // entry's period above that block's rows.
    void ExpectShownAndExported(int entry)
    {
        EXPECT_EQ(f.Window->StringGrid2->Cells(1, 1).toStdString(),
                  kEntries[entry].NewestTemperature.toStdString());
        QFile::remove(exported);
        f.ClickExport();
        EXPECT_EQ(f.Dialogs.Texts(), QStringList{});
        f.Dialogs.Messages.clear();
        const QByteArray bytes = ReadAll(exported);
        const QList<QByteArray> lines = bytes.split('\n');
        ASSERT_GT(lines.size(), 2);
        EXPECT_EQ(QString::fromLatin1(lines[0]).trimmed().toStdString(),
                  ("Incubator Log " + kEntries[entry].Period).toStdString());
        EXPECT_EQ(QString::fromLatin1(lines[2]).chopped(1).toStdString(),
                  kEntries[entry].NewestRow.toStdString());
        if (kEntries[entry].Fixture) {
            EXPECT_TRUE(bytes == Fixture(kEntries[entry].Fixture))
                << "the export differs from " << kEntries[entry].Fixture;
        }
    }
};

}  // namespace

TEST_F(Choosing, EveryWayOfHighlightingAnEntryShowsAndExportsThatBlock)
{
    for (const Way& way : HighlightingWays()) {
        SCOPED_TRACE(way.Name);
        const int from = EntryOf(list, way.From);
        const int to = EntryOf(list, way.To);
        Click(list, from);
        ASSERT_EQ(list.ItemIndex(), from);
        ASSERT_EQ(f.Window->StringGrid2->Cells(1, 1).toStdString(),
                  kEntries[from].NewestTemperature.toStdString());

        ClickCounter clicks(list);
        way.Act(list, from, to);
        FlushErrorReports();

        EXPECT_EQ(list.ItemIndex(), to);
        EXPECT_EQ(clicks.Count, 1);
        ExpectShownAndExported(to);
    }

    // Setting the highlight from code runs no handler.
    ClickCounter clicks(list);
    list.SetItemIndex(1);
    list.SetItemIndex(-1);
    list.SetItemIndex(2);
    list.setCurrentRow(0);
    EXPECT_EQ(clicks.Count, 0);
    EXPECT_EQ(f.Window->StringGrid2->Cells(1, 1).toStdString(),
              kEntries[0].NewestTemperature.toStdString());
}

TEST_F(Choosing, RightAndMiddleClicksAndCtrlLeaveTheHighlightedEntryShownAndExported)
{
    for (const Way& way : WaysThatKeepTheHighlight()) {
        SCOPED_TRACE(way.Name);
        const int from = EntryOf(list, way.From);
        Click(list, from);
        ASSERT_EQ(list.ItemIndex(), from);

        way.Act(list, from, from);
        FlushErrorReports();

        EXPECT_EQ(list.ItemIndex(), from);
        ExpectShownAndExported(from);
    }
}

TEST_F(Choosing, TheFirstChoiceOfAFreshListIsShownWhateverTheWay)
{
    // Nothing highlighted yet, as after opening a file: a drag from the
    // empty part, and a key, each show the entry they highlight.
    ASSERT_EQ(list.ItemIndex(), -1);
    ClickCounter clicks(list);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, EmptyPart(list));
    DragOnto(list, 1);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, CentreOf(list, 1));
    EXPECT_EQ(list.ItemIndex(), 1);
    EXPECT_EQ(clicks.Count, 1);
    ExpectShownAndExported(1);

    // Listed again, with no entry current: Qt takes a move key to the first.
    f.Open(f.Path("run1.hvx"));
    ASSERT_EQ(list.ItemIndex(), -1);
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.ItemIndex(), 0);
    EXPECT_EQ(clicks.Count, 2);
    ExpectShownAndExported(0);
}
