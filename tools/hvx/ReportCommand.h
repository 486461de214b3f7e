#pragma once
#include "HvxCommand.h"

QString ReportCommandHelp();
int RunReportCommand(const QStringList& arguments, const HvxStreams& io);

// The command that draws with Qt Gui: hvx makes a QGuiApplication on the
// offscreen platform for it, and a plain QCoreApplication for the others.
inline bool HvxCommandNeedsGui(const char* name) { return qstrcmp(name, "report") == 0; }
