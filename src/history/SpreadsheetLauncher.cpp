/*
 * Starts a spreadsheet program on a file by trying a fixed list of program names in order. Each
 * name is looked up on the PATH and started detached with its leading arguments and the bare file
 * name, with the file's folder as working directory. The first start that succeeds ends the
 * search; a name that is missing or fails to start moves on to the next.
 */
#include "SpreadsheetLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

std::vector<SpreadsheetProgram> DefaultSpreadsheetPrograms()
{
    return {
        {"localc", {}},
        {"libreoffice", {"--calc"}},
        {"soffice", {"--calc"}},
        {"gnumeric", {}},
    };
}

DesktopSpreadsheetLauncher::DesktopSpreadsheetLauncher(std::vector<SpreadsheetProgram> programs)
    : programs_(std::move(programs))
{
}

QString SpreadsheetFileArgument(const QString& filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    // Example: /tmp/-report.csv gives "./-report.csv" and /tmp/report.csv gives "report.csv"; the
    // bare name works only because Open sets the folder as working directory.
    return name.startsWith(u'-') ? "./" + name : name;
}

bool DesktopSpreadsheetLauncher::Open(const QString& filePath)
{
    const QFileInfo file(filePath);
    const QString folder = file.absolutePath();
    for (const SpreadsheetProgram& program : programs_) {
        const QString executable = QStandardPaths::findExecutable(program.Name);
        if (executable.isEmpty())
            continue;
        const QStringList args = program.LeadingArgs + QStringList{SpreadsheetFileArgument(filePath)};
        if (QProcess::startDetached(executable, args, folder))
            return true;
    }
    return false;
}
