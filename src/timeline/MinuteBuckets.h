#pragma once
// A period's minutes gathered into equal slices of time for drawing: a graph
// of ten years has a few thousand columns, not five million points. A slice
// without a known value is a gap in the trace, never a value of its own.
#include "MinuteTimeline.h"
#include "TimeRange.h"

#include <optional>
#include <vector>

struct ValueSpan {
    qint64 count = 0;
    double sum = 0, minimum = 0, maximum = 0;
    void Add(double value);
    double Mean() const { return count > 0 ? sum / static_cast<double>(count) : 0; }
};

struct MinuteBucket {
    ValueSpan temperature, setpoint;
    qint64 minutes = 0;  // logged minutes in the slice, failed ones included
};

// `range` must be bounded. A slice per minute when that makes no more than
// `maxBuckets`; else `maxBuckets` equal slices.
class MinuteBuckets : public MinuteSink {
public:
    MinuteBuckets(const TimeRange& range, int maxBuckets);
    void Minute(const MinuteSample& sample) override;

    const TimeRange& Range() const { return range_; }
    const std::vector<MinuteBucket>& Buckets() const { return buckets_; }
    // The start of slice `i` and its length, in UTC milliseconds.
    qint64 BucketStart(int i) const;
    double BucketLengthMs() const { return lengthMs_; }

private:
    TimeRange range_;
    double lengthMs_ = 0;
    std::vector<MinuteBucket> buckets_;
};

// Reads the minutes of a log within a bounded range into slices: what a graph
// of a long period draws.
MinuteBuckets LoadMinuteBuckets(const QString& logPath, const QTimeZone& zone, const TimeRange& range, int maxBuckets);

// From the start of the first logged minute of a log to the end of its last,
// for a graph of the whole file; nothing when it holds no minute. One pass
// over the file.
std::optional<TimeRange> LogMinuteExtent(const QString& logPath, const QTimeZone& zone);
