#include "ListCommand.h"

#include "LogFile.h"

QString ListCommandHelp()
{
    return "Prints the period of every whole record, one line per record in file\n"
           "order: \"dd/mm/yy hh:nn:ss   to   dd/mm/yy hh:nn:ss\" (start, end).\n"
           "A file without a whole record fails with \"Read beyond end of file\".\n"
           "On a failure the periods read before it are printed, then the error.";
}

int RunListCommand(const QStringList& arguments, const HvxStreams& io)
{
    // Printed as read: a log of any length lists in constant memory.
    ForEachLogBlockPeriod(arguments.at(0), [&io](const QString& text) { io.Out(text + '\n'); });
    return kHvxOk;
}
