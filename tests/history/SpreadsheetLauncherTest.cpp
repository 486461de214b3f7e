// The production launcher against stand-in programs on the PATH: small shell
// scripts that record their working directory and arguments.
#include "SpreadsheetLauncher.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Sets PATH to one folder for the life of the object.
class ScopedPath {
public:
    explicit ScopedPath(const QString& folder) : old_(qgetenv("PATH"))
    {
        // QFile::encodeName converts the folder to the local 8-bit file name encoding that the
        // environment holds.
        qputenv("PATH", QFile::encodeName(folder));
    }
    ~ScopedPath() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

class StandInPrograms {
public:
    StandInPrograms() { QDir(dir_.path()).mkdir("bin"); }
    QString Bin() const { return dir_.filePath("bin"); }

    // A program that writes "<working directory>", one "arg:" line per
    // argument and "end" into <name>.rec.
    void AddRecorder(const QString& name)
    {
        // pwd -P resolves symbolic links, which is why the expected first line uses
        // canonicalFilePath. The closing "end" line tells WaitForRecord that the record is
        // complete.
        Write(name, "#!/bin/sh\n"
                    "{ pwd -P; for a in \"$@\"; do printf 'arg:%s\\n' \"$a\"; done; printf 'end\\n'; } > '" +
                        Record(name) + "'\n");
    }
    // A program on the PATH that cannot be run: its interpreter is missing.
    void AddBroken(const QString& name) { Write(name, "#!/nonexistent/interpreter\n"); }

    QString Record(const QString& name) const { return dir_.filePath(name + ".rec"); }

    // The recorded lines once the program has finished writing them; empty
    // when it did not run within a few seconds.
    QStringList WaitForRecord(const QString& name, int ms = 10000) const
    {
        // The loop polls every 20 ms until the record ends with "end\n" or the deadline passes.
        // The started program runs on its own after Open returns, so the record may not exist yet.
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QFile f(Record(name));
            if (f.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(f.readAll());
                if (text.endsWith("end\n"))
                    return text.split('\n', Qt::SkipEmptyParts);
            }
            QThread::msleep(20);
        }
        return {};
    }

private:
    void Write(const QString& name, const QString& script)
    {
        QFile f(QDir(Bin()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
        f.close();
        // The execute bits let the PATH search treat the script as a program.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    QTemporaryDir dir_;
};

TEST(SpreadsheetLauncherTest, StartsTheFirstSpreadsheetProgramThatRunsOnTheFileInItsFolder)
{
    struct Case {
        const char* name;
        QStringList recorders;
        QStringList broken;
        QString started;
        QStringList leadingArgs;
    };
    // The cases give the order of preference. localc comes first, then libreoffice or soffice with
    // --calc before the file, then gnumeric. A program that is found but fails to start is passed
    // over for the next one.
    const Case cases[] = {
        {"Calc under its own name", {"localc", "libreoffice", "gnumeric"}, {}, "localc", {}},
        {"the office suite's launcher", {"libreoffice", "gnumeric"}, {}, "libreoffice", {"--calc"}},
        {"the suite's other launcher", {"soffice"}, {}, "soffice", {"--calc"}},
        {"another spreadsheet program", {"gnumeric"}, {}, "gnumeric", {}},
        {"a program that cannot run is passed over", {"libreoffice"}, {"localc"}, "libreoffice",
         {"--calc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandInPrograms programs;
        for (const QString& p : c.recorders)
            programs.AddRecorder(p);
        for (const QString& p : c.broken)
            programs.AddBroken(p);
        QTemporaryDir exports;
        const QString folder = exports.filePath("my exports");  // a blank: no shell in between
        ASSERT_TRUE(QDir().mkpath(folder));
        // The file name itself also holds a blank, so an argument split on blanks would show up as
        // two arg: lines.
        const QString file = folder + "/run1 142305.txt";

        bool started = false;
        {
            ScopedPath path(programs.Bin());
            // Open runs inside the block, so the real PATH is back before the assertions run.
            started = DesktopSpreadsheetLauncher().Open(file);
        }
        ASSERT_TRUE(started);
        const QStringList record = programs.WaitForRecord(c.started);
        // The program's working directory must be the file's folder, and the file is passed by its
        // bare name.
        QStringList expected{QFileInfo(folder).canonicalFilePath()};
        for (const QString& a : c.leadingArgs + QStringList{"run1 142305.txt"})
            expected << "arg:" + a;
        expected << "end";
        EXPECT_EQ(record, expected);
        for (const QString& other : c.recorders) {
            if (other != c.started) {
                EXPECT_FALSE(QFile::exists(programs.Record(other))) << other.toStdString();
            }
        }
    }
}

TEST(SpreadsheetLauncherTest, AFileNameLikeAnOptionIsPassedAsAPath)
{
    StandInPrograms programs;
    programs.AddRecorder("localc");
    QTemporaryDir exports;
    {
        ScopedPath path(programs.Bin());
        ASSERT_TRUE(DesktopSpreadsheetLauncher().Open(exports.filePath("-run 142305.txt")));
    }
    const QStringList record = programs.WaitForRecord("localc");
    ASSERT_EQ(record.size(), 3);
    EXPECT_EQ(record[1], "arg:./-run 142305.txt");
}

TEST(SpreadsheetLauncherTest, ReportsFailureWhenNoProgramCanBeStarted)
{
    StandInPrograms programs;
    programs.AddBroken("localc");
    programs.AddBroken("gnumeric");
    QTemporaryDir exports;
    ScopedPath path(programs.Bin());
    EXPECT_FALSE(DesktopSpreadsheetLauncher().Open(exports.filePath("run1 142305.txt")));
    // A second PATH holds only an empty bin folder, and with no candidate at all Open also fails.
    // The two ScopedPaths are destroyed in reverse order, so the original PATH comes back last.
    StandInPrograms empty;
    ScopedPath nothing(empty.Bin());
    EXPECT_FALSE(DesktopSpreadsheetLauncher().Open(exports.filePath("run1 142305.txt")));
}

}  // namespace
