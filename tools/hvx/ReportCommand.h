#pragma once
#include "HvxCommand.h"

QString ReportCommandHelp();
int RunReportCommand(const QStringList& arguments, const HvxStreams& io);

// The commands that draw with Qt Gui (the report, the qualification's
// protocol): hvx makes a QGuiApplication on the offscreen platform for them,
// and a plain QCoreApplication for the others.
inline bool HvxCommandNeedsGui(const char* name) { return qstrcmp(name, "report") == 0 || qstrcmp(name, "qualify") == 0; }
