#pragma once
// Records torn by a power cut, as the long history treats them (RecordTear.h
// finds them): the integrity check names them, and the timeline does not
// give the stretch past the cut as readings, since its texts may be one
// minute off their times.
#include "RecordSamples.h"
#include "RecordTear.h"

#include <QString>

// The finding for record `index`, torn as `tear` says; `record` its bytes.
QString TornRecordFinding(qint64 index, const char* record, const RecordTear& tear);

// Turns the samples of `record` (record `index`, read into `samples`, the
// first `count` of them) from its cut on into failed samples.
void LeaveOutTornStretch(qint64 index, const char* record, RecordSampleArray& samples, int count);
