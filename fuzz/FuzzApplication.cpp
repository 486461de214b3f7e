#include "FuzzApplication.h"

#include "Application.h"
#include "RegionalSettings.h"

#include <QByteArray>
#include <QDir>

#include <cstdlib>

void StartOffscreenApplication()
{
    static HarvixApplication* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt warns on every start without a private runtime folder.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QByteArray dir = QDir::tempPath().toLocal8Bit() + "/harvix-fuzz-XXXXXX";
        if (mkdtemp(dir.data()))
            qputenv("XDG_RUNTIME_DIR", dir);
    }
    // The fuzzer's own options stay away from Qt's option parsing.
    static int argc = 1;
    static char name[] = "harvix-fuzz";
    static char* argv[] = {name, nullptr};
    app = new HarvixApplication(argc, argv);
    SetRegional(RegionalSettings{});
}
