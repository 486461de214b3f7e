// hvx: log files from the command line. The commands live in HvxCommands.cpp.
#include "HvxCommand.h"
#include "ReportCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <csignal>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv)
{
    // A reader that goes away (`hvx csv log.hvx | head`) is a failed write
    // like any other (HvxCommand.h), not the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Only the report draws; it needs fonts, not a display.
    const bool gui = argc > 1 && HvxCommandNeedsGui(argv[1]);
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    HvxOutput out(STDOUT_FILENO);
    const int status = RunHvx(QCoreApplication::arguments().mid(1), HvxStreams{out});
    std::fflush(stderr);
    return status;
}
