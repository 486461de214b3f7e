/*
 * Runs hvx verify in one of two modes, chosen by the --seal flag. Without it, LogVerifier walks
 * the log, printing each finding on stdout, its gap notes on stdout with a "note: " prefix, and a
 * count summary on stderr. With it, RunSealCheck parses the optional public key, collects the
 * event journal's seal witnesses and lets SealVerifier compare the log with its seal, printing
 * findings on stdout and notes on stderr. Both modes end in 0, kVerifyFindings or
 * kVerifyUnreadable, and flush stdout before an error or summary goes to stderr.
 */
#include "VerifyCommand.h"

#include "HvxLogOptions.h"
#include "JournalLine.h"
#include "JournalReader.h"
#include "JournalWords.h"
#include "LogVerifier.h"
#include "SealKey.h"
#include "SealVerifier.h"

QString VerifyCommandHelp()
{
    return "Checks every record and prints one line per finding:\n"
           "  the size is not a whole number of records, or the file is empty;\n"
           "  a text slot's length byte is above 10;\n"
           "  a filled sample's text is neither a number (\".\" or \",\" decimal\n"
           "    mark) nor the failed-sample marker -1000;\n"
           "  a time is NaN, infinite or outside the years 1900 to 2200;\n"
           "  a record's filled samples in the same minute, or the clock set back\n"
           "    between them (a clock change in the zone is no finding); each\n"
           "    line names both samples, both times and how far;\n"
           "  a record possibly torn by a write cut short: its times repeat a\n"
           "    minute or run backwards exactly at a disk sector boundary (the\n"
           "    readings are shown as stored all the same);\n"
           "  a record's first sample lies before the previous record's last one\n"
           "    (unless the record repeats it): the clock was set back between;\n"
           "  a period ends before it starts, or starts before the previous\n"
           "    record's period ended;\n"
           "  a sample taken after its block started and after the extremes were\n"
           "    last reset lies outside the record's MaxTemp and MinTemp (where\n"
           "    those were set).\n"
           "Samples more than a minute apart (the port was reopened, the computer\n"
           "slept, or its clock was set forward) are no damage: each such gap is a\n"
           "line starting \"note: \", which does not count as a finding.\n" +
           HvxZoneHelp() +
           "\n"
           "--seal       checks the log against its seal (FILE.seal) instead: the\n"
           "             chain of its minutes recomputed from the log and compared\n"
           "             with every signed checkpoint. Names the first hour whose\n"
           "             minutes differ from what was sealed, minutes added or\n"
           "             removed, a log cut short, minutes not sealed, and each seal\n"
           "             line that is damaged, out of order or signed by another key.\n"
           "             Each record is sealed whole when it is complete (every slot,\n"
           "             filled or empty, its extremes and its period); the seal names\n"
           "             the incubator and the log's own id, which it prints.\n"
           "--key PUBLIC  the lab's public key (\"hvx seal-key\" prints it): every\n"
           "             checkpoint must be signed with it. Without it the seal's own\n"
           "             key is taken, which proves only that log and seal agree.\n"
           "--name NAME  the incubator the log is said to be of: a seal made for\n"
           "             another incubator is a finding.\n"
           "--events FILE  the event journal: the last checkpoint of this log that\n"
           "             it witnessed (\"sealed\") must still be in the seal, so a log\n"
           "             cut short at its end together with its seal is found.\n"
           "\n"
           "Exit status: 0 clean, 1 findings, 2 the file cannot be read (also a\n"
           "FIFO, device or folder, which is refused without reading it).";
}

