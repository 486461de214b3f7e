/*
 * Implements the dump command. It takes a log file and a record number, reads that one record and
 * prints it as JSON through BlockJson, with help text that describes the keys.
 */
#include "DumpCommand.h"

#include "BlockJson.h"
#include "LogFile.h"

QString DumpCommandHelp()
{
    return "Prints record K (counting from 0) as one JSON object with the keys\n"
           "  index          K\n"
           "  period         the record's period, as \"hvx list\" prints it\n"
           "  block_start, block_end, max_temp, max_temp_time, min_temp,\n"
           "  min_temp_time  numbers; times are days since 30/12/1899 00:00 with\n"
           "                 the time of day in the fraction, 0 when never set\n"
           "  temperatures, setpoints\n"
           "                 arrays of the 120 texts of the samples, oldest first\n"
           "                 (an empty text is a sample slot not yet filled)\n"
           "  sample_times   array of the 120 sample times\n"
           "Numbers are written in their shortest form that reads back to the same\n"
           "value; a value that is not a finite number (NaN or infinity, from a\n"
           "damaged or foreign file) is written as null.\n"
           "A record that cannot be read (past the end, a negative K) fails.";
}

int RunDumpCommand(const QStringList& arguments, const HvxStreams& io)
{
    int index = 0;
    // The first two arguments must be the file and the record number. The number is checked before
    // the file is read, so a bad number is a usage error without the file ever being opened.
    if (!ParseRecordIndex(arguments.at(1), index))
        return HvxBadUsage(io, QString("the record number '%1' is not a whole number").arg(arguments.at(1)));
    const TLogBlock block = ReadLogBlock(arguments.at(0), index);
    io.Out(BlockJson(index, block) + '\n');
    return kHvxOk;
}
