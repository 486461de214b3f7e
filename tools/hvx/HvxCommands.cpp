/*
 * Builds the table of subcommands once, on the first call, through a function-local static.
 * Dispatch checks each entry's minArguments and maxArguments before calling its run function.
 */
#include "HvxCommand.h"

#include "CsvCommand.h"
#include "DumpCommand.h"
#include "EventsCommand.h"
#include "ExportCommand.h"
#include "ListCommand.h"
#include "QualifyCommand.h"
#include "ReportCommand.h"
#include "SealKeyCommand.h"
#include "VerifyCommand.h"

const std::vector<HvxCommand>& HvxCommands()
{
    // The bounds count option names and values separately. For example, csv's maximum of 8 is FILE
    // plus --from T, --to T and --tz ZONE (6) plus --utc. The order here is the order --help lists
    // them.
    static const std::vector<HvxCommand> commands = {
        {"list", "FILE", 1, 1, ListCommandHelp(), RunListCommand},
        {"dump", "FILE K", 2, 2, DumpCommandHelp(), RunDumpCommand},
        {"export", "FILE K [OUT]", 2, 3, ExportCommandHelp(), RunExportCommand},
        {"csv", "FILE [--from T] [--to T] [--tz ZONE] [--utc]", 1, 8, CsvCommandHelp(), RunCsvCommand},
        {"verify", "FILE [--tz ZONE] [--seal [--key PUBLIC] [--name NAME] [--events FILE]]", 1, 10, VerifyCommandHelp(),
         RunVerifyCommand},
        {"report", "FILE --from T --to T --out OUT.pdf|OUT.png [--tolerance C] [--events FILE] [--tz ZONE] [--key PUBLIC]", 7, 15,
         ReportCommandHelp(), RunReportCommand},
        {"events", "[FILE] [--changes] [--since T] | [FILE] --verify [--key PUBLIC]", 0, 4, EventsCommandHelp(), RunEventsCommand},
        {"seal-key", "[KEYFILE]", 0, 1, SealKeyCommandHelp(), RunSealKeyCommand},
        {"qualify", "[--out FILE.pdf] [--mail-to ADDR [--sendmail PROGRAM]] [--build DIR]", 0, 14, QualifyCommandHelp(), RunQualifyCommand},
    };
    return commands;
}
