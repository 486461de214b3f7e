#pragma once
// Everything a period report shows, gathered in one pass over the log.
#include "JournalLine.h"
#include "MinuteBuckets.h"
#include "PeriodStatistics.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <vector>

struct ReportRequest {
    QString logPath;
    TimeRange range;          // bounded
    QTimeZone zone;           // the zone the log was written in
    double tolerance = 1.0;   // °C from the setpoint
    QString journalPath;      // the event journal; empty when none is given
    int graphColumns = 1200;  // slices of the period in the graph
};

// The clock changes a report keeps for its list; the rest are only counted.
constexpr size_t kReportClockChanges = 8;

struct ReportContent {
    ReportRequest request;
    PeriodStatistics statistics;
    MinuteBuckets buckets;
    std::vector<JournalEvent> alarms;  // alarm events in the period, in journal order
    // Changes in the period (ChangeText.h: settings, programs, keys, logs),
    // in journal order.
    std::vector<JournalEvent> changes;
    // The clock changes between minutes in the period, the first few of them,
    // and how many there are in all.
    std::vector<ClockChange> clockChanges;
    qint64 clockChangeCount = 0;
    qint64 unreadableJournalLines = 0;
    // What the log's seal proves, one line; empty when it was not checked.
    QString sealStatus;
    QDateTime createdAt;
};

// Reads the log (and the journal, when given). A file that cannot be read
// raises EInOutError (kIoNotRegularFile for anything but a regular file); a journal that cannot be
// opened raises HarvixError naming it.
ReportContent LoadReportContent(const ReportRequest& request);
