/*
 * Gathers streamed minutes into equal slices of time and finds the time span of a log's minutes.
 * MinuteBuckets fixes its slice count and length at construction. StreamMinuteTimeline then calls
 * Minute once per logged minute, which drops minutes outside the range and adds the rest to the
 * slice their UTC offset falls in. Both loaders build their own LocalTimeMapper for the zone and
 * make a single pass over the file.
 */
#include "MinuteBuckets.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kMsPerMinute = 60000;

}  // namespace

void ValueSpan::Add(double value)
{
    // The first value sets both bounds, whatever the zero-initialised minimum and maximum held.
    if (count == 0 || value < minimum)
        minimum = value;
    if (count == 0 || value > maximum)
        maximum = value;
    sum += value;
    ++count;
}

MinuteBuckets::MinuteBuckets(const TimeRange& range, int maxBuckets) : range_(range)
{
    // An empty or reversed range counts as 1 ms, which rounds up to one minute; likewise 90 s give
    // 2 minutes.
    const qint64 span = std::max<qint64>(range.untilMs - range.fromMs, 1);
    const qint64 minutes = (span + kMsPerMinute - 1) / kMsPerMinute;
    if (minutes <= std::max(maxBuckets, 1)) {
        // A slice per minute, so each holds one sample; the last may be short.
        buckets_.resize(static_cast<size_t>(minutes));
        lengthMs_ = kMsPerMinute;
    } else {
        buckets_.resize(static_cast<size_t>(maxBuckets));
        // The length is kept fractional so the slices cover the span exactly: 10 000 minutes in 4
        // 000 slices are 150 000 ms each.
        lengthMs_ = static_cast<double>(span) / maxBuckets;
    }
}

qint64 MinuteBuckets::BucketStart(int i) const
{
    // Each start is rounded from the exact product, so rounding errors never add up from slice to
    // slice.
    return range_.fromMs + static_cast<qint64>(std::llround(lengthMs_ * i));
}

void MinuteBuckets::Minute(const MinuteSample& sample)
{
    if (!range_.Contains(sample.time))
        return;
    const double offset = static_cast<double>(sample.time.utcMs - range_.fromMs);
    // The clamp puts any offset that divides out to the slice count or beyond onto the last slice.
    const auto i = std::clamp<qint64>(static_cast<qint64>(offset / lengthMs_), 0,
                                      static_cast<qint64>(buckets_.size()) - 1);
    MinuteBucket& b = buckets_[static_cast<size_t>(i)];
    // Counted even when neither value is a number, so a slice of failed minutes differs from one
    // with none logged.
    ++b.minutes;
    if (sample.temperature.kind == StoredNumberKind::Number)
        b.temperature.Add(sample.temperature.value);
    if (sample.setpoint.kind == StoredNumberKind::Number)
        b.setpoint.Add(sample.setpoint.value);
}

MinuteBuckets LoadMinuteBuckets(const QString& logPath, const QTimeZone& zone, const TimeRange& range, int maxBuckets)
{
    LocalTimeMapper mapper(zone);
    MinuteBuckets buckets(range, maxBuckets);
    StreamMinuteTimeline(logPath, mapper, buckets);
    return buckets;
}

std::optional<TimeRange> LogMinuteExtent(const QString& logPath, const QTimeZone& zone)
{
    class Extent : public MinuteSink {
    public:
        void Minute(const MinuteSample& sample) override
        {
            // First and last follow the order of delivery, not the earliest and latest times.
            if (!any)
                first = sample.time.utcMs;
            last = sample.time.utcMs;
            any = true;
        }
        bool any = false;
        qint64 first = 0, last = 0;
    } extent;
    LocalTimeMapper mapper(zone);
    StreamMinuteTimeline(logPath, mapper, extent);
    if (!extent.any)
        return std::nullopt;
    // Whole minutes, so slices of a minute each hold one.
    const auto minuteStart = [](qint64 ms) { return ms / kMsPerMinute * kMsPerMinute - (ms % kMsPerMinute < 0 ? kMsPerMinute : 0); };
    // The end is the start of the minute after the last one, so that last minute is covered whole.
    return TimeRange{minuteStart(extent.first), minuteStart(extent.last) + kMsPerMinute};
}
