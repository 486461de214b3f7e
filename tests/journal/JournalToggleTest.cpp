// Every byte of a small chained journal changed in turn: each change is
// caught by the check that `hvx events --verify` runs, the journal read as
// that command reads it.
#include "DateTime.h"
#include "EventJournal.h"
#include "JournalChainCheck.h"
#include "JournalReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The lowest bit, a letter's case, the top bit.
constexpr unsigned char kToggles[] = {0x01, 0x20, 0x80};

// Truncates, so the file holds exactly `bytes`; a failing ASSERT here ends only this helper, not
// the test.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Runs the verify check over the file with a callback that drops each finding, calls Finish() once
// the file has been read, and returns only how many findings there were.
qint64 Findings(const QString& path)
{
    JournalChainCheck check([](const ChainFinding&) {});
    CheckJournalFile(path, check);
    check.Finish();
    return check.Findings();
}

TEST(JournalToggle, EveryByteOfAChainedJournalChangedIsCaught)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("events.log");
    EventJournal journal(path);
    ASSERT_TRUE(journal.Write(EncodeDateTime(2026, 12, 17, 2, 3, 0), "port-opened", "ttyUSB0"));
    ASSERT_TRUE(journal.Write(EncodeDateTime(2026, 12, 17, 2, 13, 5), "alarm-raised",
                              QString::fromUtf8("deviation: 34.10 \u00b0C, setpoint 37.00 \u00b0C, for 10 min")));
    ASSERT_TRUE(journal.Write(EncodeDateTime(2026, 12, 17, 2, 20, 0), "logging-stopped", ""));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.count('\n'), 3);
    // A journal that already had findings would make every change below look caught.
    ASSERT_EQ(Findings(path), 0);

    QStringList missed;
    for (qint64 at = 0; at < bytes.size(); ++at)
        for (const unsigned char toggle : kToggles) {
            // Copied afresh from the untouched bytes, so each check sees exactly one changed byte.
            QByteArray changed = bytes;
            // XOR flips one bit: 'a' (0x61) ^ 0x20 gives 'A' (0x41).
            changed[at] = char(changed[at] ^ toggle);
            WriteAll(path, changed);
            if (Findings(path) == 0) {
                // With a newline at 40 and at = 43, the search from 42 finds 40, so lineStart is
                // 41 and the reported column is 2.
                const qint64 lineStart = bytes.lastIndexOf('\n', at - 1) + 1;
                missed << QString("byte %1 ^ 0x%2 (line %3, column %4)")
                              .arg(at)
                              .arg(toggle, 2, 16, QChar('0'))
                              .arg(bytes.left(at).count('\n') + 1)
                              .arg(at - lineStart);
            }
        }
    // Lists every missed change at once rather than stopping at the first.
    EXPECT_TRUE(missed.isEmpty()) << missed.size() << " changes not caught: " << missed.join(", ").toStdString();
}

}  // namespace
