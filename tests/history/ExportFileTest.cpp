/*
 * Checks exporting a block table to a text file. It covers how the export path is derived from the
 * log path and a time of day, the exact bytes written, and how WriteExportFile replaces an
 * existing file. It also covers refusing to write onto the log or through a symbolic link, unless
 * told to follow links, and turning write failures into EInOutError with a code and message. The
 * file tests work inside a QTemporaryDir, except for the /dev/full case.
 */
#include "ExportFile.h"

#include "Errors.h"
#include "HistoryLogs.h"
#include "RegionalSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

namespace {

using namespace history_logs;

class ExportFileTest : public ::testing::Test {
protected:
    void SetUp() override { SetRegional(RegionalSettings{}); }
    void TearDown() override { SetRegional(RegionalSettings{}); }
};

// On an open failure this returns a marker instead of an empty array. An unreadable file therefore
// never compares equal to empty content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST_F(ExportFileTest, NamesTheExportAfterTheLogFileAndTheTimeOfDay)
{
    const TDateTime at142305 = EncodeDateTime(2025, 6, 1, 14, 23, 5);
    struct Case {
        QString log;
        QString expected;
    };
    // The last dot is cut along with exactly three characters after it, but only when something
    // precedes the dot in the final path component. The name then gets a space, the time as HHMMSS
    // and ".txt".
    const Case cases[] = {
        {"/data/run1.hvx", "/data/run1 142305.txt"},
        {"/data/run1", "/data/run1 142305.txt"},            // no extension: nothing cut
        {"/tmp/.abc", "/tmp/.abc 142305.txt"},              // a dot file has no extension
        {"/data/run1.HVX", "/data/run1 142305.txt"},        // any three characters
        {"/data/old.log", "/data/old 142305.txt"},
        {"/data/a.b/run", "/data/a.b/run 142305.txt"},      // the dot is in a folder's name
        {"/data/x/.hv", "/data/x/.hv 142305.txt"},
        {"/data/run.tar.gz", "/data/run.tar.gz 142305.txt"},  // ".gz" is not four characters
        {"run1.hvx", "run1 142305.txt"},
        {"a.hvx", "a 142305.txt"},
        {".hvx", ".hvx 142305.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportFilePath(c.log, at142305), c.expected) << c.log.toStdString();

    // Each field is padded to two digits, so midnight gives "000000".
    EXPECT_EQ(ExportFilePath("/d/r.hvx", EncodeDateTime(2025, 6, 1, 0, 0, 0)), "/d/r 000000.txt");
    EXPECT_EQ(ExportFilePath("/d/r.hvx", EncodeDateTime(2025, 6, 1, 23, 59, 59)),
              "/d/r 235959.txt");
    // The regional time separator has no place in a file name.
    RegionalSettings dotted;
    dotted.TimeSeparator = '.';
    SetRegional(dotted);
    EXPECT_EQ(ExportFilePath("/d/r.hvx", at142305), "/d/r 142305.txt");
}

TEST_F(ExportFileTest, WritesEveryCellOfEveryRowInSingleByteText)
{
    BlockTable table;
    table.SetCell(1, 1, "25.50");
    table.SetCell(2, 1, "37.00");
    table.SetCell(3, 1, "01/06/25");
    table.SetCell(4, 1, "08:00:00");
    const QByteArray bytes = ExportFileBytes("P   to   Q", table.Reader());

    // The degree sign is written as the single byte \xB0, not as UTF-8. The literal is split so
    // that the C after it is not read as a further hex digit. Every row starts with a tab for the
    // empty column 0 and ends each of its four cells with a tab, then CRLF.
    QByteArray expected = "Incubator Log P   to   Q\r\n"
                          "\tTemperature \xB0" "C\tSetpoint \xB0" "C\tDate\tTime\t\r\n"
                          "\t25.50\t37.00\t01/06/25\t08:00:00\t\r\n";
    // Rows 2 to 120 hold no data but are still written as five tabs each.
    for (int r = 2; r <= 120; ++r)
        expected += "\t\t\t\t\t\r\n";
    EXPECT_EQ(bytes, expected);
    // 122 line ends: the title, the header row and 120 table rows.
    EXPECT_EQ(bytes.count("\r\n"), 122);
}

TEST_F(ExportFileTest, ReplacesAnExistingFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("run1 142305.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(10000, 'x'));
    }
    // The 10000-byte file must come back as just these 7 bytes, so the write truncates rather than
    // overwriting the start in place.
    WriteExportFile(path, "short\r\n", dir.filePath("run1.hvx"), ExportLinks::Refuse);
    EXPECT_EQ(ReadAll(path), "short\r\n");
}

// An export never lands on the log it is made from, nor where a planted
// link points.
TEST_F(ExportFileTest, TheLogItselfAndPlantedLinksAreRefusedUntouched)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("run1.hvx");
    const QString elsewhere = dir.filePath("precious.txt");
    for (const QString& p : {log, elsewhere}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // hard.txt is a hard link to the log. The expected message names the log although the path
    // text differs, so the refusal cannot rest on comparing paths alone.
    ASSERT_EQ(::link(qPrintable(log), qPrintable(dir.filePath("hard.txt"))), 0);
    // The export name becomes a symbolic link to precious.txt. With ExportLinks::Refuse this is
    // reported and nothing is written.
    ASSERT_TRUE(QFile::link(elsewhere, dir.filePath("run1 142305.txt")));
    struct Case { QString path; ExportLinks links; QString message; };
    const Case cases[] = {
        {log, ExportLinks::Follow, "The export file " + log + " is the log file " + log + " itself; nothing was written"},
        {dir.filePath("hard.txt"), ExportLinks::Follow,
         "The export file " + dir.filePath("hard.txt") + " is the log file " + log + " itself; nothing was written"},
        {dir.filePath("run1 142305.txt"), ExportLinks::Refuse,
         "The export file " + dir.filePath("run1 142305.txt") + " is a symbolic link; nothing was written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            WriteExportFile(c.path, "export\r\n", log, c.links);
            ADD_FAILURE() << "written";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // After each refusal, neither file's content has changed.
        EXPECT_EQ(ReadAll(log), "keep me");
        EXPECT_EQ(ReadAll(elsewhere), "keep me");
    }
    // A name the user gave is followed where it leads.
    WriteExportFile(dir.filePath("run1 142305.txt"), "export\r\n", log, ExportLinks::Follow);
    EXPECT_EQ(ReadAll(elsewhere), "export\r\n");
}

TEST_F(ExportFileTest, WriteFailuresRaiseTheRunTimeIoErrorOfTheirCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    struct Case {
        QString path;
        int code;
        const char* message;
    };
    // Each failure has its own code and message. The folder case's code is its errno offset by
    // 1000, unlike the other two codes.
    const Case cases[] = {
        {"/dev/full", 101, "Disk full"},
        {dir.filePath("taken"), 1000 + EISDIR, "Is a directory"},  // a folder holds the name
        {dir.filePath("missing/run1 142305.txt"), 2, "File not found"},
    };
    for (const Case& c : cases) {
        try {
            WriteExportFile(c.path, QByteArray(4096, 'x'), dir.filePath("run1.hvx"), ExportLinks::Refuse);
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.ErrorCode(), c.code) << c.path.toStdString();
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

}  // namespace
