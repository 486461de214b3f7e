/*
 * Declares the help text and entry point of the events subcommand.
 */
#pragma once
#include "HvxCommand.h"

QString EventsCommandHelp();
int RunEventsCommand(const QStringList& arguments, const HvxStreams& io);
