// The built recorder seals what it logs, says each checkpoint on standard
// error and in the journal, and hvx checks the log, its report and its seal
// from outside.
#include "RecorderProcess.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(SealProcess, ARecordersLogIsSealedWitnessedAndChecked)
{
    if (!HaveFaketime())
        GTEST_SKIP() << "faketime is not installed (Debian package faketime)";
    QTemporaryDir dir;
    const QString log = dir.filePath("incubator-3.hvx"), key = dir.filePath("keys/seal.key");
    const QString journal = dir.filePath("events.log");
    {
        // On a port that is never there: every minute is a failed sample,
        // logged and sealed all the same.
        Child recorder(HARVIX_RECORDER_PATH,
                       {"--port", dir.filePath("no-such-port"), "--log", log, "--events", journal, "--seal-key", key},
                       kFastClock);
        // Past a rotation (120 minutes) and two hours of checkpoints.
        ASSERT_TRUE(WaitUntil([&] { return JournalTexts(journal, "sealed").size() >= 3; }, 60000))
            << recorder.Errors().toStdString();
        recorder.Signal(SIGTERM);
        ASSERT_TRUE(recorder.WaitForExit());
        // The witness outside the log: one line on standard error a checkpoint.
        EXPECT_EQ(recorder.Errors().count("Sealed " + log + ": "), JournalTexts(journal, "sealed").size())
            << recorder.Errors().toStdString();
    }
    const QList<QByteArray> seal = Bytes(log + ".seal").trimmed().split('\n');
    const QStringList sealed = JournalTexts(journal, "sealed");
    ASSERT_EQ(seal.size(), sealed.size());
    const QString lastHash = QString::fromLatin1(seal.last()).section(" hash=", 1).section(' ', 0, 0);
    // The witness names the log's id and the incubator with the hash.
    EXPECT_TRUE(sealed.last().contains(", hash " + lastHash + ", log ")) << sealed.last().toStdString();
    EXPECT_TRUE(sealed.last().endsWith(", incubator incubator-3")) << sealed.last().toStdString();

    const Finished publicKey = RunToEnd(HVX_PATH, {"seal-key", key});
    ASSERT_EQ(publicKey.status, 0) << publicKey.err.toStdString();
    const QString lab = QString::fromLatin1(publicKey.out.trimmed());
    ASSERT_EQ(lab.size(), 44);

    const Finished clean = RunToEnd(HVX_PATH, {"verify", log, "--seal", "--key", lab});
    EXPECT_EQ(clean.status, 0) << clean.out.toStdString() << clean.err.toStdString();
    EXPECT_TRUE(clean.err.contains(", verified")) << clean.err.toStdString();

    // The report says what the seal proves and ties itself to a digest.
    const QString tomorrow = QDate::currentDate().addDays(2).toString(Qt::ISODate);
    const QString pdf = dir.filePath("report.pdf");
    const Finished report = RunToEnd(HVX_PATH, {"report", log, "--from", QDate::currentDate().addDays(-1).toString(Qt::ISODate),
                                                "--to", tomorrow, "--out", pdf, "--key", lab});
    ASSERT_EQ(report.status, 0) << report.err.toStdString();
    EXPECT_TRUE(report.out.contains(", verified")) << report.out.toStdString();
    const QByteArray digest = QCryptographicHash::hash(Bytes(pdf), QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(Bytes(pdf + ".sha256"), digest + "  report.pdf\n");

    // One stored text changed in the first record's second hour: that hour
    // is named (the first hour's checkpoint still holds).
    QByteArray tampered = Bytes(log);
    ASSERT_GE(tampered.size(), 2 * 3648);
    tampered[11 * 100 + 2] = tampered[11 * 100 + 2] == '1' ? '2' : '1';  // the minute in slot 100
    Write(log, tampered);
    const Finished changed = RunToEnd(HVX_PATH, {"verify", log, "--seal", "--key", lab});
    EXPECT_EQ(changed.status, 1);
    EXPECT_TRUE(changed.out.contains("record 0: its minutes from ")) << changed.out.toStdString();
    EXPECT_TRUE(changed.out.contains("differ from what was sealed")) << changed.out.toStdString();
}

}  // namespace
