#pragma once
// Records torn by a power cut, as the long history treats them (RecordTear.h
// finds them): the integrity check names them, and the timeline does not
// give the stretch past the cut as readings, since its texts may be one
// minute off their times.
#include "RecordSamples.h"
#include "RecordTear.h"

#include <QString>

#include <functional>

// The finding for record `index`, torn as `tear` says; `record` its bytes.
QString TornRecordFinding(qint64 index, const char* record, const RecordTear& tear);
// Gives `report` the finding when record `index` is torn; returns the first
// sample past the cut, whose step from the one before is the tear's and no
// gap of its own, or -1.
int ReportTornRecord(qint64 index, const char* record, const std::function<void(const QString&)>& report);

// Turns the samples of `record` (record `index`, read into `samples`, the
// first `count` of them) from its cut on into failed samples.
void LeaveOutTornStretch(qint64 index, const char* record, RecordSampleArray& samples, int count);
