// Every byte of a small sealed log and of its seal changed in turn: each
// change is caught by the check an auditor runs (hvx verify --seal --key),
// unless it lies where README.md says the seal does not reach: a part of a
// record that is not sealed, a byte the log's sidecar reads back as it was
// to be, the signature of a checkpoint before the last.
#include "LocalTimeMapper.h"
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

// Minutes logged into a record lie in its newest slots; `logged` of them.
struct SealedRecord {
    int logged = 0;
};

qint64 WholeSeconds(qint64 ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

// What README.md says the seal covers of a record: of each logged minute,
// its time to the second and its two texts (the length byte and that many
// characters). Not the characters kept behind a text's length, not the slots
// no minute was logged into, not the extremes and the block's start and end.
bool Sealed(const char* original, const char* changed, qint64 at, const SealedRecord& r)
{
    const int firstLogged = kBlockSlots - r.logged;
    for (const qint64 texts : {LogRecordLayout::Temperatures, LogRecordLayout::Setpoints}) {
        if (at < texts || at >= texts + kBlockSlots * LogRecordLayout::TextSlotSize)
            continue;
        const int slot = int((at - texts) / LogRecordLayout::TextSlotSize);
        const int inSlot = int((at - texts) % LogRecordLayout::TextSlotSize);
        const int length = std::min<int>(static_cast<unsigned char>(original[at - inSlot]), kTextSlotChars);
        return slot >= firstLogged && inSlot <= length;
    }
    if (at >= LogRecordLayout::SampleTimes && at < LogRecordLayout::SampleTime(kBlockSlots)) {
        const int slot = int((at - LogRecordLayout::SampleTimes) / 8);
        if (slot < firstLogged)
            return false;
        const qint64 timeAt = LogRecordLayout::SampleTime(slot);
        const TDateTime before = ReadLittleEndianDouble(original + timeAt);
        const TDateTime after = ReadLittleEndianDouble(changed + timeAt);
        return !IsPlausibleLogTime(after) ||
               WholeSeconds(LocalMsFromLogTime(after)) != WholeSeconds(LocalMsFromLogTime(before));
    }
    return false;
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
        if (!Sealed(log.constData(), changed.constData(), at, {kLogged}))
            continue;
        if (std::memcmp(sidecar.Record(0, changed.constData()), log.constData(), kLogRecordSize) == 0) {
            ++completed;
            continue;
        }
        ++sealed;
        WriteAll(path, changed);
        if (Findings() == 0)
            missed << QString("byte %1 ^ 0x%2").arg(at).arg(toggle, 2, 16, QChar('0'));
    }
    // Seventy minutes of two texts and a time: the table is not empty by
    // mistake, and the sidecar completes only bytes of the last write.
    EXPECT_GT(sealed, kLogged * 8);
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
