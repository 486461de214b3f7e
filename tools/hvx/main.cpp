// hvx: log files from the command line. The commands live in HvxCommands.cpp.
#include "HvxCommand.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    const int status = RunHvx(QCoreApplication::arguments().mid(1), HvxStreams{});
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}