namespace {
// Reached only with --seal. Returns the usage status for a bad key, kVerifyUnreadable when the
// journal or the log cannot be read, and otherwise 0 or kVerifyFindings according to the summary's
// finding count.
int RunSealCheck(const HvxLogArguments& parsed, const HvxStreams& io)
{
    // Without --key the optional stays empty, and Verify receives no lab key.
    std::optional<QByteArray> key;
    if (parsed.options.contains("--key")) {
        key = ParsePublicKey(parsed.options.value("--key"));
        if (!key)
            return HvxBadUsage(io, QString("--key '%1' is not a public key (44 characters of base64, as \"hvx "
                                           "seal-key\" prints it)")
                                       .arg(parsed.options.value("--key")));
    }
    SealExpectations expect;
    expect.incubator = parsed.options.value("--name");
    if (parsed.options.contains("--events")) {
        // The journal's last witness of each log's checkpoints.
        const QString journal = parsed.options.value("--events");
        // Keyed by log id: a later witness for the same log replaces an earlier one, so the map
        // ends with the last witness the journal holds for each log.
        std::map<QString, SealWitness> witnesses;
        try {
            JournalReader reader(journal);
            QByteArray line;
            while (reader.Next(line)) {
                const std::optional<JournalEvent> event = ParseEventJournalLine(QString::fromUtf8(line));
                // Lines that do not parse as journal events, and events other than Sealed, are
                // skipped rather than failing the check; so is a Sealed event whose text
                // ParseSealWitness rejects.
                if (!event || event->word != JournalWord::Sealed)
                    continue;
                if (const auto w = ParseSealWitness(event->text))
                    witnesses[w->logId] = *w;
            }
        } catch (const HarvixError& e) {
            io.Err(HvxFileErrorText(journal, e) + '\n');
            return kVerifyUnreadable;
        }
        expect.witnesses = std::move(witnesses);
    }
    // Findings go to stdout and notes to stderr, unlike the log check below, which puts its notes
    // on stdout.
    SealVerifier verifier([&](const QString& finding) { io.Out(finding + '\n'); },
                          [&](const QString& note) { io.Err(note + '\n'); });
    SealSummary summary;
    try {
        summary = verifier.Verify(parsed.file, key, expect);
    } catch (const HarvixError& e) {
        // Flushing stdout first keeps the findings already printed ahead of the error line when
        // both streams go to one terminal.
        io.out.Flush();
        io.Err(HvxFileErrorText(parsed.file, e) + '\n');
        return kVerifyUnreadable;
    }
    io.out.Flush();
    io.Err(QString("%1: %2\n").arg(parsed.file, summary.Text()));
    return summary.findings == 0 ? kHvxOk : kVerifyFindings;
}
}  // namespace

int RunVerifyCommand(const QStringList& arguments, const HvxStreams& io)
{
    QString error;
    // --seal is the one flag; --tz, --key, --name and --events take values.
    const auto parsed = ParseHvxLogArguments(arguments, {"--tz", "--key", "--name", "--events"}, {"--seal"}, error);
    if (!parsed)
        return HvxBadUsage(io, error);
    // The three seal options are usage errors without --seal: "verify --key K log.hvx" fails with
    // "--key goes with --seal", so a key is never quietly ignored.
    for (const char* option : {"--key", "--name", "--events"})
        if (parsed->options.contains(option) && !parsed->flags.contains("--seal"))
            return HvxBadUsage(io, QString("%1 goes with --seal").arg(option));
    if (parsed->flags.contains("--seal"))
        return RunSealCheck(*parsed, io);

    // Notes get the "note: " prefix on stdout and are counted by NotesMade, but Verify returns
    // only the findings.
    LogVerifier verifier(
        parsed->zone, [&](const QString& finding) { io.Out(finding + '\n'); },
        [&](const QString& note) { io.Out("note: " + note + '\n'); });
    qint64 findings = 0;
    try {
        findings = verifier.Verify(parsed->file);
    } catch (const HarvixError& e) {
        io.out.Flush();
        io.Err(HvxFileErrorText(parsed->file, e) + '\n');
        return kVerifyUnreadable;
    }
    // The findings before the summary.
    io.out.Flush();
    // Empty when there were no notes; with 3 notes the suffix is ", 3 notes", giving for example
    // "log.hvx: 120 records, no findings, 3 notes".
    const QString notes = verifier.NotesMade() == 0 ? QString() : QString(", %1 notes").arg(verifier.NotesMade());
    if (findings == 0) {
        io.Err(QString("%1: %2 records, no findings%3\n").arg(parsed->file).arg(verifier.RecordsChecked()).arg(notes));
        return kHvxOk;
    }
    // With findings the count takes the place of "no findings", for example "log.hvx: 120 records,
    // 2 findings", and the status is kVerifyFindings.
    io.Err(QString("%1: %2 records, %3 findings%4\n")
               .arg(parsed->file)
               .arg(verifier.RecordsChecked())
               .arg(findings)
               .arg(notes));
    return kVerifyFindings;
}
