#pragma once
// Every logged minute of a log file, once, in the order it was logged.
//
// Each record holds the 120 samples before its last write, so a record that
// was not filled to the end repeats minutes of the record before it (the
// window slides): the same samples with the very same stored times, in the
// same slot order. Each such minute is taken from the newest record that
// holds it. The stored wall-clock times are mapped to instants in a zone;
// inside the autumn's repeated hour the order in which the samples were taken
// tells the first pass from the second.
//
// A computer's clock can be set back (a wrong clock corrected, a time server
// jumping): the minutes after it repeat times already logged. They are other
// readings, so every one of them is kept, in logged order; each set back
// starts the next clock pass, and the sink is told of it.
#include "LocalTimeMapper.h"
#include "RecordSamples.h"
#include "TimeRange.h"

#include <QString>
#include <vector>

struct MinuteSample {
    Instant time;
    StoredNumber temperature, setpoint;
    RawSlot temperatureText{}, setpointText{};
    qint64 record = 0;  // the record the minute was taken from
    int slot = 0;       // its slot in that record
    // How often the clock had been set back before this minute: minutes of
    // different passes may show the same time.
    qint64 clockPass = 0;
};

// Two minutes logged one after the other whose times do not step forward
// by one minute as the samples did.
struct ClockChange {
    enum class Kind {
        SetBack,  // at or before the minute logged before it
        Forward,  // more than a minute after it within one record's samples:
                  // the clock set forward, or no sample taken meanwhile
    };
    Kind kind = Kind::SetBack;
    MinuteSample before, after;
    // How far the clock moved against one sample a minute, in whole minutes
    // (a set back of 60 for 10:59 followed by 10:00); never below 1.
    qint64 Minutes() const;
};

class MinuteSink {
public:
    virtual ~MinuteSink() = default;
    virtual void Minute(const MinuteSample& sample) = 0;
    // Comes just before the minute `change.after`.
    virtual void ClockChanged(const ClockChange& change) { (void)change; }
};

class MinuteTimeline {
public:
    MinuteTimeline(LocalTimeMapper& mapper, MinuteSink& sink);

    // Records in file order; `record` is kLogRecordSize bytes.
    void AddRecord(qint64 index, const char* record);
    // Hands over the minutes still held back for a later record.
    void Finish();

private:
    struct Held {
        MinuteSample sample;
        TDateTime stored = 0;  // the time as stored, to recognise a repeat
    };
    bool SameSample(size_t held, size_t incoming) const;
    int OverlapStart(int count) const;
    void Emit(const MinuteSample& sample);

    LocalTimeMapper& mapper_;
    MinuteSink& sink_;
    // The newest record's minutes: the next record may hold them again.
    std::vector<Held> held_, incoming_;
    RecordSampleArray scratch_;
    bool emittedAny_ = false;
    MinuteSample last_;
    qint64 clockPass_ = 0;
};

// Runs every whole record of the file at `path` through a timeline. File
// errors raise EInOutError (code kIoNotRegularFile for anything but a regular file) after the minutes read
// so far have gone to `sink`.
void StreamMinuteTimeline(const QString& path, LocalTimeMapper& mapper, MinuteSink& sink);

// The same minutes as StreamMinuteTimeline for a period, without reading
// more of a long log than the period needs: a first pass looks only at each
// record's stored times, and the timeline then runs over the records from
// the one before the first that reaches within a day of `range` to the one
// after the last that does (a day covers any zone's offset). Every minute
// in `range` comes with what the whole log's timeline gives it, and so does
// every clock change with a side in it, except `clockPass`, which counts
// from that first record.
void StreamMinuteTimelineNear(const QString& path, const TimeRange& range, LocalTimeMapper& mapper, MinuteSink& sink);
