// Crash images of a scripted logging session, built at the file seam: every
// write of the session cut at every sector boundary, each 512-byte sector of
// it written or not (every combination for a record, which spans 8 sectors),
// and for each image a session restart, the integrity check (hvx verify) and
// the CSV (hvx csv). With the sidecar, at most the minute being written is
// lost, no minute carries another minute's reading, and the log checks clean
// after the restart. Without it (logs from before the sidecar, or a sidecar
// lost), a tear among the times is named by the check and its stretch is
// left out of the CSV.
#include "CrashDisk.h"
#include "LogSession.h"
#include "LogVerifier.h"
#include "MinuteCsv.h"
#include "MinuteSampler.h"
#include "Reading.h"
#include "RecordSidecar.h"
#include "RecordTear.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

const QString kLog = "incubator.hvx";
const QString kSidecar = kLog + ".sidecar";

// A folder in memory where there is one: the table syncs thousands of times.
QString ScratchRoot()
{
    return (QDir("/dev/shm").exists() ? QString("/dev/shm") : QDir::tempPath()) + "/harvix-crash-XXXXXX";
}

// A minute as the CSV's times begin: "yyyy-MM-ddTHH:mm".
std::string MinuteKey(TDateTime t) { return ToQDateTime(t).toString("yyyy-MM-ddTHH:mm").toStdString(); }

// Every minute's reading, distinct from its neighbours', so that a reading
// under another minute's time shows.
QString TemperatureText(int minute) { return QString::number(30 + (minute % 500) / 100.0, 'f', 2); }
QString SetpointText(int minute) { return QString::number(37 + (minute % 50) / 100.0, 'f', 2); }

struct Reading {
    std::string temperature, setpoint;
    bool operator==(const Reading&) const = default;
};
// By minute.
using Readings = std::map<std::string, Reading>;

// Whether `reading` is what was read in the minute `key`.
bool ReadIn(const Readings& truth, const std::string& key, const Reading& reading)
{
    const auto found = truth.find(key);
    return found != truth.end() && found->second == reading;
}

struct Row {
    std::string temperature, setpoint;
    qint64 record = 0;
};
using Rows = std::map<std::string, Row>;

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Rows Csv(const QString& path)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteMinuteCsv(path, TimeRange{}, QTimeZone::utc(), CsvTimes::Local, out);
    Rows rows;
    const QList<QByteArray> lines = out.data().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].trimmed().split(',');
        // time, temperature, setpoint, block (and the clock's pass behind)
        if (f.size() >= 4)
            rows[f[0].left(16).toStdString()] = {f[1].toStdString(), f[2].toStdString(), f[3].toLongLong()};
    }
    return rows;
}

QStringList Verify(const QString& path)
{
    QStringList findings;
    LogVerifier(QTimeZone::utc(), [&](const QString& f) { findings << f; }).Verify(path);
    return findings;
}

// The scripted session, run once for real with its file operations noted.
struct Script {
    QTemporaryDir dir{ScratchRoot()};
    QString log = dir.filePath(kLog);
    Readings truth;
    DiskFiles initial;
    std::vector<FileOp> ops;
    int steps = 0;
    TDateTime now = EncodeDateTime(2026, 3, 10, 8, 0, 30);
    int minute = 0;

    // One minute's reading into `window` (and the truth).
    void Tick(MinuteSampler& window, Extremes& extremes)
    {
        now += 1.0 / 1440;
        ++minute;
        window.Tick(now, TemperatureText(minute), SetpointText(minute));
        extremes.Update(TemperatureText(minute).toDouble(), now);
        truth[MinuteKey(now)] = {TemperatureText(minute).toStdString(), SetpointText(minute).toStdString()};
    }

