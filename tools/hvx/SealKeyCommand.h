#pragma once
// hvx seal-key [KEYFILE]: the public half of a seal key, for the lab book.
#include "HvxCommand.h"

QString SealKeyCommandHelp();
int RunSealKeyCommand(const QStringList& arguments, const HvxStreams& io);
