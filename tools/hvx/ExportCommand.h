/*
 * Declares the help text and entry point of the export subcommand.
 */
#pragma once
#include "HvxCommand.h"

QString ExportCommandHelp();
int RunExportCommand(const QStringList& arguments, const HvxStreams& io);
