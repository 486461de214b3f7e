/*
 * Gathers what the history page shows of one period: the log's minutes are streamed once through
 * one sink that feeds both the period's statistics and the graph's buckets, the journal is read
 * for alarm events, and the seal's line is checked last, through the memo when one is given. A
 * source that fails leaves its reason in the result, and the rest is still gathered.
 */
#include "HistoryData.h"

#include "Errors.h"
#include "JournalReader.h"
#include "SealKey.h"
#include "SealLineMemo.h"
#include "SealStatusLine.h"

#include <QFileInfo>

namespace {

// Hands each minute to both readers of the single pass, and counts clock set-backs into the page's
// data.
class PageSinks : public MinuteSink {
public:
    PageSinks(PeriodStatisticsSink& statistics, MinuteBuckets& buckets, HistoryData& data, const TimeRange& range)
        : statistics_(statistics), buckets_(buckets), data_(data), range_(range)
    {
    }
    void Minute(const MinuteSample& sample) override
    {
        statistics_.Minute(sample);
        buckets_.Minute(sample);
    }
    void ClockChanged(const ClockChange& change) override
    {
        // A set-back counts when either side of the jump falls in the period, so one that jumps
        // into the period from a time after it is counted too.
        if (change.kind == ClockChange::Kind::SetBack &&
            (range_.Contains(change.before.time) || range_.Contains(change.after.time)))
            ++data_.clockSetBacks;
    }

private:
    PeriodStatisticsSink& statistics_;
    MinuteBuckets& buckets_;
    HistoryData& data_;
    const TimeRange& range_;
};

void ReadAlarms(const QString& path, const TimeRange& range, HistoryData& data)
{
    JournalReader journal(path);
    QByteArray raw;
    while (journal.Next(raw)) {
        const std::optional<JournalEvent> event = ParseEventJournalLine(QString::fromUtf8(raw));
        // Lines that do not parse are skipped, as are events that are not alarms or fall outside
        // the period.
        if (!event || !IsAlarmEvent(*event) || !range.Contains(event->time))
            continue;
        // Every alarm in the period is counted, but only the first kHistoryListedAlarms are kept,
        // so memory stays bounded however long the period.
        ++data.alarmCount;
        if (data.alarms.size() < kHistoryListedAlarms)
            data.alarms.push_back(*event);
    }
}

}  // namespace

HistoryData CollectHistory(const HistorySources& sources, const TimeRange& range, SealLineMemo* seal, qint64 nowMs)
{
    HistoryData data(QFileInfo(sources.logPath).fileName(), MinuteBuckets(range, kHistoryGraphColumns));
    PeriodStatisticsSink statistics(range, sources.tolerance);
    PageSinks sinks(statistics, data.buckets, data, range);
    LocalTimeMapper mapper(sources.zone);
    // A log that fails part way still gives statistics and buckets for the minutes read before the
    // failure; the page shows the reason beside them.
    try {
        // The timeline runs over the period's records only (a few of a
        // ten-year log's 43,800 for a day); the page shows no clock passes.
        StreamMinuteTimelineNear(sources.logPath, range, mapper, sinks);
    } catch (const HarvixError& e) {
        data.logProblem = e.Message();
    }
    data.statistics = statistics.Result();

    data.journalGiven = !sources.journalPath.isEmpty();
    if (data.journalGiven) {
        try {
            ReadAlarms(sources.journalPath, range, data);
        } catch (const HarvixError& e) {
            data.journalProblem = e.Message();
        }
    }

    std::optional<QByteArray> key;
    if (!sources.publicKey.isEmpty()) {
        key = ParsePublicKey(sources.publicKey);
        // A key that is given but does not parse stops here: no check is run and sealCheckedMs
        // stays 0, so the page shows no check time.
        if (!key) {
            data.sealLine = "not checked: the public key given is not one";
            return data;
        }
    }
    const auto check = [&] {
        try {
            return SealStatusLine(sources.logPath, key);
        } catch (const HarvixError& e) {
            return "not checked: " + e.Message();
        }
    };
    if (seal) {
        const SealLineMemo::Checked checked = seal->Line(sources.logPath, key, nowMs, check);
        data.sealLine = checked.line;
        data.sealCheckedMs = checked.checkedMs;
    } else {
        data.sealLine = check();
    }
    return data;
}
