#include "FuzzApplication.h"

#include "Application.h"
#include "RegionalSettings.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

void StartOffscreenApplication()
{
    static HarvixApplication* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt warns on every start without a private runtime folder. Removed at
    // exit, like every folder the targets make.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static QTemporaryDir runtime;
        if (runtime.isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    // The fuzzer's own options stay away from Qt's option parsing.
    static int argc = 1;
    static char name[] = "harvix-fuzz";
    static char* argv[] = {name, nullptr};
    app = new HarvixApplication(argc, argv);
    SetRegional(RegionalSettings{});
}
