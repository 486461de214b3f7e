// Logs written by real logging sessions, sealed as they are logged, then
// checked whole and tampered with.
#include "LogFile.h"
#include "LogSession.h"
#include "MinuteSampler.h"
#include "Reading.h"
#include "SealLine.h"
#include "RecordSidecar.h"
#include "SealVerifier.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr qint64 kMinuteMs = 60'000;

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A program's run: its sampler and its session on one log, a minute at a
// time, on Berlin's clock from an instant in UTC.
struct ProgramRun {
    MinuteSampler window;
    Extremes extremes;
    LogSession session;
    ProgramRun(const SealKeyPair& key)
    {
        session.SetSealKey(&key);
        session.SetSealIncubator("incubator-3");
        window.LastMinute = 60;  // no minute of an hour: the first tick samples
    }
};

struct Verdict {
    std::vector<QString> findings, notes;
    SealSummary summary;
    bool Says(const QString& part) const
    {
        for (const QString& f : findings)
            if (f.contains(part))
                return true;
        return false;
    }
    std::string Text() const
    {
        std::string text;
        for (const QString& f : findings)
            text += f.toStdString() + "\n";
        return text;
    }
};

struct SealedLog : ::testing::Test {
    void SetUp() override
    {
        // The writer takes the system's zone; ctest runs this program in Berlin's.
        ASSERT_EQ(QTimeZone::systemTimeZoneId(), "Europe/Berlin") << "run with TZ=Europe/Berlin";
    }

    QTemporaryDir dir;
    QString path = dir.filePath("run1.hvx");
    QString sealPath = SealPathOf(path);
    SealKeyPair key = MakeKey("seal.key");
    // Samples are taken a little after the second; checkpoints name it.
    qint64 utcMs = QDateTime(QDate(2026, 12, 16), QTime(9, 0, 30, 250), QTimeZone::utc()).toMSecsSinceEpoch();
    qint64 logged = 0;
    std::vector<QString> sealedLines;  // the witness lines a front end would journal

    SealKeyPair MakeKey(const QString& name)
    {
        QString error;
        return *LoadOrCreateSealKey(dir.filePath(name), error);
    }

    TDateTime Local() const
    {
        return FromQDateTime(QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone("Europe/Berlin")));
    }

    void Start(ProgramRun& run, bool create)
    {
        run.session.Sealed = [this](const SealCheckpoint& c) { sealedLines.push_back(QString::number(c.minutes)); };
        run.session.SealFailed = [](const QString& why) { ADD_FAILURE() << why.toStdString(); };
        if (create)
            run.session.Create(path, Local());
        else
            run.session.Continue(path, Local());
    }

    // `minutes` logged minutes; `temperature` gives each one's text.
    void Log(ProgramRun& run, int minutes, const std::function<QString(qint64)>& temperature = {})
    {
        for (int m = 0; m < minutes; ++m) {
            utcMs += kMinuteMs;
            ++logged;
            const QString text = temperature ? temperature(logged) : QString::number(36 + (logged % 97) / 100.0, 'f', 2);
            ASSERT_TRUE(run.window.Tick(Local(), text, "37.00"));
            run.session.LogMinute(run.window, run.extremes, Local(), {});
        }
    }

    Verdict Check(const std::optional<QByteArray>& publicKey)
    {
        Verdict v;
        SealVerifier verifier([&](const QString& f) { v.findings.push_back(f); },
                              [&](const QString& n) { v.notes.push_back(n); });
        v.summary = verifier.Verify(path, publicKey);
        return v;
    }

    // Three and a half hours in one run: two records, four checkpoints.
    void LogThreeHours()
    {
        ProgramRun run(key);
        Start(run, true);
        Log(run, 210);
        run.session.Stop();
    }
};

TEST_F(SealedLog, EveryLoggedMinuteIsSealedOnceAndChecksClean)
{
    LogThreeHours();
    // Each hour of minutes, the rotation, the stop.
    EXPECT_EQ(sealedLines, (std::vector<QString>{"60", "119", "179", "210"}));
    const Verdict v = Check(key.publicKey);
    EXPECT_TRUE(v.findings.empty()) << v.Text();
    EXPECT_EQ(v.summary.sealedMinutes, 210);
    EXPECT_EQ(v.summary.checkpoints, 4);
    EXPECT_EQ(v.summary.Text(), QString("sealed: 210 minutes in 4 checkpoints, key %1, incubator incubator-3, log %2, "
                                        "verified")
                                    .arg(PublicKeyId(key.publicKey), v.summary.logId.left(8)));
    EXPECT_EQ(v.summary.logId.size(), 32);
    // Without the lab's key the check says what it proves.
    const Verdict own = Check(std::nullopt);
    EXPECT_TRUE(own.findings.empty()) << own.Text();
    ASSERT_EQ(own.notes.size(), 1u);
    EXPECT_TRUE(own.notes[0].contains("not who sealed them"));
}

