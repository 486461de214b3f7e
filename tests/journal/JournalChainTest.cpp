// The journal's chain: each line's last field follows from the line before,
// the writer carries it on across restarts and older journals, and the check
// names how a journal was tampered with.
#include "EventJournal.h"
#include "IsoTime.h"
#include "JournalChain.h"
#include "JournalChainCheck.h"
#include "JournalLine.h"
#include "JournalReader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QList<QByteArray> Lines(const QString& path)
{
    QList<QByteArray> lines;
    JournalReader reader(path);
    QByteArray line;
    while (reader.Next(line))
        lines << line;
    return lines;
}

QByteArray Joined(const QList<QByteArray>& lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + '\n';
    return bytes;
}

struct CheckResult {
    std::vector<ChainFinding> findings;
    qint64 beforeChain = 0;
    qint64 chained = 0;
};

CheckResult Check(const QString& path)
{
    CheckResult result;
    JournalChainCheck check([&](const ChainFinding& f) { result.findings.push_back(f); });
    for (const QByteArray& line : Lines(path))
        check.Add(line);
    check.Finish();
    result.beforeChain = check.LinesBeforeChain();
    result.chained = check.ChainedLines();
    return result;
}

// SHA-256 computed apart from the program's own, over the previous field's
// 16 characters and the line up to the TAB before its field.
QByteArray Expected(const QByteArray& previous, const QByteArray& body)
{
    return QCryptographicHash::hash(previous + body, QCryptographicHash::Sha256).toHex().left(16);
}

TDateTime Minute(int m) { return EncodeDateTime(2026, 12, 17, 2, m, 0); }

// What the writer puts in the file, the reader gives back: the event and the
// field, which follows from the line before (zeros before the first).
TEST(JournalChain, TheWritersFieldsReadBackAndFollowFromTheLineBefore)
{
    QTemporaryDir dir;
    EventJournal journal(dir.filePath("events.log"));
    const struct {
        const char* word;
        QString text;
    } events[] = {{"port-opened", "ttyUSB0"},
                  {"alarm-raised", QString::fromUtf8("deviation: 34.10 \u00b0C, setpoint 37.00 \u00b0C, for 10 min")},
                  {"error", "tab\there"},
                  // A text that looks like a field stays the text.
                  {"link-lost", "0123456789abcdef"},
                  {"logging-stopped", ""}};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(journal.Write(Minute(i), events[i].word, events[i].text));

    const QList<QByteArray> lines = Lines(journal.Path());
    ASSERT_EQ(lines.size(), 5);
    QByteArray previous = "0000000000000000";
    for (int i = 0; i < 5; ++i) {
        const std::optional<JournalEvent> event = ParseEventJournalLine(QString::fromUtf8(lines[i]));
        ASSERT_TRUE(event.has_value()) << lines[i].constData();
        EXPECT_EQ(event->word, events[i].word);
        EXPECT_EQ(event->text, QString(events[i].text).replace('\t', ' '));
        const QByteArray body = lines[i].first(lines[i].lastIndexOf('\t'));
        EXPECT_EQ(event->chain.toLatin1(), Expected(previous, body)) << lines[i].constData();
        // The event written again with its field is the line in the file.
        EXPECT_EQ(FormatJournalLine(*event).toUtf8(), lines[i]);
        previous = event->chain.toLatin1();
    }
}

// Lines of earlier versions (no field) read as before; a fourth part that is
// no field is not taken for one. The check's split of the raw line agrees
// with the reader (a CR before the line end is the reader's alone to drop).
TEST(JournalChain, LinesWithAndWithoutTheFieldRead)
{
    const struct {
        const char* line;
        const char* text;
        const char* chain;
        const char* splitField;
    } cases[] = {
        {"2026-12-17T02:13:05+01:00\tlink-lost\tno reading", "no reading", "", ""},
        {"2026-12-17T02:13:05+01:00\tlink-lost\tno reading\t5f0c3a9e12d4b870", "no reading", "5f0c3a9e12d4b870",
         "5f0c3a9e12d4b870"},
        {"2026-12-17T02:13:05+01:00\tlink-lost\t\t5f0c3a9e12d4b870", "", "5f0c3a9e12d4b870", "5f0c3a9e12d4b870"},
        {"2026-12-17T02:13:05+01:00\tlink-lost\t5f0c3a9e12d4b870", "5f0c3a9e12d4b870", "", ""},
        {"2026-12-17T02:13:05+01:00\tlink-lost\tno reading\t5F0C3A9E12D4B870", "no reading\t5F0C3A9E12D4B870", "", ""},
        {"2026-12-17T02:13:05+01:00\tlink-lost\tno reading\t5f0c3a9e12d4b87", "no reading\t5f0c3a9e12d4b87", "", ""},
        {"2026-12-17T02:13:05+01:00\tlink-lost\tno reading\t5f0c3a9e12d4b870\r", "no reading", "5f0c3a9e12d4b870", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const QByteArray line(c.line);
        const auto event = ParseEventJournalLine(QString::fromUtf8(line));
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->text, c.text);
        EXPECT_EQ(event->chain, c.chain);
        EXPECT_EQ(JournalChain::Split(line).field, QByteArrayView(c.splitField));
    }
}

