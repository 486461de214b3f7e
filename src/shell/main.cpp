// Start-up: the frame (which shows the splash first), the port picker, and
// the event loop.
#include "Application.h"
#include "Dialogs.h"
#include "EventJournal.h"
#include "PortListSources.h"
#include "QtSerialPort.h"
#include "ShellOptions.h"
#include "Unit2.h"
#include "Unit4.h"

#include <cstdio>

int main(int argc, char** argv)
{
    HarvixApplication app(argc, argv);
    QApplication::setApplicationName("harvix");
    QApplication::setOrganizationName("harvix");
    QApplication::setApplicationVersion(HARVIX_VERSION);
    QApplication::setDesktopFileName("harvix");
    SetApplicationTitle("Harvix - Incubator Log");

    const ShellCommandLine command = ParseShellCommandLine(QApplication::arguments());
    if (command.outcome == ShellCommandLine::Outcome::Exit) {
        std::fputs(command.output.toLocal8Bit().constData(), command.exitStatus == 0 ? stdout : stderr);
        return command.exitStatus;
    }
    const ShellOptions& options = command.options;

    const SystemClock clock;
    EventJournal journal(options.eventsPath.isEmpty() ? EventJournal::DefaultPath() : options.eventsPath);
    // Every error the user is shown goes into the journal as well, repeats
    // included.
    SetErrorReportListener([&](const QString& text) { journal.Write(clock.Now(), JournalWord::Error, text); });

    TForm4 frame({clock, [] { return std::make_unique<QtSerialPort>(); }, &journal});
    const SystemPortListSources sources(options.ports);
    TForm2 picker(sources, &frame);
    frame.SetPortPicker(&picker);
    frame.showMaximized();
    const int status = app.exec();
    SetErrorReportListener({});
    return status;
}