TEST_F(SealedLog, EveryTamperingIsNamed)
{
    LogThreeHours();
    const QByteArray log = ReadAll(path), seal = ReadAll(sealPath);
    const QList<QByteArray> lines = seal.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4);
    const SealKeyPair other = MakeKey("other.key");
    const auto slotAt = [](int record, qint64 field) { return record * kLogRecordSize + field; };

    struct Case {
        const char* what;
        std::function<void(QByteArray& log, QList<QByteArray>& seal)> tamper;
        const char* named;
    } cases[] = {
        // Minute 10 lies in record 0, whose 119 logged minutes fill slots 1 to 119.
        {"a temperature text changed in the first hour",
         [&](QByteArray& l, QList<QByteArray>&) { l[slotAt(0, LogRecordLayout::TemperatureSlot(10)) + 4] = '9'; },
         "the minutes from 2026-12-16T10:01:30+01:00 to 2026-12-16T11:00:30+01:00 differ from what was sealed (seal line 1)"},
        {"a minute's time changed",
         [&](QByteArray& l, QList<QByteArray>&) {
             const qint64 at = slotAt(1, LogRecordLayout::SampleTime(100));
             WriteLittleEndianDouble(ReadLittleEndianDouble(l.constData() + at) + 1.0 / 1440, l.data() + at);
         },
         "differ from what was sealed (seal line 4)"},
        {"a record removed", [&](QByteArray& l, QList<QByteArray>&) { l.remove(0, kLogRecordSize); },
         "records were removed or the log was cut short"},
        {"the log truncated", [&](QByteArray& l, QList<QByteArray>&) { l.truncate(kLogRecordSize); },
         "the log ends at record 0, but the seal covers records up to 1"},
        {"the seal's last line removed", [&](QByteArray&, QList<QByteArray>& s) { s.removeLast(); },
         "minutes after 2026-12-16T12:59:30+01:00 are not sealed"},
        {"the seal re-signed with another key",
         [&](QByteArray&, QList<QByteArray>& s) {
             for (QByteArray& line : s)
                 line = SignedSealLine(ParseSealLine(QString::fromUtf8(line)).checkpoint, other).toUtf8();
         },
         "is signed by key"},
        {"a checkpoint moved", [&](QByteArray&, QList<QByteArray>& s) { s.swapItemsAt(1, 2); },
         "seal line 3 is out of order"},
        {"a seal line edited", [&](QByteArray&, QList<QByteArray>& s) { s[0].replace("n=60", "n=61"); },
         "seal line 1: its signature does not match"},
        {"the seal removed", [&](QByteArray&, QList<QByteArray>& s) { s.clear(); }, "holds no checkpoint"},
        // A sealed record is sealed whole: a minute made up in a slot no
        // minute was logged into, and its extremes.
        {"a minute made up in an empty slot",
         [&](QByteArray& l, QList<QByteArray>&) {
             const QByteArray text("\x05" "36.80", 6);
             l.replace(slotAt(0, LogRecordLayout::TemperatureSlot(0)), 6, text);
             l.replace(slotAt(0, LogRecordLayout::SetpointSlot(0)), 6, QByteArray("\x05" "37.00", 6));
             WriteLittleEndianDouble(ReadLittleEndianDouble(l.constData() + slotAt(0, LogRecordLayout::SampleTime(1))) -
                                         1.0 / 1440,
                                     l.data() + slotAt(0, LogRecordLayout::SampleTime(0)));
         },
         "record 0: its minutes from 2026-12-16T11:01:30+01:00 to 2026-12-16T11:59:30+01:00, or its other slots, "
         "extremes or period, differ from what was sealed (seal line 2)"},
        {"a record's highest temperature changed",
         [&](QByteArray& l, QList<QByteArray>&) {
             WriteLittleEndianDouble(39.5, l.data() + slotAt(1, LogRecordLayout::MaxTemp));
         },
         "record 1: its minutes from"},
    };
    for (const Case& c : cases) {
        QByteArray l = log;
        QList<QByteArray> s = lines;
        c.tamper(l, s);
        WriteAll(path, l);
        WriteAll(sealPath, s.isEmpty() ? QByteArray() : s.join('\n') + '\n');
        const Verdict v = Check(key.publicKey);
        EXPECT_TRUE(v.Says(c.named)) << c.what << ":\n" << v.Text();
        EXPECT_GT(v.summary.findings, 0) << c.what;
        EXPECT_NE(v.summary.Text().right(8), "verified") << c.what;
    }
    QFile::remove(sealPath);
    WriteAll(path, log);
    EXPECT_TRUE(Check(key.publicKey).Says("no seal can be read"));
}

