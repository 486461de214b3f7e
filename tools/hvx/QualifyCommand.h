/*
 * Declares the help text and entry point of the hvx qualify command.
 */
#pragma once
#include "HvxCommand.h"

QString QualifyCommandHelp();
int RunQualifyCommand(const QStringList& arguments, const HvxStreams& io);
