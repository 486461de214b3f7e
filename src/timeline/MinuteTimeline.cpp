#include "MinuteTimeline.h"

#include "LogRecordReader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr qint64 kMsPerMinute = 60000;

qint64 MinuteOf(qint64 utcMs) { return utcMs / kMsPerMinute - (utcMs % kMsPerMinute < 0); }

bool SameStoredTime(TDateTime a, TDateTime b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The length byte and the characters; the bytes behind them are whatever the
// slot held before and may differ between copies of one sample.
bool SameText(const RawSlot& a, const RawSlot& b)
{
    const int length = std::min<int>(a[0], kTextSlotChars);
    return a[0] == b[0] && std::equal(a.begin() + 1, a.begin() + 1 + length, b.begin() + 1);
}

}  // namespace

qint64 ClockChange::Minutes() const
{
    // One sample a minute: `after` was due a minute after `before`.
    const qint64 due = before.time.utcMs + kMsPerMinute;
    const qint64 moved = kind == Kind::SetBack ? due - after.time.utcMs : after.time.utcMs - due;
    return std::max<qint64>(1, (moved + kMsPerMinute / 2) / kMsPerMinute);
}

MinuteTimeline::MinuteTimeline(LocalTimeMapper& mapper, MinuteSink& sink)
    : mapper_(mapper), sink_(sink)
{
    held_.reserve(kBlockSlots);
    incoming_.reserve(kBlockSlots);
}

bool MinuteTimeline::SameSample(size_t held, size_t incoming) const
{
    const Held& h = held_[held];
    const StoredSample& s = scratch_[incoming];
    return SameStoredTime(h.stored, s.time) && SameText(h.sample.temperatureText, s.temperatureText) &&
           SameText(h.sample.setpointText, s.setpointText);
}

// Where the new record's samples begin among the held ones: the first held
// sample from which every held sample reappears, with the very same stored
// time and texts, at the start of the new record. -1 when they do not. The
// longest such overlap wins: a record that repeats an autumn hour's minutes
// may match its second pass by the clock alone, but only the first pass
// matches whole. The texts keep apart the passes of a clock set back, whose
// stored times can repeat to the millisecond.
int MinuteTimeline::OverlapStart(int count) const
{
    const int held = static_cast<int>(held_.size());
    for (int j = std::max(0, held - count); j < held; ++j) {
        bool whole = true;
        for (int i = 0; whole && j + i < held; ++i)
            whole = SameSample(static_cast<size_t>(j + i), static_cast<size_t>(i));
        if (whole)
            return j;
    }
    return -1;
}

void MinuteTimeline::AddRecord(qint64 index, const char* record)
{
    const int count = ReadTakenSamples(record, scratch_);
    if (count == 0)
        return;
    incoming_.clear();
    for (int i = 0; i < count; ++i) {
        const StoredSample& s = scratch_[static_cast<size_t>(i)];
        Held h;
        h.stored = s.time;
        h.sample.temperature = s.temperature;
        h.sample.setpoint = s.setpoint;
        h.sample.temperatureText = s.temperatureText;
        h.sample.setpointText = s.setpointText;
        h.sample.record = index;
        h.sample.slot = s.slot;
        incoming_.push_back(h);
    }

    const int overlap = OverlapStart(count);
    size_t resolved = 0;
    size_t keepOlder = held_.size();
    if (overlap >= 0) {
        // The same samples again: they keep the instants already found.
        keepOlder = static_cast<size_t>(overlap);
        for (size_t j = keepOlder; j < held_.size(); ++j)
            incoming_[resolved++].sample.time = held_[j].sample.time;
    } else {
        // Not the same samples again: however its times compare with the
        // held ones, the new record's minutes are other readings, logged
        // after them.
        const Instant* previous = held_.empty() ? nullptr : &held_.back().sample.time;
        incoming_[0].sample.time = mapper_.Resolve(scratch_[0].localMs, previous);
        resolved = 1;
    }
    for (; resolved < incoming_.size(); ++resolved)
        incoming_[resolved].sample.time =
            mapper_.Resolve(scratch_[resolved].localMs, &incoming_[resolved - 1].sample.time);

    for (size_t j = 0; j < keepOlder; ++j)
        Emit(held_[j].sample);
    held_.swap(incoming_);
}

