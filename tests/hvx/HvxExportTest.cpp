// "hvx export" run as a user runs it: the bytes must be those the history
// window writes, which the fixtures of tests/data/history pin down.
#include "../history/HistoryLogs.h"
#include "LogFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace history_logs;

// out stays raw bytes because exports are compared byte for byte with the fixtures and may hold
// bytes that are not UTF-8.
struct Result {
    int status = -1;
    QByteArray out;
    QString err;
};

Result RunHvx(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL=C keeps the run from taking the regional settings of the machine that runs the tests.
    env.insert("LC_ALL", "C");
    process.setProcessEnvironment(env);
    process.start(HVX_PATH, arguments);
    // A timeout or a death by signal returns the default status -1, which fails every status
    // check.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Fixture(const char* name)
{
    // Fixtures are read from HARVIX_TEST_DATA/history. A missing one reads as an empty array.
    return ReadAll(QDir(qEnvironmentVariable("HARVIX_TEST_DATA")).filePath(QString("history/") + name));
}

class HvxExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        log_ = dir_.filePath("run1.hvx");
        // Record 0 is the partial block and record 1 the comma block; the K argument of export
        // picks one of them.
        CreateLogFile(log_, PartialExportBlock());
        AppendLogBlock(log_, CommaExportBlock());
    }
    QTemporaryDir dir_;
    QString log_;
};

TEST_F(HvxExport, WritesTheWindowsExportToStandardOutputOrAFile)
{
    const QByteArray partial = Fixture("export-partial.txt");
    const QByteArray comma = Fixture("export-comma.txt");
    // An absent fixture reads as empty and stops the test here with "fixture missing", rather than
    // as a byte mismatch further down.
    ASSERT_EQ(partial.count("\r\n"), 122) << "fixture missing";

    const Result toStdout = RunHvx({"export", log_, "0"});
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(toStdout.err, "");
    EXPECT_EQ(toStdout.out, partial);

    const QString out = dir_.filePath("out.txt");
    {
        QFile old(out);  // a longer file of that name is replaced whole
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(20000, 'x'));
    }
    // out first holds 20000 bytes of 'x', so any tail left after a shorter export would make the
    // file differ from the fixture.
    const Result toFile = RunHvx({"export", log_, "1", out});
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(ReadAll(out), comma);
}

TEST_F(HvxExport, FailuresGiveTheMessageAndStatus)
{
    struct Case {
        QStringList arguments;
        int status;
        QString err;
    };
    // Failed reads and writes give status 1 with an exact message. Wrong usage gives status 2, and
    // only part of the usage text is checked. Index 2 asks for a third record in a two-record log.
    const Case cases[] = {
        {{"export", log_, "2"}, 1, log_ + ": Read beyond end of file\n"},
        {{"export", log_, "-1"}, 1, log_ + ": I/O error 131\n"},
        {{"export", dir_.filePath("missing.hvx"), "0"}, 1, dir_.filePath("missing.hvx") + ": File not found\n"},
        {{"export", log_, "0", "/dev/full"}, 1, "/dev/full: Disk full\n"},
        {{"export", log_, "0", dir_.path()}, 1, dir_.path() + ": Is a directory\n"},
        {{"export", log_, "x"}, 2, "usage:"},
        {{"export", log_}, 2, "hvx export FILE K [OUT]"},
        {{"export", log_, "0", "a", "b"}, 2, "usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result r = RunHvx(c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        // Only status-1 messages are compared whole; usage text is matched by a fragment.
        if (c.status == 1)
            EXPECT_EQ(r.err, c.err);
        else
            EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }
}

// An export onto the log it reads, by its own name or a hard link, would
// replace the log with text.
TEST_F(HvxExport, AnOutputThatIsTheLogItselfIsRefused)
{
    const QByteArray before = ReadAll(log_);
    const QString hard = dir_.filePath("hard.txt");
    // A hard link is a second name for the same file, so a check by path alone would not notice
    // it.
    ASSERT_EQ(::link(qPrintable(log_), qPrintable(hard)), 0);
    for (const QString& out : {log_, hard}) {
        const Result r = RunHvx({"export", log_, "0", out});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "The export file " + out + " is the log file " + log_ + " itself; nothing was written\n");
        // The log's bytes are compared after each attempt, which shows the refusal came before
        // anything was truncated.
        EXPECT_EQ(ReadAll(log_), before);
    }
}

TEST_F(HvxExport, HelpDocumentsExport)
{
    const Result r = RunHvx({"--help"});
    EXPECT_EQ(r.status, 0);
    const QString help = QString::fromUtf8(r.out);
    EXPECT_TRUE(help.contains("hvx export FILE K [OUT]"));
    EXPECT_TRUE(help.contains("Windows-1252"));
}

}  // namespace
