#pragma once
// The subcommands of hvx and what they share: exit statuses and output.
#include "HvxOutput.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

enum HvxStatus {
    kHvxOk = 0,
    kHvxFailed = 1,    // a file could not be read or written
    kHvxBadUsage = 2,  // unknown command, wrong arguments
};

// Both streams take UTF-8. Everything a command prints goes through `out`,
// whose failures end the command (HvxOutput.h); messages go to `err`, which
// nothing is left to report a failure of.
struct HvxStreams {
    HvxOutput& out;
    std::FILE* err = stderr;
    void Out(const QString& text) const;
    void Err(const QString& text) const;
};

struct HvxCommand {
    QString name;
    QString arguments;    // as shown in the usage line, e.g. "FILE K"
    int minArguments = 0;
    int maxArguments = 0;
    QString description;  // the --help paragraph, lines indented by the help
    // Called with the arguments after the command name, their count checked.
    int (*run)(const QStringList& arguments, const HvxStreams& io) = nullptr;
};

// The command table, in the order --help lists it.
const std::vector<HvxCommand>& HvxCommands();

// Runs one command line (without the program name); returns the exit status.
// Output that could not be written makes it 1, with a message naming the
// problem; output that went into a closed pipe makes it 1 without one, the
// reader having gone on purpose (`hvx csv log.hvx | head`).
int RunHvx(const QStringList& arguments, const HvxStreams& io);

// Reports wrong usage: the reason and the usage lines on standard error.
int HvxBadUsage(const HvxStreams& io, const QString& why);

// A record index as given on the command line: an optional minus sign and
// decimal digits that fit an int. False for anything else.
bool ParseRecordIndex(const QString& text, int& index);
