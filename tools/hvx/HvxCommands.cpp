#include "HvxCommand.h"

#include "DumpCommand.h"
#include "ExportCommand.h"
#include "ListCommand.h"

const std::vector<HvxCommand>& HvxCommands()
{
    static const std::vector<HvxCommand> commands = {
        {"list", "FILE", 1, 1, ListCommandHelp(), RunListCommand},
        {"dump", "FILE K", 2, 2, DumpCommandHelp(), RunDumpCommand},
        {"export", "FILE K [OUT]", 2, 3, ExportCommandHelp(), RunExportCommand},
    };
    return commands;
}
