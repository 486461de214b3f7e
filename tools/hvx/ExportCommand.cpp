/*
 * Implements the export subcommand: record K of FILE becomes a BlockTable, and its export bytes go
 * to OUT or to standard output. Dispatch has already checked the count of 2 to 3 arguments, so
 * indexes 0 and 1 always exist.
 */
#include "ExportCommand.h"

#include "BlockTable.h"
#include "Errors.h"
#include "ExportFile.h"
#include "LogFile.h"

QString ExportCommandHelp()
{
    return "Writes record K (counting from 0) as the history window's \"View in\n"
           "Excel\" writes it, byte for byte, to OUT (created or replaced) or, without\n"
           "OUT, to standard output: a tab-separated text in Windows-1252 with CR LF\n"
           "line ends; line 1 \"Incubator Log \" and the record's period, then the\n"
           "table's 121 rows (the headings, then the samples newest first, then empty\n"
           "rows), every cell followed by a TAB.\n"
           "A record that cannot be read (past the end, a negative K) fails, and so\n"
           "does an OUT that cannot be written. An OUT that is FILE itself, by any\n"
           "name (a hard link too), is refused and left as it is.";
}

int RunExportCommand(const QStringList& arguments, const HvxStreams& io)
{
    int index = 0;
    // Only an optional minus and up to ten digits that fit an int pass. A negative number passes
    // here and is left to the record read.
    if (!ParseRecordIndex(arguments.at(1), index))
        return HvxBadUsage(io, QString("the record number '%1' is not a whole number").arg(arguments.at(1)));
    const TLogBlock block = ReadLogBlock(arguments.at(0), index);
    const BlockTable table = BlockTableOf(block);
    const QByteArray bytes = ExportFileBytes(BlockPeriodText(block), table.Reader());
    // FILE is passed along with OUT so that WriteExportFile can refuse to overwrite the log
    // itself.
    if (arguments.size() > 2)
        WriteExportFile(arguments.at(2), bytes, arguments.at(0), ExportLinks::Follow);
    else
        io.out.Write(bytes);
    return kHvxOk;
}
