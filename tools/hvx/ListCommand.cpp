#include "ListCommand.h"

#include "Errors.h"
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
    QStringList texts;
    int status = kHvxOk;
    QString error;
    try {
        ListLogBlocks(arguments.at(0), texts);
    } catch (const EInOutError& e) {
        error = e.Message();
        status = kHvxFailed;
    }
    for (const QString& text : texts)
        io.Out(text + '\n');
    if (status != kHvxOk)
        io.Err(error + '\n');
    return status;
}
