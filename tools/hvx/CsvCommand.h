/*
 * Declares the csv command's help text and its runner.
 */
#pragma once
#include "HvxCommand.h"

QString CsvCommandHelp();
int RunCsvCommand(const QStringList& arguments, const HvxStreams& io);
