#include "VerifyCommand.h"

#include "HvxLogOptions.h"
#include "LogVerifier.h"

QString VerifyCommandHelp()
{
    return "Checks every record and prints one line per finding:\n"
           "  the size is not a whole number of records, or the file is empty;\n"
           "  a text slot's length byte is above 10;\n"
           "  a filled sample's text is neither a number (\".\" or \",\" decimal\n"
           "    mark) nor the failed-sample marker -1000;\n"
           "  a time is NaN, infinite or outside the years 1900 to 2200;\n"
           "  a record's filled samples are not one minute apart: a gap (the\n"
           "    computer slept, or its clock was set forward), the same minute\n"
           "    twice, the clock set back (a clock change in the zone is no\n"
           "    finding); each line names both samples, both times and how far;\n"
           "  a record's first sample lies before the previous record's last one\n"
           "    (unless the record repeats it): the clock was set back between;\n"
           "  a period ends before it starts, or starts before the previous\n"
           "    record's period ended;\n"
           "  a sample taken after its block started lies outside the record's\n"
           "    MaxTemp and MinTemp (where those were set).\n" +
           HvxZoneHelp() +
           "\n"
           "Exit status: 0 clean, 1 findings, 2 the file cannot be read (also a\n"
           "FIFO, device or folder, which is refused without reading it).";
}

int RunVerifyCommand(const QStringList& arguments, const HvxStreams& io)
{
    QString error;
    const auto parsed = ParseHvxLogArguments(arguments, {"--tz"}, {}, error);
    if (!parsed)
        return HvxBadUsage(io, error);

    LogVerifier verifier(parsed->zone, [&](const QString& finding) { io.Out(finding + '\n'); });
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
    if (findings == 0) {
        io.Err(QString("%1: %2 records, no findings\n").arg(parsed->file).arg(verifier.RecordsChecked()));
        return kHvxOk;
    }
    io.Err(QString("%1: %2 records, %3 findings\n").arg(parsed->file).arg(verifier.RecordsChecked()).arg(findings));
    return kVerifyFindings;
}
