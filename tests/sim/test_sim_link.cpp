// The link at the given path: made, replaced, refused, and removed on exit.
#include "SimHarness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// A symlink is already at the path; the simulator must point it at its own new device, leave no
// other entry beside it, and serve readings through it.
TEST(SimLink, AStaleLinkIsReplaced)
{
    QTemporaryDir dir;
    const std::string link = dir.filePath("port").toStdString();
    // symlink() does not check its target, so this leaves a link to a device path as an earlier
    // run could have left behind.
    ASSERT_EQ(symlink("/dev/pts/nowhere-any-more", link.c_str()), 0);

    SimProcess sim({"--link", QString::fromStdString(link)});
    std::string device = sim.waitForDevice();
    ASSERT_FALSE(device.empty()) << sim.errorText();
    EXPECT_EQ(linkTarget(link), device);
    // QDir::System is needed to list symlinks whose target is missing; the list must hold only
    // "port".
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"port"})
        << "no temporary link may be left beside it";
    PtyReader reader(link);
    EXPECT_EQ(reader.readLine().status, PtyReader::Status::Line);
}

// A regular file and a directory at the path are each refused with exit code 1 and a "not a
// symlink" message, and both are found unchanged afterwards.
TEST(SimLink, AFileOrDirectoryAtThePathIsNeverReplaced)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("file").toStdString();
    const std::string folder = dir.filePath("folder").toStdString();
    {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me\n");
    }
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);

    for (const std::string& path : {file, folder}) {
        // --count 1 ends the run after one reading should the simulator start anyway, so
        // waitForExit cannot wait on an endless run.
        SimProcess sim({"--link", QString::fromStdString(path), "--count", "1"});
        ASSERT_TRUE(sim.waitForExit());
        EXPECT_EQ(sim.exitCode(), 1) << path;
        EXPECT_NE(sim.errorText().find("not a symlink"), std::string::npos) << path;
    }
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me\n");
    struct stat st {};
    // lstat, not stat, so a symlink put at the path would not pass as the directory.
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// For each of SIGINT, SIGTERM and SIGHUP a fresh directory and simulator: exit 0 within 2 s, not
// by a crash, with the link gone.
TEST(SimLink, EachStopSignalEndsCleanlyAndRemovesTheLink)
{
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        QTemporaryDir dir;
        const std::string link = dir.filePath("port").toStdString();
        // A long interval: the stop must not wait for the next reading.
        SimProcess sim({"--link", QString::fromStdString(link), "--interval", "60"});
        ASSERT_FALSE(sim.waitForDevice().empty()) << sim.errorText();
        ASSERT_TRUE(pathExists(link));
        sim.signal(signalNumber);
        ASSERT_TRUE(sim.waitForExit(2s));
        EXPECT_FALSE(sim.crashed());
        EXPECT_EQ(sim.exitCode(), 0);
        EXPECT_FALSE(pathExists(link));
    }
}

// While the simulator runs, rename() swaps the path for a link to /dev/null in one step; on exit
// the simulator must leave that link as it is.
TEST(SimLink, ALinkTakenOverByOthersIsLeftAlone)
{
    QTemporaryDir dir;
    const std::string link = dir.filePath("port").toStdString();
    SimProcess sim({"--link", QString::fromStdString(link)});
    ASSERT_FALSE(sim.waitForDevice().empty()) << sim.errorText();
    // Another run points the path elsewhere meanwhile.
    const std::string other = dir.filePath("other").toStdString();
    ASSERT_EQ(symlink("/dev/null", other.c_str()), 0);
    ASSERT_EQ(rename(other.c_str(), link.c_str()), 0);

    sim.signal(SIGTERM);
    ASSERT_TRUE(sim.waitForExit());
    EXPECT_EQ(linkTarget(link), "/dev/null");
}

// An unparsable --interval must give exit code 2 and an error naming the option, and no link may
// be created.
TEST(SimLink, ABadCommandLineStartsNothing)
{
    QTemporaryDir dir;
    const std::string link = dir.filePath("port").toStdString();
    SimProcess sim({"--link", QString::fromStdString(link), "--interval", "fast"});
    ASSERT_TRUE(sim.waitForExit());
    EXPECT_EQ(sim.exitCode(), 2);
    EXPECT_NE(sim.errorText().find("--interval"), std::string::npos);
    EXPECT_FALSE(pathExists(link));
}
