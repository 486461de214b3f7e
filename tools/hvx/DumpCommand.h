/*
 * Declares the help text and entry point of the dump subcommand.
 */
#pragma once
#include "HvxCommand.h"

QString DumpCommandHelp();
int RunDumpCommand(const QStringList& arguments, const HvxStreams& io);