void MinuteTimeline::Finish()
{
    for (const Held& h : held_)
        Emit(h.sample);
    held_.clear();
}

void MinuteTimeline::Emit(const MinuteSample& sample)
{
    MinuteSample current = sample;
    if (emittedAny_) {
        const qint64 step = MinuteOf(sample.time.utcMs) - MinuteOf(last_.time.utcMs);
        if (step <= 0) {
            current.clockPass = ++clockPass_;
            sink_.ClockChanged({ClockChange::Kind::SetBack, last_, current});
        } else {
            current.clockPass = clockPass_;
            if (step > 1 && sample.record == last_.record)
                sink_.ClockChanged({ClockChange::Kind::Forward, last_, current});
        }
    }
    emittedAny_ = true;
    last_ = current;
    sink_.Minute(current);
}

void StreamMinuteTimeline(const QString& path, LocalTimeMapper& mapper, MinuteSink& sink)
{
    LogRecordReader reader(path);
    MinuteTimeline timeline(mapper, sink);
    try {
        while (const char* record = reader.Next())
            timeline.AddRecord(reader.Index(), record);
    } catch (...) {
        timeline.Finish();
        throw;
    }
    timeline.Finish();
}

namespace {

// The earliest and latest stored times of the samples a record holds, as
// ReadTakenSamples takes them; none when it holds none.
std::optional<std::pair<TDateTime, TDateTime>> StoredTimeSpan(const char* record)
{
    namespace L = LogRecordLayout;
    std::optional<std::pair<TDateTime, TDateTime>> span;
    for (int i = 0; i < kBlockSlots; ++i) {
        if (static_cast<unsigned char>(record[L::TemperatureSlot(i)]) == 0)
            continue;
        const TDateTime time = ReadLittleEndianDouble(record + L::SampleTime(i));
        if (!IsPlausibleLogTime(time))
            continue;
        if (!span)
            span = {time, time};
        span->first = std::min(span->first, time);
        span->second = std::max(span->second, time);
    }
    return span;
}

}  // namespace

void StreamMinuteTimelineNear(const QString& path, const TimeRange& range, LocalTimeMapper& mapper, MinuteSink& sink)
{
    // Stored times are wall-clock times; a day on either side holds the
    // period's wall-clock times in any zone.
    constexpr double kMsPerDay = 86400000.0;
    const TDateTime near = range.fromMs == std::numeric_limits<qint64>::min() ? -1e300 : range.fromMs / kMsPerDay + 25569.0 - 1;
    const TDateTime far = range.untilMs == std::numeric_limits<qint64>::max() ? 1e300 : range.untilMs / kMsPerDay + 25569.0 + 1;
    qint64 first = -1, last = -1;
    {
        LogRecordReader reader(path);
        while (const char* record = reader.Next()) {
            const auto span = StoredTimeSpan(record);
            if (!span || span->second < near || span->first > far)
                continue;
            if (first < 0)
                first = reader.Index();
            last = reader.Index();
        }
    }
    if (first < 0)
        return;
    // One record more on each side: a clock change between it and the first
    // (or last) record near the period has a side in the period.
    first = std::max<qint64>(0, first - 1);
    ++last;
    LogRecordReader reader(path);
    MinuteTimeline timeline(mapper, sink);
    try {
        while (const char* record = reader.Next()) {
            if (reader.Index() < first)
                continue;
            if (reader.Index() > last)
                break;
            timeline.AddRecord(reader.Index(), record);
        }
    } catch (...) {
        timeline.Finish();
        throw;
    }
    timeline.Finish();
}
