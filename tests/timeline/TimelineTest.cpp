// The timeline's small parts: the wall-clock times of a zone, and the slices
// a whole log is drawn from.
#include "LocalTimeMapper.h"
#include "LogBlock.h"
#include "MinuteBuckets.h"
#include "MinuteTimeline.h"
#include "TimeRange.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

qint64 Local(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc()).toMSecsSinceEpoch();
}

QString Shown(const Instant& i)
{
    return QDateTime::fromMSecsSinceEpoch(i.utcMs, QTimeZone::utc()).toString("yyyy-MM-ddTHH:mm:ss") +
           QString("Z %1").arg(i.offsetSeconds / 3600);
}

TEST(LocalTimeMapper, RepeatedAndSkippedHoursOfBerlin)
{
    LocalTimeMapper berlin(QTimeZone("Europe/Berlin"));
    const struct {
        qint64 local;
        QStringList instants;
    } cases[] = {
        {Local(2026, 10, 25, 1, 59), {"2026-10-24T23:59:00Z 2"}},
        {Local(2026, 10, 25, 2, 0), {"2026-10-25T00:00:00Z 2", "2026-10-25T01:00:00Z 1"}},
        {Local(2026, 10, 25, 2, 59), {"2026-10-25T00:59:00Z 2", "2026-10-25T01:59:00Z 1"}},
        {Local(2026, 10, 25, 3, 0), {"2026-10-25T02:00:00Z 1"}},
        {Local(2026, 3, 29, 1, 59), {"2026-03-29T00:59:00Z 1"}},
        {Local(2026, 3, 29, 2, 30), {}},
        {Local(2026, 3, 29, 3, 0), {"2026-03-29T01:00:00Z 2"}},
        {Local(2026, 7, 1, 12, 0), {"2026-07-01T10:00:00Z 2"}},
        {Local(2026, 12, 1, 12, 0), {"2026-12-01T11:00:00Z 1"}},
    };
    // Twice through, so answers from the remembered range are checked too.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases) {
            Instant out[2];
            const int n = berlin.Candidates(c.local, out);
            QStringList got;
            for (int i = 0; i < n; ++i)
                got << Shown(out[i]);
            EXPECT_EQ(got.join(',').toStdString(), c.instants.join(',').toStdString());
        }

    // In the repeated hour the order of the samples decides.
    const Instant firstPass = berlin.Resolve(Local(2026, 10, 25, 2, 59), nullptr);
    EXPECT_EQ(Shown(firstPass).toStdString(), "2026-10-25T00:59:00Z 2");
    EXPECT_EQ(Shown(berlin.Resolve(Local(2026, 10, 25, 2, 0), &firstPass)).toStdString(), "2026-10-25T01:00:00Z 1");
    // A time the spring change skipped: the clock had not moved yet.
    EXPECT_EQ(Shown(berlin.Resolve(Local(2026, 3, 29, 2, 30), nullptr)).toStdString(), "2026-03-29T01:30:00Z 2");
}

// What a window draws a whole log from: its extent, then the minutes in
// slices. A failed sample leaves its slice without a value.
TEST(MinuteBuckets, WholeLogInSlicesWithTheFailedMinuteLeftEmpty)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("two.hvx");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Record 0: minutes 0..119 from 10:00 UTC; record 1 holds minutes 60..179
    // (it repeats an hour of record 0). Minute 130 failed.
    const TDateTime first = EncodeDateTime(2026, 5, 4, 10, 0);
    for (int record = 0; record < 2; ++record) {
        TLogBlock block;
        for (int i = 0; i < kBlockSlots; ++i) {
            const int minute = record * 60 + i;
            block.Temperatures[i].SetText(minute == 130 ? "-1000.00" : QString::number(30.0 + minute / 10.0, 'f', 2));
            block.Setpoints[i].SetText("37.00");
            block.SampleTimes[i] = first + minute / 1440.0;
        }
        file.write(SerializeLogBlock(block));
    }
    file.close();

    const auto extent = LogMinuteExtent(path, QTimeZone::utc());
    ASSERT_TRUE(extent.has_value());
    const qint64 start = QDateTime(QDate(2026, 5, 4), QTime(10, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    EXPECT_EQ(extent->fromMs, start);
    EXPECT_EQ(extent->untilMs, start + 180 * 60000);

    const MinuteBuckets buckets = LoadMinuteBuckets(path, QTimeZone::utc(), *extent, 1000);
    ASSERT_EQ(buckets.Buckets().size(), 180u) << "a slice for each minute";
    qint64 minutes = 0;
    for (size_t i = 0; i < buckets.Buckets().size(); ++i) {
        const MinuteBucket& b = buckets.Buckets()[i];
        minutes += b.minutes;
        if (i == 130) {
            EXPECT_EQ(b.temperature.count, 0);
            EXPECT_EQ(b.setpoint.count, 1);
        } else {
            EXPECT_EQ(b.temperature.count, 1) << i;
            EXPECT_DOUBLE_EQ(b.temperature.Mean(), 30.0 + static_cast<double>(i) / 10.0) << i;
        }
    }
    EXPECT_EQ(minutes, 180) << "every minute once, the repeated hour too";
}

}  // namespace