// Runs whose minutes lie in the log in every way a log holds them; each
// minute is sealed once, in logged order, and the log checks clean.
TEST_F(SealedLog, ChainsAcrossEveryShapeOfLogCheckClean)
{
    const auto hourAt = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, 30, 250), QTimeZone::utc()).toMSecsSinceEpoch();
    };
    struct Case {
        const char* what;
        qint64 startUtc;
        std::function<void(SealedLog&)> run;
    } cases[] = {
        {"a restart that appends, with a fresh program", hourAt(2026, 12, 16, 9, 0),
         [](SealedLog& t) {
             {
                 ProgramRun first(t.key);
                 t.Start(first, true);
                 t.Log(first, 70);
                 first.session.Stop();
             }
             ProgramRun second(t.key);
             t.Start(second, false);
             t.Log(second, 75);
             second.session.Stop();
         }},
        {"logging stopped and started again in one program: the new record repeats minutes",
         hourAt(2026, 12, 16, 9, 0),
         [](SealedLog& t) {
             ProgramRun run(t.key);
             t.Start(run, true);
             t.Log(run, 50);
             run.session.Stop();
             t.Start(run, false);
             t.Log(run, 100);
             run.session.Stop();
         }},
        {"autumn: the repeated hour, both passes", hourAt(2026, 10, 24, 23, 10),
         [](SealedLog& t) {
             ProgramRun run(t.key);
             t.Start(run, true);
             t.Log(run, 240);
             run.session.Stop();
         }},
        {"spring: the skipped hour", hourAt(2027, 3, 28, 0, 10),
         [](SealedLog& t) {
             ProgramRun run(t.key);
             t.Start(run, true);
             t.Log(run, 130);
             run.session.Stop();
         }},
        {"failed samples", hourAt(2026, 12, 16, 9, 0),
         [](SealedLog& t) {
             ProgramRun run(t.key);
             t.Start(run, true);
             t.Log(run, 90, [](qint64 m) { return m % 7 == 0 ? QString("Err") : QString("36.50"); });
             run.session.Stop();
         }},
        {"the clock set back half an hour: both passes", hourAt(2026, 12, 16, 9, 0),
         [](SealedLog& t) {
             ProgramRun run(t.key);
             t.Start(run, true);
             t.Log(run, 45);
             t.utcMs -= 30 * kMinuteMs;
             t.Log(run, 90);
             run.session.Stop();
         }},
    };
    for (const Case& c : cases) {
        QFile::remove(path);
        QFile::remove(sealPath);
        logged = 0;
        sealedLines.clear();
        utcMs = c.startUtc;
        c.run(*this);
        const Verdict v = Check(key.publicKey);
        EXPECT_TRUE(v.findings.empty()) << c.what << ":\n" << v.Text();
        EXPECT_EQ(v.summary.sealedMinutes, logged) << c.what;
    }
}

TEST_F(SealedLog, ACrashLeavesItsLastMinutesUnsealedAndTheNextRunGoesOn)
{
    {
        ProgramRun crashed(key);
        Start(crashed, true);
        Log(crashed, 75);
        // No Stop: the program died with 15 minutes past its last checkpoint.
    }
    ProgramRun next(key);
    Start(next, false);
    Log(next, 61);
    next.session.Stop();
    const Verdict v = Check(key.publicKey);
    ASSERT_EQ(v.findings.size(), 1u) << v.Text();
    EXPECT_TRUE(v.Says("record 0: 15 minutes after 2026-12-16T11:00:30+01:00 are not sealed")) << v.Text();
    EXPECT_EQ(v.summary.sealedMinutes, 60 + 61);
}

