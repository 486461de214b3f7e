// Each log file operation on real files: what it leaves on disk, what it
// reads back, and the error it raises.
#include "Errors.h"
#include "Formats.h"
#include "LogFile.h"
#include "LogFileTestSupport.h"

#include "IoErrorCode.h"

#include <QDir>
#include <QStringList>
#include <functional>
#include <vector>

namespace {

// Expected bytes of count serialized numbered blocks, seeds first to first + count - 1, laid end
// to end as the file should hold them.
QByteArray Records(int first, int count)
{
    QByteArray bytes;
    for (int k = first; k < first + count; ++k)
        bytes += SerializeLogBlock(NumberedBlock(k));
    return bytes;
}

class LogFileOperations : public TempFolder {
protected:
    // Each test gets its own file in the fixture's private temporary folder.
    QString path_ = PathOf("log.hvx");
};

TEST_F(LogFileOperations, CreateAppendWriteAndReadKeepEachRecordInItsPlace)
{
    // Create starts the file with one record, and each append adds one right after the last.
    CreateLogFile(path_, NumberedBlock(0));
    AppendLogBlock(path_, NumberedBlock(1));
    AppendLogBlock(path_, NumberedBlock(2));
    EXPECT_EQ(FileBytes(path_), Records(0, 3));

    // Overwriting index 1 must leave records 0 and 2 byte for byte as they were.
    WriteLogBlock(path_, 1, NumberedBlock(7));
    const QByteArray bytes = FileBytes(path_);
    EXPECT_EQ(bytes, Records(0, 1) + Records(7, 1) + Records(2, 1));

    EXPECT_EQ(SerializeLogBlock(ReadLogBlock(path_, 1)), Records(7, 1));
    EXPECT_EQ(SerializeLogBlock(ReadLogBlock(path_, 2)), Records(2, 1));
}

TEST_F(LogFileOperations, ListsThePeriodOfEveryRecordInFileOrder)
{
    // More records than one read of the listing takes, so the chunks join;
    // each record has its own period two hours after the one before.
    const int count = 700;
    // One serialized record is copied and only its period fields patched at their layout offsets,
    // so the records differ in their period alone.
    const QByteArray filled = Records(0, 1);
    QByteArray bytes;
    std::vector<QString> expected;
    for (int k = 0; k < count; ++k) {
        QByteArray record = filled;
        // k / 12.0 days is two hours per record and 119 / 1440 days is 119 minutes; record 699
        // starts 1398 hours, 58 days and 6 hours, after the first, which is 12/02/27 at 15:00.
        const TDateTime start = EncodeDateTime(2026, 12, 16, 9, 0, 0) + k / 12.0;
        const TDateTime end = start + 119 / 1440.0;
        WriteLittleEndianDouble(start, record.data() + LogRecordLayout::BlockStart);
        WriteLittleEndianDouble(end, record.data() + LogRecordLayout::BlockEnd);
        bytes += record;
        // The expected text comes from the general formatter, joined by three spaces, to, three
        // spaces.
        expected.push_back(FormatDateTime("dd/mm/yy hh:nn:ss", start) + "   to   " +
                           FormatDateTime("dd/mm/yy hh:nn:ss", end));
    }
    WriteFileBytes(path_, bytes);
    QStringList texts;
    ListLogBlocks(path_, texts);
    ASSERT_EQ(texts.size(), count);
    for (int k = 0; k < count; ++k)
        ASSERT_EQ(texts[k], expected[k]) << "record " << k;
    // These two spot checks pin the exact text without relying on the general formatter.
    EXPECT_EQ(texts[0], "16/12/26 09:00:00   to   16/12/26 10:59:00");
    EXPECT_EQ(texts[699], "12/02/27 15:00:00   to   12/02/27 16:59:00");
}

TEST_F(LogFileOperations, ListingAppendsToTheCallersTexts)
{
    WriteFileBytes(path_, Records(3, 1));
    QStringList texts{"kept"};
    ListLogBlocks(path_, texts);
    EXPECT_EQ(texts, QStringList({"kept", BlockPeriodText(NumberedBlock(3))}));
}

TEST_F(LogFileOperations, ATrailingPartRecordIsNeverListedOrRead)
{
    // Three whole records and 100 stray bytes: the fragment is left out of the listing, and
    // reading it as record 3 fails with code 100.
    WriteFileBytes(path_, Records(0, 3) + QByteArray(100, 'x'));
    QStringList texts;
    ListLogBlocks(path_, texts);
    EXPECT_EQ(texts.size(), 3);
    EXPECT_EQ(IoCodeOf([&] { ReadLogBlock(path_, 3); }), 100);
}

TEST_F(LogFileOperations, AFileWithoutAWholeRecordFailsToListAndKeepsTheTexts)
{
    // Sizes 0, 1 and 3647, one byte short of a whole record.
    for (const int size : {0, 1, 3647}) {
        WriteFileBytes(path_, QByteArray(size, 'x'));
        QStringList texts{"before"};
        EXPECT_EQ(IoCodeOf([&] { ListLogBlocks(path_, texts); }), 100) << size << " bytes";
        // A failed listing leaves the caller's list as it was.
        EXPECT_EQ(texts, QStringList{"before"});
        EXPECT_EQ(IoCodeOf([&] { ReadLogBlock(path_, 0); }), 100) << size << " bytes";
    }
}

TEST_F(LogFileOperations, AMissingFileIsNotFoundExceptByCreateAndAppend)
{
    QStringList texts;
    // Listing, reading and writing a missing file each give code 2, and none of them creates it.
    EXPECT_EQ(IoCodeOf([&] { ListLogBlocks(path_, texts); }), 2);
    EXPECT_EQ(IoCodeOf([&] { ReadLogBlock(path_, 0); }), 2);
    EXPECT_EQ(IoCodeOf([&] { WriteLogBlock(path_, 0, NumberedBlock(0)); }), 2);
    EXPECT_FALSE(QFile::exists(path_));
}

TEST_F(LogFileOperations, AppendOnADeletedFileStartsANewOneWithTheRecord)
{
    CreateLogFile(path_, NumberedBlock(0));
    AppendLogBlock(path_, NumberedBlock(1));
    ASSERT_TRUE(QFile::remove(path_));
    // Append after removal makes a file holding only the new record.
    AppendLogBlock(path_, NumberedBlock(2));
    EXPECT_EQ(FileBytes(path_), Records(2, 1));
}

TEST_F(LogFileOperations, AppendWritesOverATrailingPartRecord)
{
    WriteFileBytes(path_, Records(0, 2) + QByteArray(100, 'x'));
    // The new record starts right after the last whole one, over the 100 stray bytes, which leaves
    // the file whole.
    AppendLogBlock(path_, NumberedBlock(5));
    EXPECT_EQ(FileBytes(path_), Records(0, 2) + Records(5, 1));
}

TEST_F(LogFileOperations, CreateEmptiesAnExistingFile)
{
    WriteFileBytes(path_, Records(0, 10));
    CreateLogFile(path_, NumberedBlock(4));
    EXPECT_EQ(FileBytes(path_), Records(4, 1));
}

TEST_F(LogFileOperations, AWritePastTheEndOfAShortenedFileIsRefusedAndHarmsNothing)
{
    // Another program cut the file to one record and a half while a session
    // was writing record 2.
    const QByteArray shortened = Records(0, 1) + Records(1, 1).left(50);
    WriteFileBytes(path_, shortened);
    // Index 2 lies beyond the single whole record, so the write is refused with 100 rather than
    // leaving a gap; index 1000 likewise.
    EXPECT_EQ(IoCodeOf([&] { WriteLogBlock(path_, 2, NumberedBlock(9)); }), 100);
    EXPECT_EQ(IoCodeOf([&] { WriteLogBlock(path_, 1000, NumberedBlock(9)); }), 100);
    EXPECT_EQ(FileBytes(path_), shortened);

    // Right behind the last whole record there is no gap: that write appends.
    WriteLogBlock(path_, 1, NumberedBlock(9));
    // Index 1 replaces the 50-byte fragment with a whole record.
    EXPECT_EQ(FileBytes(path_), Records(0, 1) + Records(9, 1));
}

TEST_F(LogFileOperations, ANegativeIndexIsAnErrorAndHarmsNothing)
{
    const QByteArray two = Records(0, 2);
    WriteFileBytes(path_, two);
    // Index -1 gives code 131 for read and write alike, and the file stays as it was.
    EXPECT_EQ(IoCodeOf([&] { ReadLogBlock(path_, -1); }), 131);
    EXPECT_EQ(IoCodeOf([&] { WriteLogBlock(path_, -1, NumberedBlock(9)); }), 131);
    EXPECT_EQ(FileBytes(path_), two);
}

TEST_F(LogFileOperations, AFreshRecordListsTheUnsetEndAsTheEpoch)
{
    // As a log is created: empty texts, BlockStart the creation time, the rest 0.
    TLogBlock fresh;
    // Only BlockStart is set; BlockEnd stays 0.
    fresh.BlockStart = EncodeDateTime(2026, 12, 16, 9, 30, 15);
    CreateLogFile(path_, fresh);
    QStringList texts;
    ListLogBlocks(path_, texts);
    // A BlockEnd of 0 prints as 30/12/99 00:00:00, day zero of the date scale with a two-digit
    // year.
    EXPECT_EQ(texts, QStringList{"16/12/26 09:30:15   to   30/12/99 00:00:00"});
    const TLogBlock back = ReadLogBlock(path_, 0);
    for (int i = 0; i < kBlockSlots; ++i) {
        EXPECT_EQ(back.Temperatures[i].Length(), 0);
        EXPECT_EQ(back.SampleTimes[i], 0.0);
    }
}

TEST_F(LogFileOperations, PathsThatCannotNameAFileGiveTheirCodes)
{
    WriteFileBytes(path_, Records(0, 1));
    struct Case {
        const char* name;
        QString path;
        int code;
    };
    // An empty path gives 2; a regular file used as a folder and a 300-character name both give 3;
    // each operation reports the same code for the same path.
    const Case cases[] = {
        {"empty path", "", 2},
        {"a file used as a folder", path_ + "/inner.hvx", 3},
        {"a name too long", PathOf(QString(300, 'n')), 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IoCodeOf([&] { WriteLogBlock(c.path, 0, NumberedBlock(0)); }), c.code) << c.name;
        EXPECT_EQ(IoCodeOf([&] { AppendLogBlock(c.path, NumberedBlock(0)); }), c.code) << c.name;
        EXPECT_EQ(IoCodeOf([&] { CreateLogFile(c.path, NumberedBlock(0)); }), c.code) << c.name;
        EXPECT_EQ(IoCodeOf([&] { ReadLogBlock(c.path, 0); }), c.code) << c.name;
    }
    // A folder cannot be opened for writing, and read it is no log.
    EXPECT_EQ(IoCodeOf([&] { WriteLogBlock(PathOf(""), 0, NumberedBlock(0)); }), 1000 + EISDIR);
    EXPECT_EQ(IoCodeOf([&] { ReadLogBlock(PathOf(""), 0); }), kIoNotRegularFile);
}

TEST_F(LogFileOperations, NoFailureLeavesTheFileOpen)
{
    // Counts the entries of /proc/self/fd, one per open descriptor; System takes in descriptors
    // that refer to sockets, pipes or devices as well as those for files.
    const auto openFiles = [] {
        return QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size();
    };
    WriteFileBytes(path_, Records(0, 1) + QByteArray(10, 'x'));
    const qsizetype before = openFiles();
    // A count of zero means there is no /proc to look at, and the comparison below would prove
    // nothing.
    ASSERT_GT(before, 0) << "no /proc/self/fd here";
    QStringList texts;
    // Each failure path runs once: reads and writes at a missing or negative index, a read of a
    // folder, and a listing of an empty file.
    EXPECT_EQ(IoCodeOf([&] { ReadLogBlock(path_, 1); }), 100);
    EXPECT_EQ(IoCodeOf([&] { ReadLogBlock(path_, -1); }), 131);
    EXPECT_EQ(IoCodeOf([&] { WriteLogBlock(path_, 2, NumberedBlock(0)); }), 100);
    EXPECT_EQ(IoCodeOf([&] { WriteLogBlock(path_, -1, NumberedBlock(0)); }), 131);
    EXPECT_EQ(IoCodeOf([&] { ReadLogBlock(PathOf(""), 0); }), kIoNotRegularFile);
    WriteFileBytes(path_, {});
    EXPECT_EQ(IoCodeOf([&] { ListLogBlocks(path_, texts); }), 100);
    // A descriptor left open by any of the failed calls would raise the count.
    EXPECT_EQ(openFiles(), before);
}

}  // namespace
