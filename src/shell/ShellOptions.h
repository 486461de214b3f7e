#pragma once
// The window program's command line.
#include <QString>
#include <QStringList>

struct ShellOptions {
    QStringList ports;      // --port NAME, listed first in the port picker
    QString eventsPath;     // --events FILE; the default journal when empty
    QString metricsAddress; // --metrics ADDRESS:PORT; no metrics when empty
    QString webConfigPath;  // --web-config FILE; plain HTTP without users when empty
    QString webUrl;         // --web-url URL; alarm mails carry no link when empty
};

struct ShellCommandLine {
    ShellOptions options;
    enum class Outcome { Run, Exit } outcome = Outcome::Run;
    int exitStatus = 0;
    QString output;  // what to print before exiting: help, version, or the error
};

// `arguments` as QCoreApplication::arguments() gives them, program first.
ShellCommandLine ParseShellCommandLine(const QStringList& arguments);