TEST_F(SealedLog, ALogWithoutAKeyHasNoSealAndAnOldLogGetsOneFromItsNextRecord)
{
    {
        ProgramRun unsealed(key);
        unsealed.session.SetSealKey(nullptr);
        Start(unsealed, true);
        Log(unsealed, 30);
        unsealed.session.Stop();
    }
    EXPECT_FALSE(QFile::exists(sealPath));
    ProgramRun sealed(key);
    Start(sealed, false);
    Log(sealed, 30);
    sealed.session.Stop();
    const Verdict v = Check(key.publicKey);
    EXPECT_TRUE(v.findings.empty()) << v.Text();
    ASSERT_EQ(v.notes.size(), 1u);
    EXPECT_EQ(v.notes[0], "records 0 to 0 were logged before the seal began");
    EXPECT_EQ(v.summary.sealedMinutes, 30);
}

}  // namespace

namespace {

// A log and seal of one incubator shown as another's, and a log cut short at
// its end together with its seal: the seal names its incubator and log, and
// the journal's witness of the last checkpoint holds what was cut.
TEST_F(SealedLog, ASealBelongsToOneLogOfOneIncubator)
{
    std::vector<SealCheckpoint> witnessed;
    {
        ProgramRun run(key);
        Start(run, true);
        run.session.Sealed = [&](const SealCheckpoint& c) { witnessed.push_back(c); };
        Log(run, 210);
        run.session.Stop();
    }
    ASSERT_EQ(witnessed.size(), 4u);
    const auto verify = [&](const SealExpectations& expect) {
        Verdict v;
        SealVerifier verifier([&](const QString& f) { v.findings.push_back(f); },
                              [&](const QString& n) { v.notes.push_back(n); });
        v.summary = verifier.Verify(path, key.publicKey, expect);
        return v;
    };
    SealExpectations asItIs;
    asItIs.incubator = "incubator-3";
    const SealWitness last{witnessed.back().minutes, witnessed.back().hash, witnessed.back().logId};
    asItIs.witnesses = std::map<QString, SealWitness>{{last.logId, last}};
    EXPECT_TRUE(verify(asItIs).findings.empty()) << verify(asItIs).Text();

    SealExpectations another = asItIs;
    another.incubator = "incubator-4";
    EXPECT_TRUE(verify(another).Says("the seal is of incubator \"incubator-3\", not of \"incubator-4\""))
        << verify(another).Text();

    // The last record and the seal's last line taken away together.
    const QByteArray log = ReadAll(path);
    QList<QByteArray> lines = ReadAll(sealPath).trimmed().split('\n');
    lines.removeLast();
    WriteAll(path, log.left(kLogRecordSize * 1));
    WriteAll(sealPath, lines.join('\n') + '\n');
    const Verdict cut = verify(asItIs);
    EXPECT_TRUE(cut.Says("the journal witnessed a checkpoint of 210 minutes")) << cut.Text();
}

// A sidecar is a file beside the log: one that would rewrite a sealed
// minute is not followed by the next session (a power cut's, which only
// completes the minute being written, is).
TEST_F(SealedLog, ASidecarThatWouldChangeASealedMinuteIsRefused)
{
    QByteArray before, after;
    {
        ProgramRun crashed(key);
        Start(crashed, true);
        Log(crashed, 70);  // sealed to minute 60
        before = ReadAll(path).left(kLogRecordSize);
        Log(crashed, 1);
        after = ReadAll(path).left(kLogRecordSize);
        // No Stop: the program dies.
    }
    const auto restartWith = [&](const QByteArray& recordOnDisk, const QByteArray& sidecarAfter) {
        QByteArray l = ReadAll(path);
        l.replace(0, kLogRecordSize, recordOnDisk);
        WriteAll(path, l);
        WriteSidecar(path, RecordRewrite{0, recordOnDisk, sidecarAfter});
        ProgramRun next(key);
        Start(next, false);
        const QStringList repairs = next.session.Repairs();
        next.session.Stop();
        return repairs;
    };
    // The minute being written when the power went: completed.
    const QStringList completed = restartWith(before, after);
    ASSERT_EQ(completed.size(), 1);
    EXPECT_FALSE(completed[0].contains("not followed")) << completed[0].toStdString();
    EXPECT_EQ(ReadAll(path).left(kLogRecordSize), after);

    // A sealed minute made up by hand: refused, and the record left.
    QByteArray forged = after;
    forged[LogRecordLayout::TemperatureSlot(80) + 2] = '9';
    const QStringList refused = restartWith(after, forged);
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains("was not followed: it would change what seal line")) << refused[0].toStdString();
    EXPECT_EQ(ReadAll(path).left(kLogRecordSize), after);
}

}  // namespace
