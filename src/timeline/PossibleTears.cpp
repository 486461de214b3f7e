/*
 * Words the doubt that FindPossibleTear raises about a record and hands it to a caller-given
 * report. The finding names the two samples on either side of the boundary by their stored
 * minutes, read straight from the record's bytes.
 */
#include "PossibleTears.h"

#include <QDateTime>

namespace {

QString MinuteText(const char* record, int slot)
{
    // Sample times lie as 8-byte doubles one after another from SampleTimes, so slot n's time is 8
    // × n bytes in.
    const TDateTime time = ReadLittleEndianDouble(record + LogRecordLayout::SampleTimes + 8 * slot);
    return ToQDateTime(time).toString("yyyy-MM-dd HH:mm");
}

}  // namespace

QString PossibleTearFinding(qint64 index, const char* record, const PossibleTear& tear)
{
    // A step of zero minutes means both samples show one minute; any other value is worded as the
    // times running backwards.
    const QString what = tear.minutesApart == 0
                             ? QString("are both in the minute %1").arg(MinuteText(record, tear.firstSlot))
                             : QString("run backwards from %1 to %2")
                                   .arg(MinuteText(record, tear.previousSlot), MinuteText(record, tear.firstSlot));
    return QString("record %1: possibly torn by a write cut short at byte %2, a disk sector boundary: samples %3 "
                   "and %4 %5; unless the clock was set back there, the samples from %4 on may carry the readings "
                   "of other minutes")
        .arg(index)
        .arg(tear.offset)
        .arg(tear.previousSlot)
        .arg(tear.firstSlot)
        .arg(what);
}

int ReportPossibleTear(qint64 index, const char* record, const std::function<void(const QString&)>& report)
{
    const auto tear = FindPossibleTear(index, record);
    if (!tear)
        return -1;
    report(PossibleTearFinding(index, record, *tear));
    return tear->firstSlot;
}
