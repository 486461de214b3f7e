/*
 * Builds and parses the TAB-separated journal line, keeping the writer's and the reader's forms
 * together, and reads the alarm kind back from an alarm event's text.
 */
#include "JournalLine.h"

#include "IsoTime.h"
#include "JournalChain.h"
#include "OneLine.h"

#include <algorithm>

QString FormatJournalLine(const JournalEvent& event)
{
    // Only the text goes through OneLine. The chain field is appended only when present, so
    // JournalLine's output is exactly the body that NextField hashes.
    QString line = IsoLocalTime(event.time) + '\t' + event.word + '\t' + OneLine(event.text);
    if (!event.chain.isEmpty())
        line += '\t' + event.chain;
    return line;
}

QString JournalLine(TDateTime localTime, const QString& word, const QString& text)
{
    return FormatJournalLine({InstantOfLocalTime(localTime), word, text, {}});
}

std::optional<JournalEvent> ParseEventJournalLine(QStringView line)
{
    if (line.endsWith(u'\r'))
        line.chop(1);
    const qsizetype firstTab = line.indexOf(u'\t');
    const qsizetype secondTab = firstTab < 0 ? -1 : line.indexOf(u'\t', firstTab + 1);
    if (secondTab < 0)
        return std::nullopt;
    const std::optional<Instant> time = ParseIsoLocalTime(line.first(firstTab));
    if (!time)
        return std::nullopt;
    JournalEvent event;
    event.time = *time;
    event.word = line.sliced(firstTab + 1, secondTab - firstTab - 1).toString();
    // A word outside JournalWord::All rejects the line, so a stray tab-separated line is not read
    // as an event.
    if (std::find(std::begin(JournalWord::All), std::end(JournalWord::All), event.word) == std::end(JournalWord::All))
        return std::nullopt;
    QStringView rest = line.sliced(secondTab + 1);
    // The chain is looked for only after the second TAB, and only when the part behind the last
    // TAB has the field's form. Otherwise everything after the word, TABs included, is the text.
    const qsizetype lastTab = rest.lastIndexOf(u'\t');
    if (lastTab >= 0 && JournalChain::IsField(rest.sliced(lastTab + 1))) {
        event.chain = rest.sliced(lastTab + 1).toString();
        rest = rest.first(lastTab);
    }
    event.text = rest.toString();
    return event;
}

QString AlarmEventText(AlarmKind kind, const QString& detail) { return AlarmKindName(kind) + ": " + detail; }

bool IsAlarmEvent(const JournalEvent& event)
{
    return event.word == JournalWord::AlarmRaised || event.word == JournalWord::AlarmAcknowledged ||
           event.word == JournalWord::AlarmCleared;
}

std::optional<AlarmKind> AlarmKindOf(const JournalEvent& event)
{
    if (!IsAlarmEvent(event))
        return std::nullopt;
    // The kind is the text up to the first colon: "deviation: 34.10 °C" gives "deviation", and a
    // text without a colon gives none.
    const qsizetype colon = event.text.indexOf(u':');
    return colon < 0 ? std::nullopt : AlarmKindFromName(QStringView(event.text).first(colon));
}
