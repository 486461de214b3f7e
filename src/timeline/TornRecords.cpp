/*
 * Words a tear that FindRecordTear finds and takes the samples past the cut out of the readings.
 * The finding names the two samples around the cut by their stored minutes; LeaveOutTornStretch
 * turns every read sample from the cut's slot on into a failed sample, leaving its time and texts
 * as stored.
 */
#include "TornRecords.h"

#include <QDateTime>

namespace {

QString MinuteText(const char* record, int slot)
{
    const TDateTime time = ReadLittleEndianDouble(record + LogRecordLayout::SampleTimes + 8 * slot);
    return ToQDateTime(time).toString("yyyy-MM-dd HH:mm");
}

}  // namespace

QString TornRecordFinding(qint64 index, const char* record, const RecordTear& tear)
{
    // Zero minutes apart means both show one minute; any other value is worded as two apart with
    // the minute between them missing.
    const QString what = tear.minutesApart == 0
                             ? QString("both in the minute %1").arg(MinuteText(record, tear.firstSlot))
                             : QString("two minutes apart, %1 and %2, the minute between them missing")
                                   .arg(MinuteText(record, tear.previousSlot), MinuteText(record, tear.firstSlot));
    return QString("record %1: torn by a write cut short at byte %2, a disk sector boundary: samples %3 and %4 "
                   "are %5; the samples from %4 on may carry the readings of other minutes")
        .arg(index)
        .arg(tear.offset)
        .arg(tear.previousSlot)
        .arg(tear.firstSlot)
        .arg(what);
}

int ReportTornRecord(qint64 index, const char* record, const std::function<void(const QString&)>& report)
{
    const auto tear = FindRecordTear(index, record);
    if (!tear)
        return -1;
    report(TornRecordFinding(index, record, *tear));
    return tear->firstSlot;
}

void LeaveOutTornStretch(qint64 index, const char* record, RecordSampleArray& samples, int count)
{
    const auto tear = FindRecordTear(index, record);
    if (!tear)
        return;
    // Only the first count entries hold samples of this record; they are matched by slot, not
    // index, since untaken slots were skipped when they were read.
    for (int i = 0; i < count; ++i) {
        StoredSample& s = samples[static_cast<size_t>(i)];
        if (s.slot >= tear->firstSlot)
            s.temperature = s.setpoint = {StoredNumberKind::Failed, kFailedSample};
    }
}
