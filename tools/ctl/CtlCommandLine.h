#pragma once
// harvix-ctl's command line:
//   harvix-ctl status NAME
//   harvix-ctl ack NAME [--reason TEXT]
//   harvix-ctl test-notify NAME
// with --socket PATH naming a recorder's socket directly (NAME may then be
// left out).
#include "ControlProtocol.h"

#include <QString>
#include <QStringList>

struct CtlCommandLine {
    enum class Outcome { Run, Help, Version, BadUsage };
    Outcome outcome = Outcome::BadUsage;
    ControlRequest request;
    QString name;    // the recorder's name; may be empty with --socket
    QString socket;  // --socket PATH; empty: looked up by name
    // The help text, the version line, or the problems found, one a line.
    QString text;
};

// `arguments` without the program's name.
CtlCommandLine ParseCtlCommandLine(const QStringList& arguments);
