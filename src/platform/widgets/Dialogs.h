#pragma once
// Modal message boxes and file dialogs. Everything that asks the user goes
// through the installed DialogProvider, so tests can script the answers and
// read what was shown.
#include <QString>
#include <QStringList>

class QWidget;

enum class MsgDlgType { Warning, Error, Information, Confirmation };
enum class MsgDlgButtons { OK, YesNo };
enum class ModalResult { OK, Yes, No, Cancel };

struct FileDialogOptions {
    QString Title;
    QString Filter;       // "Description|*.ext"
    QString DefaultExt;   // without the dot
    QString InitialDir;
    QString FileName;
    bool OverwritePrompt = false;
    bool FileMustExist = false;
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    virtual ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                                   const QString& title) = 0;
    // True when the user chose a file; its path is then in options.FileName.
    virtual bool ExecuteSaveDialog(FileDialogOptions& options) = 0;
    virtual bool ExecuteOpenDialog(FileDialogOptions& options) = 0;
    virtual void ShowModal(QWidget* dialog) = 0;
};

// The provider in force; a QMessageBox/QFileDialog one unless replaced.
DialogProvider& Dialogs();
void SetDialogs(DialogProvider* provider);  // nullptr restores the default
DialogProvider* InstalledDialogs();         // nullptr while the default is in force

// The title of message boxes and of the default error report.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons);

// The save and open dialogs of a window: their settings and the last file chosen.
class TFileDialog {
public:
    FileDialogOptions Options;
    QString FileName() const { return Options.FileName; }
    bool ExecuteSave() { return Dialogs().ExecuteSaveDialog(Options); }
    bool ExecuteOpen() { return Dialogs().ExecuteOpenDialog(Options); }
};

class QDialog;
class QHBoxLayout;
class QPushButton;
// The OK and Cancel row of a dialog of ours, right-aligned: OK sets
// `accepted` and closes the dialog, Cancel closes it.
QHBoxLayout* MakeOkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, bool& accepted);
