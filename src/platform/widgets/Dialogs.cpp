/*
 * Routes every message box and file dialog through one DialogProvider. A QMessageBox/QFileDialog
 * provider, kept as a function-local static, serves until SetDialogs installs another, and nullptr
 * brings it back. The free MessageDlg adds the application title, which is held in a second
 * static. Run turns the pipe-separated filter into Qt's form, seeds the dialog from the options,
 * and writes the chosen path back into them only when the user accepts.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// A function-local static, so the title exists before first use, whatever the order in which other
// statics start up.
QString& Title()
{
    static QString title;
    return title;
}

// "Description|*.ext" to Qt's "Description (*.ext)".
QString QtFilter(const QString& filter)
{
    const QStringList parts = filter.split('|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << QString("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(';', ' '));
    return out.join(";;");
}

class QtDialogs final : public DialogProvider {
public:
    ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                           const QString& title) override
    {
        QMessageBox box;
        box.setWindowTitle(title);
        box.setText(text);
        switch (type) {
        case MsgDlgType::Warning: box.setIcon(QMessageBox::Warning); break;
        case MsgDlgType::Error: box.setIcon(QMessageBox::Critical); break;
        case MsgDlgType::Information: box.setIcon(QMessageBox::Information); break;
        case MsgDlgType::Confirmation: box.setIcon(QMessageBox::Question); break;
        }
        // Only the Yes button gives Yes; any other result of exec, including the box closed
        // another way, counts as No.
        if (buttons == MsgDlgButtons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            return box.exec() == QMessageBox::Yes ? ModalResult::Yes : ModalResult::No;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return ModalResult::OK;
    }

    bool ExecuteSaveDialog(FileDialogOptions& o) override { return Run(o, true); }
    bool ExecuteOpenDialog(FileDialogOptions& o) override { return Run(o, false); }

    void ShowModal(QWidget* dialog) override
    {
        if (auto* d = qobject_cast<QDialog*>(dialog))
            d->exec();
    }

private:
    static bool Run(FileDialogOptions& o, bool save)
    {
        QFileDialog dlg(QApplication::activeWindow(), o.Title, o.InitialDir, QtFilter(o.Filter));
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Open accepts only an existing file; save accepts any name, and DefaultExt is appended
        // when the typed name lacks a suffix.
        dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dlg.setDefaultSuffix(o.DefaultExt);
        // Overwrite confirmation is off unless OverwritePrompt asks for it.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !o.OverwritePrompt);
        if (!o.FileName.isEmpty())
            dlg.selectFile(o.FileName);
        // On cancel, options.FileName keeps its earlier value.
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        o.FileName = dlg.selectedFiles().first();
        return true;
    }
};

DialogProvider*& Installed()
{
    static DialogProvider* provider = nullptr;
    return provider;
}

}  // namespace

// An installed provider takes precedence over the standard one.
DialogProvider& Dialogs()
{
    static QtDialogs standard;
    return Installed() ? *Installed() : standard;
}

void SetDialogs(DialogProvider* provider) { Installed() = provider; }

DialogProvider* InstalledDialogs() { return Installed(); }

QString ApplicationTitle() { return Title(); }
void SetApplicationTitle(const QString& title) { Title() = title; }

ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons)
{
    return Dialogs().MessageDlg(text, type, buttons, ApplicationTitle());
}

// The buttons are created without a parent and become the dialog's children only once the returned
// row is added to its layout. `accepted` is captured by reference, so the caller's flag must
// outlive the dialog's buttons.
QHBoxLayout* MakeOkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, bool& accepted)
{
    ok = new QPushButton("OK");
    ok->setDefault(true);
    cancel = new QPushButton("Cancel");
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, &accepted] {
        accepted = true;
        dialog->close();
    });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::close);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}