// The writer reads the journal's last line when it opens it: a program
// started again goes on with the chain, a journal of an earlier version is
// chained from zeros behind its last line, and a last line longer than the
// first look at the file's end is still found.
TEST(JournalChain, AJournalOpenedAgainGoesOnWithItsChain)
{
    const QString longPath = "/var/lib/harvix/" + QString(3000, 'x') + ".hvx";
    const struct {
        const char* name;
        std::function<void(const QString& path)> before;
        qint64 beforeChain;
    } cases[] = {
        {"a journal of this version",
         [](const QString& path) {
             EventJournal first(path);
             first.Write(Minute(0), "port-opened", "ttyUSB0");
             first.Write(Minute(1), "link-lost", "no reading for 30 s");
         },
         0},
        {"a journal of an earlier version",
         [](const QString& path) {
             WriteFile(path, "2026-12-17T01:00:00+01:00\tport-opened\tttyUSB0\n"
                             "2026-12-17T01:01:00+01:00\tlink-lost\tno reading for 30 s\n");
         },
         2},
        {"a last line of 3 KB",
         [&](const QString& path) {
             EventJournal first(path);
             first.Write(Minute(0), "port-opened", "ttyUSB0");
             first.Write(Minute(1), "error", longPath + ": no space left on device");
         },
         0},
        {"an empty journal", [](const QString& path) { WriteFile(path, ""); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("events.log");
        c.before(path);
        const QList<QByteArray> old = Lines(path);
        EventJournal again(path);
        ASSERT_TRUE(again.Write(Minute(10), "port-opened", "ttyUSB0"));
        ASSERT_TRUE(again.Write(Minute(11), "link-back", "reading again"));

        const QList<QByteArray> lines = Lines(path);
        ASSERT_EQ(lines.size(), old.size() + 2);
        const QByteArray lastOld = old.isEmpty() ? QByteArray() : old.last();
        const QByteArray lastOldField = JournalChain::Split(lastOld).field.toByteArray();
        const QByteArray previous = lastOldField.isEmpty() ? QByteArray("0000000000000000") : lastOldField;
        const QByteArray firstNew = lines[old.size()];
        const JournalChain::SplitLine first = JournalChain::Split(firstNew);
        EXPECT_EQ(first.field.toByteArray(), Expected(previous, first.body.toByteArray()));
        const CheckResult result = Check(path);
        EXPECT_TRUE(result.findings.empty());
        EXPECT_EQ(result.beforeChain, c.beforeChain);
        EXPECT_EQ(result.chained, lines.size() - c.beforeChain);
    }
}

// A journal the writer wrote, then changed by hand: the check names the
// first line that breaks the chain and what the change looks like.
TEST(JournalChain, TheCheckNamesHowAJournalWasChanged)
{
    using Lines_ = QList<QByteArray>;
    const QByteArray byHand = "2026-12-17T02:30:00+01:00\tlink-back\treading again";
    const struct {
        const char* name;
        std::function<Lines_(Lines_)> change;
        std::vector<ChainFinding> findings;
    } cases[] = {
        {"untouched", [](Lines_ l) { return l; }, {}},
        {"a line edited",
         [](Lines_ l) {
             l[2].replace("34.10", "37.10");
             return l;
         },
         {{ChainFault::EditedOrRemovedBefore, 3, 3}}},
        {"the first line edited",
         [](Lines_ l) {
             l[0].replace("ttyUSB0", "ttyUSB1");
             return l;
         },
         {{ChainFault::EditedOrRemovedBefore, 1, 1}}},
        {"a line removed",
         [](Lines_ l) {
             l.removeAt(2);
             return l;
         },
         {{ChainFault::EditedOrRemovedBefore, 3, 3}}},
        {"two lines swapped",
         [](Lines_ l) {
             l.swapItemsAt(2, 3);
             return l;
         },
         {{ChainFault::Reordered, 3, 4}}},
        {"the last two lines swapped",
         [](Lines_ l) {
             l.swapItemsAt(4, 5);
             return l;
         },
         {{ChainFault::Reordered, 5, 6}}},
        {"a chained line copied in",
         [](Lines_ l) {
             l.insert(3, l[0]);
             return l;
         },
         {{ChainFault::Inserted, 4, 4}}},
        {"a line appended by hand",
         [&](Lines_ l) {
             l << byHand << byHand;
             return l;
         },
         {{ChainFault::Unchained, 7, 8}}},
        {"a line without a field put in between",
         [&](Lines_ l) {
             l.insert(3, byHand);
             return l;
         },
         {{ChainFault::Unchained, 4, 4}}},
        {"the journal's last line cut off (not visible)",
         [](Lines_ l) {
             l.removeLast();
             return l;
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("events.log");
        {
            EventJournal journal(path);
            journal.Write(Minute(0), "port-opened", "ttyUSB0");
            journal.Write(Minute(1), "logging-started", "/var/lib/harvix/incubator-3.hvx");
            journal.Write(Minute(2), "alarm-raised", QString::fromUtf8("deviation: 34.10 \u00b0C, for 10 min"));
            journal.Write(Minute(3), "alarm-acknowledged", "deviation: by mia: door open");
            journal.Write(Minute(4), "alarm-cleared", "deviation: back within 1.0 \u00b0C");
            journal.Write(Minute(5), "logging-stopped", "/var/lib/harvix/incubator-3.hvx");
        }
        WriteFile(path, Joined(c.change(Lines(path))));
        const CheckResult result = Check(path);
        ASSERT_EQ(result.findings.size(), c.findings.size());
        for (size_t i = 0; i < c.findings.size(); ++i) {
            EXPECT_EQ(result.findings[i].fault, c.findings[i].fault) << ChainFindingText(result.findings[i]).toStdString();
            EXPECT_EQ(result.findings[i].firstLine, c.findings[i].firstLine);
            EXPECT_EQ(result.findings[i].lastLine, c.findings[i].lastLine);
        }
    }
}

}  // namespace
