/*
 * Turns one journal line into its time, word and text. A line is refused for a wrong shape, a date
 * or time that does not exist, an offset above 14 hours, or an unknown word. It also sorts alarm
 * events by the prefix of their word and the kind at the start of their text.
 */
#include "EventJournalLine.h"

#include "EventJournal.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>

std::optional<JournalEvent> ParseEventJournalLine(QStringView line)
{
    if (line.endsWith(u'\r'))
        line.chop(1);
    // Only the first two tabs split the line, so the text may contain tabs of its own.
    const qsizetype firstTab = line.indexOf(u'\t');
    const qsizetype secondTab = firstTab < 0 ? -1 : line.indexOf(u'\t', firstTab + 1);
    if (secondTab < 0)
        return std::nullopt;

    // Exact digit widths, then either Z or a signed hh:mm offset.
    static const QRegularExpression shape(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|([+-])(\\d{2}):(\\d{2}))$");
    const QRegularExpressionMatch m = shape.match(line.first(firstTab));
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // Refuses dates and times that pass the pattern but do not exist, such as 2026-02-30 or
    // 25:00:00.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    if (m.captured(7) != "Z") {
        const int hours = m.captured(9).toInt(), minutes = m.captured(10).toInt();
        if (hours > 14 || minutes > 59)
            return std::nullopt;
        // "+01:30" gives (60 + 30) * 60 = 5400 s; "-05:00" gives -18000 s.
        offset = (hours * 60 + minutes) * 60 * (m.captured(8) == "-" ? -1 : 1);
    }

    JournalEvent event;
    event.word = line.sliced(firstTab + 1, secondTab - firstTab - 1).toString();
    if (std::find(std::begin(JournalWord::All), std::end(JournalWord::All), event.word) == std::end(JournalWord::All))
        return std::nullopt;
    event.text = line.sliced(secondTab + 1).toString();
    // Wall-clock milliseconds from the day count and the time of day. Subtracting the offset gives
    // UTC: 02:13:05+01:00 becomes 01:13:05 UTC.
    const qint64 localMs = (date.toJulianDay() - 2440588) * qint64{86400000} + time.msecsSinceStartOfDay();
    event.time = {localMs - offset * qint64{1000}, offset};
    return event;
}

bool IsAlarmEvent(const JournalEvent& event) { return event.word.startsWith("alarm-"); }

QString AlarmKind(const JournalEvent& event)
{
    if (!IsAlarmEvent(event))
        return {};
    // The kind must be followed by a colon, so a text starting "deviations" has no kind.
    for (const char* kind : {"deviation", "communication"})
        if (event.text.startsWith(QLatin1String(kind) + ':'))
            return kind;
    return {};
}
