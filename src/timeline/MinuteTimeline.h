#pragma once
// Every logged minute of a log file, once, in time order.
//
// Each record holds the 120 samples before its last write, so a record that
// was not filled to the end repeats minutes of the record before it (the
// window slides). Each minute is taken from the newest record that holds it.
// The stored wall-clock times are mapped to instants in a zone; inside the
// autumn's repeated hour the order in which the samples were taken tells the
// first pass from the second.
#include "LocalTimeMapper.h"
#include "RecordSamples.h"

#include <QString>
#include <vector>

struct MinuteSample {
    Instant time;
    StoredNumber temperature, setpoint;
    RawSlot temperatureText{}, setpointText{};
    qint64 record = 0;  // the record the minute was taken from
};

class MinuteSink {
public:
    virtual ~MinuteSink() = default;
    virtual void Minute(const MinuteSample& sample) = 0;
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
    int OverlapStart(int count) const;
    void Emit(const MinuteSample& sample);

    LocalTimeMapper& mapper_;
    MinuteSink& sink_;
    // The newest record's minutes: the next record may hold them again.
    std::vector<Held> held_, incoming_;
    RecordSampleArray scratch_;
    bool emittedAny_ = false;
    qint64 lastMinute_ = 0;
};

// Runs every whole record of the file at `path` through a timeline. File
// errors raise EInOutError (code kIoNotRegularFile for anything but a regular file) after the minutes read
// so far have gone to `sink`.
void StreamMinuteTimeline(const QString& path, LocalTimeMapper& mapper, MinuteSink& sink);
