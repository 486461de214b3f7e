/*
 * Implements the events subcommand, which either prints the event journal or checks its hash chain
 * and seal signatures. RunEventsCommand reads the options by hand, refuses combinations that do
 * not fit together, then takes one of two paths. With --verify it hands the file to VerifyChain,
 * which feeds every line to a JournalChainCheck and a JournalSealCheck. Findings go to standard
 * output and the summary to standard error. Otherwise JournalReader streams the raw lines to
 * io.out, filtered by --since and --changes when either is given.
 */
#include "EventsCommand.h"

#include "ChangeText.h"
#include "Errors.h"
#include "EventJournal.h"
#include "HvxLogOptions.h"
#include "JournalChainCheck.h"
#include "JournalLine.h"
#include "JournalReader.h"
#include "JournalSeal.h"
#include "TimeRange.h"
#include "VerifyCommand.h"

// The list of words is built from JournalWord::All at each call, joined with ", ", so the help
// always names the words the journal knows.
QString EventsCommandHelp()
{
    return "Prints the event journal that harvix and harvix-recorder write, one\n"
           "event per line: the local time with its UTC offset, the event word,\n"
           "its text and the chain field (see --verify; lines of earlier versions\n"
           "have none), separated by TABs. FILE is the journal; without it\n"
           "$XDG_STATE_HOME/harvix/events.log (~/.local/state/harvix/events.log).\n"
           "--since T   only the events from T on: an ISO date (2026-12-17) or\n"
           "            date and time (2026-12-17T02:00), local time unless an\n"
           "            offset (+01:00) or Z is given. Lines that are not events\n"
           "            are then left out and counted on standard error.\n"
           "--changes   only the trail of changes: settings changed and by whom\n"
           "            (setting-changed, and a recorder's first settings), programs\n"
           "            started and stopped, seal keys made, logs made and gone on\n"
           "            with. Goes with --since.\n"
           "--verify    checks the chain instead of printing: every line the\n"
           "            programs write ends in a field that follows from the line\n"
           "            before it. Prints the first line that breaks the chain and\n"
           "            whether it looks edited (or a line before it removed), put\n"
           "            in, or swapped with the next, and every stretch of lines\n"
           "            without the field behind chained lines. Lines of earlier\n"
           "            versions before the chain begins are counted, no finding.\n"
           "            Lines cut off the journal's end cannot be seen.\n"
           "            What the chain proves: the field is an unkeyed hash, so it\n"
           "            shows damage and careless edits, but whoever may write the\n"
           "            journal can rewrite it whole, fields and all, or strip\n"
           "            them. Lines signed with the seal key (sealed-journal, one at\n"
           "            each checkpoint of a log's seal) are checked too: each must\n"
           "            sign the field of the line before it, which no rewrite of\n"
           "            the lines before it can keep.\n"
           "--key PUBLIC  with --verify: the lab's public key (\"hvx seal-key\"\n"
           "            prints it); the signed lines must be signed with it, and a\n"
           "            journal without any (rewritten, or its fields stripped) is\n"
           "            a finding. Without it the lines' own key is taken, which\n"
           "            proves only that the journal and its signatures agree.\n"
           "            Exit status: 0 clean, 1 findings, 2 the journal cannot be\n"
           "            read.\n"
           "Words: " +
           [] {
               QStringList words;
               for (const QString& w : JournalWord::All)
                   words << w;
               return words.join(", ");
           }() +
           ".";
}

namespace {

// Exit status is kHvxOk, kVerifyFindings or kVerifyUnreadable. Findings of both checks are printed
// on standard output as soon as they are found, and the summary goes to standard error at the end.
int VerifyChain(const QString& path, const std::optional<QByteArray>& key, const HvxStreams& io)
{
    JournalChainCheck check([&](const ChainFinding& finding) { io.Out(ChainFindingText(finding) + '\n'); });
    // The seal check's notes are kept back and printed only after all findings, so they do not
    // interleave with them.
    QStringList notes;
    JournalSealCheck signatures(
        key, [&](const QString& finding) { io.Out(finding + '\n'); }, [&](const QString& note) { notes << note; });
    try {
        // The chain checker sees every line through CheckJournalFile, and each line is also handed
        // to the signature check through the callback.
        CheckJournalFile(path, check, [&](QByteArrayView line) { signatures.Add(line); });
    } catch (const HarvixError& e) {
        // Findings already buffered are written out before the error goes to standard error, so
        // they appear before it.
        io.out.Flush();
        io.Err(HvxFileErrorText(path, e) + '\n');
        return kVerifyUnreadable;
    }
    // Both checks are finished only after the whole file was read, and before their counts and
    // findings are used below.
    check.Finish();
    signatures.Finish();
    io.out.Flush();
    for (const QString& note : notes)
        io.Err("note: " + note + '\n');
    // For example "events.log: 120 lines, 118 chained, 2 unchained before the chain begins, 3
    // signed, no findings". The middle part is left out when no line comes before the chain.
    QString summary = QString("%1: %2 lines, %3 chained").arg(path).arg(check.Lines()).arg(check.ChainedLines());
    if (check.LinesBeforeChain() > 0)
        summary += QString(", %1 unchained before the chain begins").arg(check.LinesBeforeChain());
    summary += QString(", %1 signed").arg(signatures.SignedLines());
    // Chain and signature findings count together, so a single finding of either kind gives
    // kVerifyFindings.
    const qint64 findings = check.Findings() + signatures.Findings();
    if (findings == 0) {
        io.Err(summary + ", no findings\n");
        return kHvxOk;
    }
    io.Err(summary + QString(", %1 findings\n").arg(findings));
    return kVerifyFindings;
}

}  // namespace