    Script()
    {
        // An earlier run of the program: five minutes logged, then stopped.
        {
            LogSession earlier;
            MinuteSampler window;
            Extremes extremes;
            extremes.Reset();
            window.LastMinute = static_cast<quint16>(DecodeDateTime(now).minute);
            earlier.Create(log, now);
            for (int m = 0; m < 5; ++m) {
                Tick(window, extremes);
                earlier.LogMinute(window, extremes, now, {});
            }
            earlier.Stop();
        }
        initial[kLog] = ReadFile(log);
        initial[kSidecar] = ReadFile(SidecarPath(log));

        // This run: the sampler has been running for a while before logging
        // starts (the window is full but for three slots), and the block is
        // three minutes from its rotation.
        now += 10.0 / 1440;
        LogSession session;
        MinuteSampler window;
        Extremes extremes;
        extremes.Reset();
        window.LastMinute = static_cast<quint16>(DecodeDateTime(now).minute);
        for (int m = 0; m < 117; ++m)
            Tick(window, extremes);
        OpRecorder recorder;
        session.Continue(log, now);
        session.BlockSampleCount = 117;
        for (int m = 1; m <= 4; ++m) {
            recorder.step = m;
            Tick(window, extremes);
            session.LogMinute(window, extremes, now, {});
        }
        steps = 5;
        ops = recorder.ops;
    }
};

// An image on disk as the next start finds it.
struct Scratch {
    QTemporaryDir dir{ScratchRoot()};
    QString log = dir.filePath(kLog);

    void Put(const DiskFiles& files, bool withSidecar)
    {
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        for (const auto& [name, bytes] : files)
            if (name == kLog || (withSidecar && !bytes.isEmpty()))
                WriteFile(dir.filePath(name), bytes);
    }
};

