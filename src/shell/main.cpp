// Start-up: the frame (which shows the splash first), the port picker, and
// the event loop.
#include "Application.h"
#include "Dialogs.h"
#include "PortListSources.h"
#include "QtSerialPort.h"
#include "Unit2.h"
#include "Unit4.h"

int main(int argc, char** argv)
{
    HarvixApplication app(argc, argv);
    QApplication::setApplicationName("harvix");
    QApplication::setDesktopFileName("harvix");
    SetApplicationTitle("Harvix - Incubator Log");

    const SystemClock clock;
    TForm4 frame({clock, [] { return std::make_unique<QtSerialPort>(); }});
    const SystemPortListSources sources(PortsFromArguments(QApplication::arguments()));
    TForm2 picker(sources, &frame);
    frame.SetPortPicker(&picker);
    frame.showMaximized();
    return app.exec();
}