namespace {

// What a period shows of a log: its minutes and the clock changes with a
// side in it, as text a failure can show.
class PeriodMinutes : public MinuteSink {
public:
    explicit PeriodMinutes(const TimeRange& range) : range_(range) {}
    void Minute(const MinuteSample& s) override
    {
        if (range_.Contains(s.time))
            seen << QString("%1 r%2 s%3 %4").arg(s.time.utcMs).arg(s.record).arg(s.slot).arg(
                        QString::fromLatin1(reinterpret_cast<const char*>(s.temperatureText.data()) + 1,
                                            s.temperatureText[0]));
    }
    void ClockChanged(const ClockChange& c) override
    {
        if (range_.Contains(c.before.time) || range_.Contains(c.after.time))
            seen << QString("change %1 %2 -> %3").arg(int(c.kind)).arg(c.before.time.utcMs).arg(c.after.time.utcMs);
    }
    QStringList seen;

private:
    TimeRange range_;
};

}  // namespace

// A period read from the records near it gives what the whole log's
// timeline gives it: a log of 40 records of two hours, its clock set back
// two days at record 25, half a record repeated, a failed minute.
TEST(MinuteTimelineNear, APeriodReadNearItIsThePeriodOfTheWholeLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.hvx");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const TDateTime start = EncodeDateTime(2026, 5, 4, 0, 0);
    int minute = 0;
    for (int record = 0; record < 40; ++record) {
        if (record == 25)
            minute -= 2 * 1440;  // set back two days
        if (record == 12)
            minute -= 60;  // a record not filled to the end before: an hour again
        TLogBlock block;
        for (int i = 0; i < kBlockSlots; ++i, ++minute) {
            block.Temperatures[i].SetText(minute == 3000 ? "-1000.00" : QString::number(30 + (minute % 97) / 10.0, 'f', 2));
            block.Setpoints[i].SetText("37.00");
            block.SampleTimes[i] = start + minute / 1440.0;
        }
        file.write(SerializeLogBlock(block));
    }
    file.close();

    const qint64 day = 86400000;
    const qint64 t0 = QDateTime(QDate(2026, 5, 4), QTime(0, 0), QTimeZone("Europe/Berlin")).toMSecsSinceEpoch();
    const struct {
        const char* name;
        TimeRange range;
    } cases[] = {
        {"the first hours", {t0, t0 + 3 * 3600000}},
        {"a day in the middle", {t0 + day, t0 + 2 * day}},
        {"the days the clock went back over", {t0 + day + day / 2, t0 + 3 * day}},
        {"the log's last hours", {t0 + 2 * day - 6 * 3600000, t0 + 3 * day}},
        {"the whole log", {t0 - day, t0 + 10 * day}},
        {"a week before it", {t0 - 8 * day, t0 - 7 * day}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PeriodMinutes whole(c.range), near(c.range);
        LocalTimeMapper wholeMapper(QTimeZone("Europe/Berlin")), nearMapper(QTimeZone("Europe/Berlin"));
        StreamMinuteTimeline(path, wholeMapper, whole);
        StreamMinuteTimelineNear(path, c.range, nearMapper, near);
        EXPECT_EQ(near.seen, whole.seen);
        if (std::string(c.name) != "a week before it")
            EXPECT_FALSE(whole.seen.isEmpty());
    }
}
