/*
 * Declares the help text and entry point of the list subcommand.
 */
#pragma once
#include "HvxCommand.h"

QString ListCommandHelp();
int RunListCommand(const QStringList& arguments, const HvxStreams& io);