TEST(CrashImages, EveryCutOfEveryWriteLosesAtMostTheMinuteBeingWritten)
{
    const Script script;
    ASSERT_FALSE(script.ops.empty());
    const CrashDisk disk(script.initial, script.ops);

    // The minutes the log holds when each step is done, crash-free.
    std::vector<Rows> done(static_cast<size_t>(script.steps) + 1);
    Scratch scratch;
    scratch.Put(script.initial, true);
    done[0] = Csv(scratch.log);
    for (int step = 0; step < script.steps; ++step) {
        size_t last = 0;
        for (size_t i = 0; i < script.ops.size(); ++i)
            if (script.ops[i].step <= step)
                last = i;
        scratch.Put(disk.After(last), true);
        done[static_cast<size_t>(step) + 1] = Csv(scratch.log);
    }
    // The rotation's minute went into a record of its own.
    ASSERT_FALSE(done.back().empty());
    ASSERT_EQ(done.back().rbegin()->second.record, 2);

    const TDateTime restart = script.now + 1;
    long images = 0, mislabelledWithout = 0, imagesWithout = 0, tornFound = 0;
    // With the sidecar, the most minutes missing after a restart of those a
    // write of one new minute would have left in the log.
    size_t mostLost = 0;
    std::map<bool, std::vector<std::string>> failures;  // by with or without the sidecar
    bool withSidecar = true;
    const auto fail = [&](const CrashImage& image, const QString& what) {
        if (failures[withSidecar].size() < 10)
            failures[withSidecar].push_back(QString("step %1, operation %2 (%3), sectors written %4: %5")
                                   .arg(image.step)
                                   .arg(image.crashAt)
                                   .arg(script.ops[image.crashAt].file)
                                   .arg([&] {
                                       QString s;
                                       for (const bool w : image.written)
                                           s += w ? '1' : '0';
                                       return s;
                                   }())
                                   .arg(what)
                                   .toStdString());
    };

    images = disk.ForEachImage(CrashCombinations{}, [&](const CrashImage& image) {
        const Rows& before = done[static_cast<size_t>(image.step)];
        const Rows& after = done[static_cast<size_t>(image.step) + 1];
        for (const bool sidecar : {true, false}) {
            withSidecar = sidecar;
            scratch.Put(image.files, withSidecar);
            // Torn records as the image holds them, before any repair.
            std::map<qint64, PossibleTear> tears;
            const QByteArray bytes = ReadFile(scratch.log);
            for (qint64 r = 0; r < bytes.size() / kLogRecordSize; ++r)
                if (const auto tear = FindPossibleTear(r, bytes.constData() + r * kLogRecordSize))
                    tears[r] = *tear;

            if (withSidecar)
                for (const auto& [key, row] : Csv(scratch.log))
                    if (!row.temperature.empty() && !ReadIn(script.truth, key, {row.temperature, row.setpoint}))
                        fail(image, "read before the restart, " + QString::fromStdString(key) +
                                        " carries another minute's reading");

            try {
                LogSession next;
                next.Continue(scratch.log, restart);
                next.Stop();
            } catch (const std::exception& e) {
                fail(image, QString("the restart failed: ") + e.what());
                continue;
            }
            const QStringList findings = Verify(scratch.log);
            const Rows rows = Csv(scratch.log);
            bool mislabelled = false;
            for (const auto& [key, row] : rows)
                if (!row.temperature.empty() && !ReadIn(script.truth, key, {row.temperature, row.setpoint}))
                    mislabelled = true;

            if (withSidecar) {
                if (!findings.isEmpty())
                    fail(image, "verify after the restart: " + findings.join("; "));
                if (mislabelled)
                    fail(image, "a minute carries another minute's reading");
                for (const auto& [key, row] : before)
                    if (after.contains(key) && (!rows.contains(key) || rows.at(key).temperature.empty()))
                        fail(image, "the minute " + QString::fromStdString(key) + " was lost");
                size_t lost = 0, fresh = 0;
                for (const auto& [key, row] : after) {
                    lost += !rows.contains(key) || rows.at(key).temperature.empty();
                    fresh += !before.contains(key);
                }
                if (fresh == 1)
                    mostLost = std::max(mostLost, lost);
                continue;
            }
            ++imagesWithout;
            mislabelledWithout += mislabelled;
            if (!tears.empty())
                ++tornFound;
            // Without the sidecar every reader shows what is stored; what
            // may be a tear is named by verify, for a person to weigh.
            for (const auto& [record, tear] : tears)
                if (!findings.filter(QString("record %1").arg(record)).filter("possibly torn").size())
                    fail(image, QString("verify did not name possibly torn record %1: %2").arg(record).arg(findings.join("; ")));
        }
    });

    for (const auto& [sidecar, list] : failures)
        for (const std::string& f : list)
            ADD_FAILURE() << (sidecar ? "with the sidecar: " : "without the sidecar: ") << f;
    EXPECT_GT(tornFound, 0) << "no image tore the sample times";
    EXPECT_EQ(mostLost, 1u);
    std::printf("%ld crash images, each with and without the sidecar. With it, at most %zu minute lost by a "
                "minute's write and none "
                "under another minute's reading; without it %ld of %ld leave a minute under another minute's "
                "reading, and %ld show a tear among the times\n",
                images, mostLost, mislabelledWithout, imagesWithout, tornFound);
}

// A sidecar cut by a crash is never taken for a whole one: of every
// combination of its sectors, only none and all are read.
TEST(CrashImages, ATornSidecarIsIgnored)
{
    RecordRewrite rewrite{7, QByteArray(kLogRecordSize, 'a'), QByteArray(kLogRecordSize, 'b')};
    const QByteArray old = EncodeSidecar(RecordRewrite{6, QByteArray(kLogRecordSize, 'c'), rewrite.before});
    const QByteArray next = EncodeSidecar(rewrite);
    const qint64 sectors = (kSidecarSize + kSectorSize - 1) / kSectorSize;
    long accepted = 0;
    for (unsigned long mask = 0; mask < (1ul << sectors); ++mask) {
        QByteArray image = old;
        for (qint64 s = 0; s < sectors; ++s)
            if ((mask >> s) & 1)
                image.replace(s * kSectorSize, std::min(kSectorSize, kSidecarSize - s * kSectorSize),
                              next.mid(s * kSectorSize, kSectorSize));
        if (const auto read = DecodeSidecar(image)) {
            ++accepted;
            EXPECT_TRUE(mask == 0 || mask == (1ul << sectors) - 1) << mask;
        }
    }
    EXPECT_EQ(accepted, 2);
}

}  // namespace
