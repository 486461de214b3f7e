#pragma once
// Opening an export in the spreadsheet program. Windows hand it to their
// launcher; tests replace the launcher or the programs on the PATH.
#include <QString>
#include <QStringList>

#include <vector>

class SpreadsheetLauncher {
public:
    virtual ~SpreadsheetLauncher() = default;
    // Starts the spreadsheet program on `filePath`, not waiting for it. False
    // when no program could be started.
    virtual bool Open(const QString& filePath) = 0;
};

// A program that can open a text file as a spreadsheet, and the arguments
// that go before the file's name.
struct SpreadsheetProgram {
    QString Name;
    QStringList LeadingArgs;
};

// The spreadsheet programs tried, in order: LibreOffice Calc under its own
// name and through the office suite's launchers, then Gnumeric.
std::vector<SpreadsheetProgram> DefaultSpreadsheetPrograms();

// Finds each program on the PATH in turn and starts the first that starts,
// detached, with an argument list (never a shell command line): the leading
// arguments and the file's name, in the file's folder as working directory.
class DesktopSpreadsheetLauncher final : public SpreadsheetLauncher {
public:
    explicit DesktopSpreadsheetLauncher(
        std::vector<SpreadsheetProgram> programs = DefaultSpreadsheetPrograms());
    bool Open(const QString& filePath) override;

private:
    std::vector<SpreadsheetProgram> programs_;
};

// The file argument: the name without its folder, which is the working
// directory; a name that starts with "-" gets "./" so that no program takes it
// for an option.
QString SpreadsheetFileArgument(const QString& filePath);
