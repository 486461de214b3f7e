#pragma once
#include "HvxCommand.h"

// Status of "verify" for a file with findings; 0 when clean, and
// kVerifyUnreadable when the file cannot be read.
constexpr int kVerifyFindings = 1;
constexpr int kVerifyUnreadable = 2;

QString VerifyCommandHelp();
int RunVerifyCommand(const QStringList& arguments, const HvxStreams& io);