// Options may come in any order. A non-option argument is the journal file, and only one is
// allowed. --key and --since may each be given once, and any other argument starting with "--" is
// refused.
int RunEventsCommand(const QStringList& arguments, const HvxStreams& io)
{
    QString path;
    QString since;
    bool verify = false;
    bool changes = false;
    std::optional<QString> keyText;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--verify") {
            verify = true;
        } else if (arguments[i] == "--changes") {
            changes = true;
        } else if (arguments[i] == "--key") {
            // The check covers both a missing value and a second --key.
            if (i + 1 >= arguments.size() || keyText)
                return HvxBadUsage(io, "--key wants the lab's public key, once");
            keyText = arguments[++i];
        } else if (arguments[i] == "--since") {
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
    // These checks come after the loop, so they hold whatever order the options were given in.
    if (keyText && !verify)
        return HvxBadUsage(io, "--key goes with --verify");
    if (verify) {
        if (!since.isEmpty() || changes)
            return HvxBadUsage(io, "--verify checks the whole journal; it takes no --since or --changes");
        std::optional<QByteArray> key;
        if (keyText) {
            // ParsePublicKey returning nothing makes the key text bad usage, not a failure to
            // read.
            key = ParsePublicKey(*keyText);
            if (!key)
                return HvxBadUsage(io, QString("--key '%1' is not a public key (44 characters of base64, as \"hvx "
                                               "seal-key\" prints it)")
                                           .arg(*keyText));
        }
        return VerifyChain(path, key, io);
    }
    // The system zone is used, so a --since value without an offset or Z is read as local
    // wall-clock time.
    LocalTimeMapper mapper(QTimeZone::systemTimeZone());
    std::optional<qint64> fromMs;
    if (!since.isEmpty()) {
        // From is passed as the side, so the value is read as the start of the period.
        fromMs = ParseTimeBound(since, BoundSide::From, mapper);
        if (!fromMs)
            return HvxBadUsage(io, QString("--since '%1' is not an ISO date (2026-12-17) or date and time").arg(since));
    }

    JournalReader journal(path);  // a FIFO must not hold hvx
    qint64 skipped = 0;
    QByteArray raw;
    while (journal.Next(raw)) {
        // Lines are parsed only when a filter is active. Without one, every line, event or not, is
        // copied unchanged and nothing is counted as skipped.
        if (fromMs || changes) {
            // Only the trimmed text is parsed; the raw bytes written below stay as they were read.
            const std::optional<JournalEvent> event = ParseEventJournalLine(QString::fromUtf8(raw).trimmed());
            if (!event) {
                ++skipped;
                continue;
            }
            // An event stamped exactly at the --since bound is kept, because only events strictly
            // earlier are dropped.
            if ((fromMs && event->time.utcMs < *fromMs) || (changes && !IsChangeWord(event->word)))
                continue;
        }
        // Each written line gets one '\n' added here.
        raw.append('\n');
        io.out.Write(raw);
    }
    // The skip counts go to standard error after the output, so the printed lines stay pure
    // journal lines.
    if (skipped > 0)
        io.Err(QString("%1: %2 lines that are not events left out\n").arg(path).arg(skipped));
    if (journal.OverlongLines() > 0)
        io.Err(QString("%1: %2 lines longer than %3 bytes left out\n")
                   .arg(path)
                   .arg(journal.OverlongLines())
                   .arg(JournalReader::kMaxLineBytes));
    return kHvxOk;
}
