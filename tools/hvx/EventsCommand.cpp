#include "EventsCommand.h"

#include "Errors.h"
#include "EventJournal.h"
#include "JournalLine.h"
#include "JournalReader.h"
#include "TimeRange.h"

QString EventsCommandHelp()
{
    return "Prints the event journal that harvix and harvix-recorder write, one\n"
           "event per line: the local time with its UTC offset, the event word and\n"
           "its text, separated by TABs. FILE is the journal; without it\n"
           "$XDG_STATE_HOME/harvix/events.log (~/.local/state/harvix/events.log).\n"
           "--since T   only the events from T on: an ISO date (2026-12-17) or\n"
           "            date and time (2026-12-17T02:00), local time unless an\n"
           "            offset (+01:00) or Z is given. Lines that are not events\n"
           "            are then left out and counted on standard error.\n"
           "Words: " +
           [] {
               QStringList words;
               for (const QString& w : JournalWord::All)
                   words << w;
               return words.join(", ");
           }() +
           ".";
}

int RunEventsCommand(const QStringList& arguments, const HvxStreams& io)
{
    QString path;
    QString since;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--since") {
            if (i + 1 >= arguments.size() || !since.isEmpty())
                return HvxBadUsage(io, "--since wants a date or a date and time, once");
            since = arguments[++i];
        } else if (arguments[i].startsWith("--")) {
            return HvxBadUsage(io, QString("unknown option '%1' for events").arg(arguments[i]));
        } else if (path.isEmpty()) {
            path = arguments[i];
        } else {
            return HvxBadUsage(io, "events takes one journal file");
        }
    }
    if (path.isEmpty())
        path = EventJournal::DefaultPath();
    LocalTimeMapper mapper(QTimeZone::systemTimeZone());
    std::optional<qint64> fromMs;
    if (!since.isEmpty()) {
        fromMs = ParseTimeBound(since, BoundSide::From, mapper);
        if (!fromMs)
            return HvxBadUsage(io, QString("--since '%1' is not an ISO date (2026-12-17) or date and time").arg(since));
    }

    JournalReader journal(path);  // a FIFO must not hold hvx
    qint64 skipped = 0;
    QByteArray raw;
    while (journal.Next(raw)) {
        if (fromMs) {
            const std::optional<JournalEvent> event = ParseEventJournalLine(QString::fromUtf8(raw).trimmed());
            if (!event) {
                ++skipped;
                continue;
            }
            if (event->time.utcMs < *fromMs)
                continue;
        }
        raw.append('\n');
        io.out.Write(raw);
    }
    if (skipped > 0)
        io.Err(QString("%1: %2 lines that are not events left out\n").arg(path).arg(skipped));
    if (journal.OverlongLines() > 0)
        io.Err(QString("%1: %2 lines longer than %3 bytes left out\n")
                   .arg(path)
                   .arg(journal.OverlongLines())
                   .arg(JournalReader::kMaxLineBytes));
    return kHvxOk;
}
