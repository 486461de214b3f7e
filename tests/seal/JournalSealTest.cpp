// The journal's chain signed with the seal key. The unkeyed chain alone lets
// whoever may write the journal rewrite it whole, fields and all, or strip
// the fields; a line signed over the field before it cannot be kept through
// such a rewrite, and a journal that has lost every signed line is a finding
// against the lab's key.
#include "EventJournal.h"
#include "JournalChain.h"
#include "JournalReader.h"
#include "JournalSeal.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

QList<QByteArray> Lines(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    lines.removeLast();
    return lines;
}

void WriteLines(const QString& path, const QList<QByteArray>& lines)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray& line : lines)
        f.write(line + '\n');
}

// Every field computed anew from the first line on, as a forger would.
QList<QByteArray> Rechained(const QList<QByteArray>& lines)
{
    QList<QByteArray> out;
    QByteArray previous = JournalChain::kStart;
    for (const QByteArray& line : lines) {
        const QByteArray body = JournalChain::Split(line).body.toByteArray();
        previous = JournalChain::NextField(previous, body);
        out << body + '\t' + previous;
    }
    return out;
}

QList<QByteArray> Stripped(const QList<QByteArray>& lines)
{
    QList<QByteArray> out;
    for (const QByteArray& line : lines)
        out << JournalChain::Split(line).body.toByteArray();
    return out;
}

struct Outcome {
    QStringList findings, notes;
    qint64 signedLines = 0;
};

Outcome Check(const QList<QByteArray>& lines, const std::optional<QByteArray>& key)
{
    Outcome o;
    JournalSealCheck check(
        key, [&](const QString& f) { o.findings << f; }, [&](const QString& n) { o.notes << n; });
    for (const QByteArray& line : lines)
        check.Add(line);
    check.Finish();
    o.signedLines = check.SignedLines();
    return o;
}

TEST(JournalSeal, RewritesAndStrippedFieldsAreFoundAgainstTheLabsKey)
{
    QTemporaryDir dir;
    QString error;
    const auto key = LoadOrCreateSealKey(dir.filePath("seal.key"), error);
    const auto other = LoadOrCreateSealKey(dir.filePath("other.key"), error);
    ASSERT_TRUE(key && other) << error.toStdString();
    const QString path = dir.filePath("events.log");
    EventJournal journal(path);
    const TDateTime t = EncodeDateTime(2026, 12, 17, 2, 0, 0);
    ASSERT_TRUE(journal.Write(t, "alarm-raised", "deviation: 34.10 °C, setpoint 37.00 °C, for 10 min"));
    ASSERT_TRUE(journal.Write(t + 0.01, "alarm-acknowledged", "deviation: acknowledged by mia: door open"));
    ASSERT_TRUE(journal.Write(t + 0.02, "sealed", "run1.hvx: 60 minutes"));
    ASSERT_TRUE(journal.WriteFollowing(t + 0.02, kJournalSealWord,
                                       [&](QByteArrayView previous) { return JournalSealText(previous, *key); }));
    ASSERT_TRUE(journal.Write(t + 0.03, "alarm-cleared", "deviation: cleared"));
    const QList<QByteArray> good = Lines(path);
    ASSERT_EQ(good.size(), 5);

    QList<QByteArray> edited = good;
    edited[1].replace("door open", "all fine");
    QList<QByteArray> signedByOther = good;
    {
        // A line signed with another key over the right field.
        const QByteArray field = JournalChain::Split(good[2]).field.toByteArray();
        const QList<QByteArray> parts = JournalChain::Split(good[3]).body.toByteArray().split('\t');
        signedByOther[3] = parts[0] + '\t' + parts[1] + '\t' + JournalSealText(field, *other).toUtf8();
    }
    QList<QByteArray> badSignature = good;
    {
        QByteArray& line = badSignature[3];
        const qsizetype sig = line.indexOf(" sig ") + 5;
        line[sig] = line[sig] == 'A' ? 'B' : 'A';
    }
    QList<QByteArray> withoutSigned = good;
    withoutSigned.removeAt(3);

    const struct {
        const char* what;
        QList<QByteArray> lines;
        bool withKey;
        QString finding;  // the start of the one finding, or empty
    } cases[] = {
        {"as written", good, true, ""},
        {"as written, no key given", good, false, ""},
        {"a line edited before the signed one, every field made anew", Rechained(edited), true, "line 4: signed the chain"},
        {"the same, no key given", Rechained(edited), false, "line 4: signed the chain"},
        {"every field stripped", Stripped(good), true, "line 4: signed the chain"},
        {"stripped, and the signed line taken out", Stripped(withoutSigned), true, "no line of the journal is signed"},
        {"the signed line taken out and the fields made anew", Rechained(withoutSigned), true,
         "no line of the journal is signed"},
        {"signed with another key", Rechained(signedByOther), true, "line 4: signed by key"},
        {"its signature changed", badSignature, true, "line 4: the signature"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = Check(c.lines, c.withKey ? std::optional(key->publicKey) : std::nullopt);
        if (c.finding.isEmpty()) {
            EXPECT_EQ(o.findings, QStringList{});
            EXPECT_EQ(o.signedLines, 1);
            // The line after the signed one is the unkeyed chain's alone.
            EXPECT_TRUE(o.notes.join('\n').contains("lines 5 to 5 come after the last signed line"))
                << o.notes.join('\n').toStdString();
        } else {
            ASSERT_EQ(o.findings.size(), 1) << o.findings.join('\n').toStdString();
            EXPECT_TRUE(o.findings[0].startsWith(c.finding)) << o.findings[0].toStdString();
        }
    }
    // Without the lab's key a journal that lost its signed lines cannot be
    // told from one that never had any: that is said, not found.
    const Outcome unsignedWithoutKey = Check(Stripped(withoutSigned), std::nullopt);
    EXPECT_EQ(unsignedWithoutKey.findings, QStringList{});
    EXPECT_TRUE(unsignedWithoutKey.notes.join('\n').contains("can rewrite it whole"));
}

}  // namespace
