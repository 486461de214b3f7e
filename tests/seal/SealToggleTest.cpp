// Every byte of a small sealed log and of its seal changed in turn: each
// change is caught by the check an auditor runs (hvx verify --seal --key),
// unless it lies where README.md says the seal does not reach: a byte the
// log's sidecar reads back as it was to be, the signature of a checkpoint
// before the last. A record logging stopped in is closed, and sealed whole.
#include "LogSession.h"
#include "MinuteSampler.h"
#include "Reading.h"
#include "RecordSidecar.h"
#include "SealLine.h"
#include "SealVerifier.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

constexpr qint64 kMinuteMs = 60'000;
// Each byte is changed once, in turn by each of these: the lowest bit, a
// letter's case, the top bit. (A check reads the log whole: three changes of
// every byte would make the table slow.)
constexpr unsigned char kToggles[] = {0x01, 0x20, 0x80};
unsigned char ToggleAt(qint64 at) { return kToggles[at % 3]; }

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct SealToggle : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Europe/Berlin") << "run with TZ=Europe/Berlin";
        QString error;
        key = *LoadOrCreateSealKey(dir.filePath("seal.key"), error);
        // Seventy minutes in one record, as a logging session writes them:
        // checkpoints at the hour and at the stop.
        MinuteSampler window;
        window.LastMinute = 60;
        Extremes extremes;
        LogSession session;
        session.SetSealKey(&key);
        session.SealFailed = [](const QString& why) { ADD_FAILURE() << why.toStdString(); };
        qint64 utcMs = QDateTime(QDate(2026, 12, 16), QTime(9, 0, 30, 250), QTimeZone::utc()).toMSecsSinceEpoch();
        const auto local = [&] {
            return FromQDateTime(QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone("Europe/Berlin")));
        };
        session.Create(path, local());
        for (int m = 1; m <= kLogged; ++m) {
            utcMs += kMinuteMs;
            // Texts shorter than their slots, so that bytes lie behind them.
            ASSERT_TRUE(window.Tick(local(), QString::number(36 + m / 100.0, 'f', 2), m % 2 ? "37" : "37.0"));
            session.LogMinute(window, extremes, local(), {});
        }
        session.Stop();
        log = ReadAll(path);
        seal = ReadAll(SealPathOf(path));
        ASSERT_EQ(log.size(), kLogRecordSize);
        ASSERT_EQ(seal.count('\n'), 2);
        ASSERT_EQ(Findings(), 0);
    }

    qint64 Findings()
    {
        SealVerifier verifier([](const QString&) {}, [](const QString&) {});
        return verifier.Verify(path, key.publicKey).findings;
    }

    static constexpr int kLogged = 70;
    QTemporaryDir dir;
    QString path = dir.filePath("run1.hvx");
    SealKeyPair key;
    QByteArray log, seal;
};

TEST_F(SealToggle, EverySealedByteOfTheLogChangedIsCaught)
{
    // The sidecar of the last minute's write stays beside the log: a byte
    // put back as it was before that write reads as a write cut short, and
    // every reader takes the record as it was to be, the sealed one.
    const SidecarView sidecar(path);
    QStringList missed;
    int sealed = 0, completed = 0;
    for (qint64 at = 0; at < log.size(); ++at) {
        const unsigned char toggle = ToggleAt(at);
        QByteArray changed = log;
        changed[at] = char(changed[at] ^ toggle);
        if (std::memcmp(sidecar.Record(0, changed.constData()), log.constData(), kLogRecordSize) == 0) {
            ++completed;
            continue;
        }
        ++sealed;
        WriteAll(path, changed);
        if (Findings() == 0)
            missed << QString("byte %1 ^ 0x%2").arg(at).arg(toggle, 2, 16, QChar('0'));
    }
    // Every byte of the record but those of the last write's: the sidecar
    // completes only those.
    EXPECT_GT(sealed, kLogRecordSize - kLogged);
    EXPECT_LT(completed, kLogged);
    EXPECT_TRUE(missed.isEmpty()) << missed.size() << " changes not caught: " << missed.join(", ").toStdString();
}

// The field of a seal line that holds byte `column`: "n", "last", ... "sig",
// or "end of line".
QString FieldAt(const QByteArray& line, qsizetype column)
{
    if (column >= line.size())
        return "end of line";
    const qsizetype start = line.lastIndexOf(' ', column) + 1;
    return QString::fromLatin1(line.mid(start, line.indexOf('=', start) - start));
}

TEST_F(SealToggle, EveryByteOfTheSealChangedIsCaught)
{
    const QList<QByteArray> lines = seal.split('\n');
    std::map<QString, int> missed;  // "line L, field F" -> changes not caught
    int unchecked = 0;
    for (qint64 at = 0; at < seal.size(); ++at) {
        const unsigned char toggle = ToggleAt(at);
        QByteArray changed = seal;
        changed[at] = char(changed[at] ^ toggle);
        WriteAll(SealPathOf(path), changed);
        if (Findings() > 0)
            continue;
        const qsizetype line = seal.left(at).count('\n');
        const QString field = FieldAt(lines[line], at - (seal.lastIndexOf('\n', at - 1) + 1));
        // A checkpoint's signature is checked where it proves something:
        // the chain's last one covers every minute before it.
        if (field == "sig" && line + 1 < seal.count('\n')) {
            ++unchecked;
            continue;
        }
        ++missed[QString("line %1, field %2").arg(line + 1).arg(field)];
    }
    QString text;
    for (const auto& [where, count] : missed)
        text += QString("%1: %2 changes not caught\n").arg(where).arg(count);
    EXPECT_TRUE(missed.empty()) << text.toStdString() << unchecked << " changes in earlier signatures";
}

}  // namespace
