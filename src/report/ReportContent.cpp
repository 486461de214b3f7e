#include "ReportContent.h"

#include "JournalReader.h"

namespace {

// Both figures and graph from the one pass.
class BothSinks : public MinuteSink {
public:
    BothSinks(MinuteSink& a, MinuteSink& b) : a_(a), b_(b) {}
    void Minute(const MinuteSample& sample) override
    {
        a_.Minute(sample);
        b_.Minute(sample);
    }

private:
    MinuteSink& a_;
    MinuteSink& b_;
};

void ReadAlarms(const QString& path, const TimeRange& range, ReportContent& content)
{
    JournalReader journal(path);
    QByteArray raw;
    while (journal.Next(raw)) {
        const QString line = QString::fromUtf8(raw);
        const QStringView view(line);
        if (view.trimmed().isEmpty())
            continue;
        const std::optional<JournalEvent> event = ParseEventJournalLine(view);
        if (!event) {
            ++content.unreadableJournalLines;
            continue;
        }
        if (IsAlarmEvent(*event) && range.Contains(event->time))
            content.alarms.push_back(*event);
    }
    // Lines too long to be the program's are left unread, and said.
    content.unreadableJournalLines += journal.OverlongLines();
}

}  // namespace

ReportContent LoadReportContent(const ReportRequest& request)
{
    ReportContent content{request, {}, MinuteBuckets(request.range, request.graphColumns), {}, 0,
                          QDateTime::currentDateTimeUtc()};
    PeriodStatisticsSink statistics(request.range, request.tolerance);
    BothSinks both(statistics, content.buckets);
    LocalTimeMapper mapper(request.zone);
    StreamMinuteTimeline(request.logPath, mapper, both);
    content.statistics = statistics.Result();
    if (!request.journalPath.isEmpty())
        ReadAlarms(request.journalPath, request.range, content);
    return content;
}
