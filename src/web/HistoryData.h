#pragma once
// What the /history page shows of a period, gathered in one pass over the
// log with the timeline's own readers (the minutes as "hvx csv" reads them,
// clock passes and failed minutes included), the journal's alarm lines and
// the seal's line. Memory stays bounded whatever the period: the graph's
// slices are a fixed number, and the alarms listed are capped.
#include "HistorySources.h"
#include "JournalLine.h"
#include "MinuteBuckets.h"
#include "PeriodStatistics.h"

#include <vector>

inline constexpr int kHistoryGraphColumns = 1500;  // a day is one a minute
inline constexpr size_t kHistoryListedAlarms = 200;

struct HistoryData {
    HistoryData(QString name, MinuteBuckets slices) : logName(std::move(name)), buckets(std::move(slices)) {}
    QString logName;  // the file's name, without its folder
    PeriodStatistics statistics;
    MinuteBuckets buckets;
    qint64 clockSetBacks = 0;  // in the period
    // Alarm lines of the period (raised, acknowledged, cleared), the first
    // kHistoryListedAlarms of them in journal order, and how many in all.
    std::vector<JournalEvent> alarms;
    qint64 alarmCount = 0;
    bool journalGiven = false;
    QString journalProblem;  // the journal could not be read: why
    QString logProblem;      // the log could not be read to its end: why
    QString sealLine;        // as "hvx report" prints it
    qint64 sealCheckedMs = 0;  // when that line was checked (UTC ms)
};

class SealLineMemo;

// Runs on any thread: it only reads files. `seal`: where the seal's line is
// remembered between pages; none: checked now. `nowMs`: the clock's UTC ms.
HistoryData CollectHistory(const HistorySources& sources, const TimeRange& range, SealLineMemo* seal = nullptr,
                           qint64 nowMs = 0);
