/*
 * Implements the csv command. Its help text joins a description of the columns with the shared
 * period and zone help. Running it parses the log options, accepting --from, --to and --tz with
 * the --utc flag, and passes the file, range and zone to WriteMinuteCsv, which writes the rows to
 * the output stream.
 */
#include "CsvCommand.h"

#include "HvxLogOptions.h"
#include "MinuteCsv.h"

QString CsvCommandHelp()
{
    // The column description comes first, then HvxPeriodHelp and HvxZoneHelp, then the --utc note;
    // a change to either shared text shows here too.
    return "Writes every logged minute of the file, in the order logged, as CSV\n"
           "(RFC 4180, CR LF line ends) on standard output, with the header\n"
           "  time,temperature_c,setpoint_c,block,clock_pass\n"
           "time: ISO 8601 local time with its UTC offset, 2026-10-25T02:30:00+01:00,\n"
           "  so the two passes through an autumn's repeated hour stay apart;\n"
           "temperature_c, setpoint_c: the stored numbers with \".\" as the decimal\n"
           "  mark whatever the region; a failed sample is an empty field;\n"
           "block: the record the minute was taken from, counting from 0;\n"
           "clock_pass: how often the computer's clock had been set back before the\n"
           "  minute (0 while it never was). The rows are in time order within a\n"
           "  pass; after a set back the times start again from earlier, so rows\n"
           "  of different passes may show the same time. Every one is kept: they\n"
           "  are other readings. \"hvx verify\" names each clock change.\n"
           "A minute appears once: where records overlap (a record not filled to the\n"
           "end repeats minutes of the record before it), it is taken from the\n"
           "newest record that holds it. Slots never sampled are left out.\n"
           "The file is read in constant memory, whatever its length.\n" +
           HvxPeriodHelp() + "\n" + HvxZoneHelp() +
           "\n"
           "\n"
           "--utc        shows the times in UTC (2026-10-25T01:30:00+00:00) instead of\n"
           "             the zone's wall-clock time. LibreOffice Calc 7.4 reads a time\n"
           "             with an offset as text, and as a date column it takes the\n"
           "             offset for hundredths of a second; with --utc and column A\n"
           "             imported as \"Date (YMD)\" the cells are the exact instants\n"
           "             (import the numbers as \"US English\" on desktops with a\n"
           "             decimal comma).\n"
           "A file that cannot be read fails with status 1 after the rows read before.";
}

int RunCsvCommand(const QStringList& arguments, const HvxStreams& io)
{
    QString error;
    const auto parsed = ParseHvxLogArguments(arguments, {"--from", "--to", "--tz"}, {"--utc"}, error);
    // A failed parse gives no value and leaves its message in error, which is reported as bad
    // usage.
    if (!parsed)
        return HvxBadUsage(io, error);

    try {
        // Rows go out as they are read. On a read error the rows already written stay on the
        // output, and the status is still failure, as the help text says.
        WriteMinuteCsv(parsed->file, parsed->range, parsed->zone, parsed->flags.contains("--utc") ? CsvTimes::Utc : CsvTimes::Local,
                       io.out);
    } catch (const HarvixError& e) {
        io.Err(HvxFileErrorText(parsed->file, e) + '\n');
        return kHvxFailed;
    }
    return kHvxOk;
}
