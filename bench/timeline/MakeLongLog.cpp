// Writes a log of N full blocks as a session that never stopped would leave
// it: minute samples one after another in the wall-clock time of
// Europe/Berlin (clock changes included), a temperature that drifts around
// the setpoint, now and then a failed sample. Written as one stream; the log
// file operations sync every record, which would take minutes.
//
// With KEYFILE, PATH.seal is written too, as a session with that key would
// have sealed the log: a checkpoint after each block's first hour of
// minutes, and one that closes the block when it is complete.
//
// Usage: bench_make_long_log PATH RECORDS [KEYFILE]
#include "LogBlock.h"
#include "SealLine.h"
#include "SealStep.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// The zone's offset, asked again only when a clock change is passed.
class BerlinClock {
public:
    TDateTime Local(qint64 utcMs)
    {
        if (utcMs >= validUntil_) {
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc());
            offsetMs_ = zone_.offsetFromUtc(at) * qint64{1000};
            const QTimeZone::OffsetData next = zone_.nextTransition(at);
            validUntil_ = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        }
        return 25569.0 + static_cast<double>(utcMs + offsetMs_) / 86400000.0;
    }
    // An instant with the zone's offset then (asked of the zone each time).
    Instant At(qint64 utcMs) const
    {
        return {utcMs, zone_.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc()))};
    }

private:
    QTimeZone zone_{"Europe/Berlin"};
    qint64 offsetMs_ = 0, validUntil_ = std::numeric_limits<qint64>::min();
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: bench_make_long_log PATH RECORDS [KEYFILE]\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    const long records = std::atol(argv[2]);
    if (!file.open(QIODevice::WriteOnly) || records <= 0)
        return 1;
    std::optional<SealKeyPair> key;
    QFile seal(SealPathOf(file.fileName()));
    SealHash hash{};
    if (argc == 4) {
        QString error;
        key = LoadOrCreateSealKey(QString::fromLocal8Bit(argv[3]), error);
        if (!key || !seal.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    BerlinClock clock;
    const qint64 first = QDateTime(QDate(2016, 1, 4), QTime(8, 0), QTimeZone::utc()).toMSecsSinceEpoch() + 150;
    TLogBlock block;
    long minute = 0;
    for (long k = 0; k < records; ++k) {
        for (int i = 0; i < kBlockSlots; ++i, ++minute) {
            const double t = 37.0 + 0.4 * std::sin(minute / 47.0) + 0.15 * std::sin(minute / 1440.0);
            block.Temperatures[i].SetText(minute % 997 == 0 ? "-1000.00" : QString::number(t, 'f', 2));
            block.Setpoints[i].SetText("37.00");
            block.SampleTimes[i] = clock.Local(first + minute * qint64{60000});
        }
        block.MaxTemp = 37.6;
        block.MinTemp = 36.4;
        block.BlockStart = block.SampleTimes[0] + 0.03 / 86400;
        block.BlockEnd = block.SampleTimes[kBlockSlots - 1] + 0.03 / 86400;
        const QByteArray bytes = SerializeLogBlock(block);
        if (file.write(bytes) != bytes.size())
            return 1;
        for (const int logged : {60, kBlockSlots}) {
            if (!key)
                break;
            SealCheckpoint c;
            c.minutes = k * kBlockSlots + logged;
            const qint64 lastUtc = first + (minute - kBlockSlots + logged - 1) * qint64{60000};
            c.last = clock.At(lastUtc);
            c.record = k;
            c.logged = logged;
            c.firstRecord = 0;
            if (logged == kBlockSlots)
                c.closesFirst = c.closesLast = k;
            c.logId = "5f0c1a2b3c4d5e6f708192a3b4c5d6e7";
            c.incubator = "incubator-3";
            c.zone = "Europe/Berlin";
            SealStep step(hash, SealLineMeta(c));
            if (logged == kBlockSlots)
                step.AddRecord(bytes.constData());
            else
                for (int i = 0; i < logged; ++i)
                    step.AddMinute(bytes.constData(), i);
            c.hash = hash = step.Final();
            if (seal.write((SignedSealLine(c, *key) + '\n').toUtf8()) < 0)
                return 1;
        }
    }
    if (key && !seal.flush())
        return 1;
    return file.flush() ? 0 : 1;
}
