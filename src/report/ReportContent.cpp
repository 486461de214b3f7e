/*
 * Gathers a period report's content in one pass over the log. The minute timeline is streamed
 * once, and ReportSinks hands each minute both to the period statistics and to the graph's
 * buckets, while also keeping the clock changes that touch the period. After that, the event
 * journal, when one is given, is read for the alarms and changes in the period.
 */
#include "ReportContent.h"

#include "ChangeText.h"
#include "JournalReader.h"

namespace {

// Figures, graph and clock changes from the one pass.
class ReportSinks : public MinuteSink {
public:
    // Holds references only, so both sinks and the content must outlive it; LoadReportContent
    // keeps all three as locals around the one streaming call.
    ReportSinks(MinuteSink& a, MinuteSink& b, ReportContent& content) : a_(a), b_(b), content_(content) {}
    void Minute(const MinuteSample& sample) override
    {
        a_.Minute(sample);
        b_.Minute(sample);
    }
    void ClockChanged(const ClockChange& change) override
    {
        const TimeRange& range = content_.request.range;
        // A change counts when either side of it lies in the period, so one that crosses the
        // period's start or end is still kept.
        if (!range.Contains(change.before.time) && !range.Contains(change.after.time))
            return;
        // Every change in the period is counted, but only the first kReportClockChanges (8) are
        // stored; the page tells how many more there are.
        ++content_.clockChangeCount;
        if (content_.clockChanges.size() < kReportClockChanges)
            content_.clockChanges.push_back(change);
    }

private:
    MinuteSink& a_;
    MinuteSink& b_;
    ReportContent& content_;
};

void ReadAlarms(const QString& path, const TimeRange& range, ReportContent& content)
{
    JournalReader journal(path);
    QByteArray raw;
    while (journal.Next(raw)) {
        const QString line = QString::fromUtf8(raw);
        const QStringView view(line);
        // Blank lines are skipped without being counted as unreadable.
        if (view.trimmed().isEmpty())
            continue;
        const std::optional<JournalEvent> event = ParseEventJournalLine(view);
        if (!event) {
            ++content.unreadableJournalLines;
            continue;
        }
        // Unparseable lines are counted before the range check, because their time is unknown; so
        // they are counted even when they belong outside the period.
        if (!range.Contains(event->time))
            continue;
        // Because of the else, an event that is both an alarm and a change word is listed only
        // among the alarms.
        if (IsAlarmEvent(*event))
            content.alarms.push_back(*event);
        else if (IsChangeWord(event->word))
            content.changes.push_back(*event);
    }
    // Lines too long to be the program's are left unread, and said.
    content.unreadableJournalLines += journal.OverlongLines();
}

}  // namespace

ReportContent LoadReportContent(const ReportRequest& request)
{
    // The fields are in ReportContent's order. sealStatus stays empty, so the page leaves out the
    // seal line unless a caller fills it in. createdAt is the current time in UTC.
    ReportContent content{request, {}, MinuteBuckets(request.range, request.graphColumns), {}, {}, {}, 0, 0, {},
                          QDateTime::currentDateTimeUtc()};
    PeriodStatisticsSink statistics(request.range, request.tolerance);
    ReportSinks both(statistics, content.buckets, content);
    LocalTimeMapper mapper(request.zone);
    StreamMinuteTimeline(request.logPath, mapper, both);
    content.statistics = statistics.Result();
    // The journal is optional and is read after the log, so its lines are matched against the same
    // range.
    if (!request.journalPath.isEmpty())
        ReadAlarms(request.journalPath, request.range, content);
    return content;
}
