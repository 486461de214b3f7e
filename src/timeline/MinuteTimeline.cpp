#include "MinuteTimeline.h"

#include "LogRecordReader.h"
#include "TornRecords.h"

#include <bit>
#include <cstdint>

namespace {

constexpr qint64 kMsPerMinute = 60000;

qint64 MinuteOf(qint64 utcMs) { return utcMs / kMsPerMinute - (utcMs % kMsPerMinute < 0); }

bool SameStoredTime(TDateTime a, TDateTime b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

MinuteTimeline::MinuteTimeline(LocalTimeMapper& mapper, MinuteSink& sink)
    : mapper_(mapper), sink_(sink)
{
    held_.reserve(kBlockSlots);
    incoming_.reserve(kBlockSlots);
}

// Where the new record's samples begin among the held ones: the first held
// sample from which every held sample reappears, with the very same stored
// time, at the start of the new record. -1 when they do not. The longest such
// overlap wins: a record that repeats an autumn hour's minutes may match its
// second pass by the clock alone, but only the first pass matches whole.
int MinuteTimeline::OverlapStart(int count) const
{
    const int held = static_cast<int>(held_.size());
    for (int j = std::max(0, held - count); j < held; ++j) {
        if (!SameStoredTime(held_[static_cast<size_t>(j)].stored, scratch_[0].time))
            continue;
        bool whole = true;
        for (int i = 1; whole && j + i < held; ++i)
            whole = SameStoredTime(held_[static_cast<size_t>(j + i)].stored,
                                   scratch_[static_cast<size_t>(i)].time);
        if (whole)
            return j;
    }
    return -1;
}

void MinuteTimeline::AddRecord(qint64 index, const char* record)
{
    const int count = ReadTakenSamples(record, scratch_);
    LeaveOutTornStretch(index, record, scratch_, count);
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
        const Instant* previous = held_.empty() ? nullptr : &held_.back().sample.time;
        incoming_[0].sample.time = mapper_.Resolve(scratch_[0].localMs, previous);
        resolved = 1;
        // Held minutes from the new record's first one on are the new
        // record's to give.
        const qint64 firstMinute = MinuteOf(incoming_[0].sample.time.utcMs);
        keepOlder = 0;
        while (keepOlder < held_.size() && MinuteOf(held_[keepOlder].sample.time.utcMs) < firstMinute)
            ++keepOlder;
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
    // A minute at or before one already given (a clock set back, a damaged
    // record) would break the order; "hvx verify" reports such records.
    const qint64 minute = MinuteOf(sample.time.utcMs);
    if (emittedAny_ && minute <= lastMinute_)
        return;
    emittedAny_ = true;
    lastMinute_ = minute;
    sink_.Minute(sample);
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
