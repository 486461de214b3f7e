// The built recorder's trail of changes across restarts: every setting it
// starts with the first time, each one changed since (by option or in its
// file) at a later start, nothing for a start with the same settings, its
// start and stop with the reason, and a journal whose chain still holds.
#include "RecorderProcess.h"
#include "SystemUser.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList JournalLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// "word<TAB>text" of the lines with one of `words`.
QStringList WithWords(const QStringList& lines, const QStringList& words)
{
    QStringList out;
    for (const QString& line : lines)
        if (words.contains(line.section('\t', 1, 1)))
            out << line.section('\t', 1, 1) + '\t' + line.section('\t', 2, 2);
    return out;
}

void WriteConfig(const QString& path, const QString& mailTo)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QString("[alarms]\ndelay=5\n[notify]\nmail-to=%1\n").arg(mailTo).toUtf8());
}

TEST(ChangeTrailProcess, EachStartJournalsWhatChangedSinceTheLastAndByWhom)
{
    QTemporaryDir dir;
    const QString journal = dir.filePath("events.log"), config = dir.filePath("i3.ini");
    const QString log = dir.filePath("i3.hvx");
    // The recorder's state folder (the memory of its settings, its seal key)
    // is the test's own.
    const QStringList env{"env", "STATE_DIRECTORY=" + dir.filePath("state")};
    const QStringList base{"--config", config, "--port", dir.filePath("no-such-port"), "--log", log,
                           "--events", journal};
    const QString by = " by " + ThisUserName();
    const QString sim = dir.filePath("no-such-port");

    struct Start {
        const char* what;
        QString mailTo;
        QStringList options;
        QStringList expected;  // the settings and setting-changed lines of this start
    };
    const Start starts[] = {
        {"first start: every setting once", "tech@lab.example", {"--alarm-high", "38.5"},
         {"settings\trecorder/port: " + sim + "; recorder/log: " + log}},
        {"an option changed", "tech@lab.example", {"--alarm-high", "39"},
         {"setting-changed\talarms/high: 38.5 -> 39" + by}},
        {"the file changed: a list of addresses, and an alarm turned off", "tech@lab.example,night@lab.example",
         {"--alarm-high", "39", "--comm-timeout", "off"},
         {"setting-changed\talarms/communication: 5 -> off" + by,
          "setting-changed\tnotify/mail-to: tech@lab.example -> tech@lab.example,night@lab.example" + by}},
        {"the same settings again", "tech@lab.example,night@lab.example", {"--alarm-high", "39", "--comm-timeout", "off"},
         {}},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.what);
        WriteConfig(config, start.mailTo);
        const qsizetype before = JournalLines(journal).size();
        Child recorder(HARVIX_RECORDER_PATH, base + start.options, env);
        ASSERT_FALSE(recorder.WaitForError(QRegularExpression("(Logging .* into)")).isEmpty())
            << recorder.Errors().toStdString();
        recorder.Signal(SIGTERM);
        ASSERT_TRUE(recorder.WaitForExit());
        const QStringList lines = JournalLines(journal).mid(before);
        const QStringList changes = WithWords(lines, {"settings", "setting-changed"});
        if (QString(start.what).startsWith("first")) {
            // One line with all of them, the user last.
            ASSERT_EQ(changes.size(), 1) << changes.join('\n').toStdString();
            EXPECT_TRUE(changes[0].startsWith(start.expected[0])) << changes[0].toStdString();
            for (const char* key : {"alarms/high: 38.5;", "alarms/delay: 5;", "notify/mail-to: tech@lab.example;",
                                    "notify/command: \"\";", "recorder/events: "})
                EXPECT_TRUE(changes[0].contains(key)) << key << " in " << changes[0].toStdString();
            EXPECT_TRUE(changes[0].endsWith(by)) << changes[0].toStdString();
        } else {
            EXPECT_EQ(changes, start.expected);
        }
        // Started and stopped, with the version, the user and why.
        const QStringList program = WithWords(lines, {"program-started", "program-stopped"});
        ASSERT_EQ(program.size(), 2) << lines.join('\n').toStdString();
        EXPECT_TRUE(program[0].startsWith("program-started\tharvix-recorder ")) << program[0].toStdString();
        EXPECT_TRUE(program[0].endsWith(by)) << program[0].toStdString();
        EXPECT_TRUE(program[1].endsWith(by + ": signal SIGTERM")) << program[1].toStdString();
    }

    // A start that fails says why it stopped.
    {
        QFile notALog(dir.filePath("notes.hvx"));
        ASSERT_TRUE(notALog.open(QIODevice::WriteOnly));
        notALog.write("not a log at all, only some words typed by someone\n");
    }
    const Finished refused =
        RunToEnd("env", QStringList{"STATE_DIRECTORY=" + dir.filePath("state"), HARVIX_RECORDER_PATH, "--port", sim,
                                    "--log", dir.filePath("notes.hvx"), "--events", journal, "--name", "i3"});
    EXPECT_EQ(refused.status, 2) << refused.err.toStdString();
    const QStringList last = WithWords(JournalLines(journal), {"program-stopped"});
    ASSERT_FALSE(last.isEmpty());
    EXPECT_TRUE(last.last().contains(by + ": error: ")) << last.last().toStdString();
    // Its log is a setting that changed, from the same recorder's last start.
    EXPECT_TRUE(WithWords(JournalLines(journal), {"setting-changed"}).contains(
        "setting-changed\trecorder/log: " + log + " -> " + dir.filePath("notes.hvx") + by));

    // The first log was made, and gone on with at each later start.
    const QStringList logs = WithWords(JournalLines(journal), {"log-created", "log-opened"});
    ASSERT_EQ(logs.size(), 4) << logs.join('\n').toStdString();
    EXPECT_EQ(logs[0], "log-created\t" + log + ", first record 0");
    EXPECT_EQ(logs[1], "log-opened\t" + log + ", first record 1");
    // The seal key was made once, the first time.
    EXPECT_EQ(WithWords(JournalLines(journal), {"seal-key-made"}).size(), 1);

    // The chain holds through every start and stop.
    const Finished verified = RunToEnd(HVX_PATH, {"events", "--verify", journal});
    EXPECT_EQ(verified.status, 0) << verified.out.toStdString() << verified.err.toStdString();
}

}  // namespace
