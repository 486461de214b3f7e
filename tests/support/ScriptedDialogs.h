#pragma once
// A DialogProvider for tests: records every message box and answers file
// dialogs and confirmations from a script. Installed for its lifetime.
#include "Dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>

class ScriptedDialogs final : public DialogProvider {
public:
    struct Shown {
        QString Text;
        MsgDlgType Type;
        MsgDlgButtons Buttons;
        QString Title;
    };

    ScriptedDialogs() : previous_(InstalledDialogs()) { SetDialogs(this); }
    ~ScriptedDialogs() override { SetDialogs(previous_); }

    // Answers to Yes/No questions, in order; "No" once they run out.
    std::deque<ModalResult> Answers;
    // Paths chosen in the save and open dialogs, in order; cancel once they run out.
    std::deque<QString> Files;
    // What showing a modal window does (e.g. pick a port and press OK).
    std::function<void(QWidget*)> OnShowModal;
    // What happens while a message box is open, before it is answered (e.g.
    // time passing in a nested event loop, as under a real box).
    std::function<void(const QString& text)> WhileMessageOpen;

    std::vector<Shown> Messages;
    std::vector<FileDialogOptions> FileDialogs;
    int ModalShows = 0;

    QStringList Texts() const
    {
        QStringList out;
        for (const Shown& m : Messages)
            out << m.Text;
        return out;
    }

    ModalResult MessageDlg(const QString& text, MsgDlgType type, MsgDlgButtons buttons,
                           const QString& title) override
    {
        Messages.push_back({text, type, buttons, title});
        if (WhileMessageOpen)
            WhileMessageOpen(text);
        if (buttons == MsgDlgButtons::OK)
            return ModalResult::OK;
        if (Answers.empty())
            return ModalResult::No;
        const ModalResult r = Answers.front();
        Answers.pop_front();
        return r;
    }
    bool ExecuteSaveDialog(FileDialogOptions& o) override { return Choose(o); }
    bool ExecuteOpenDialog(FileDialogOptions& o) override { return Choose(o); }
    void ShowModal(QWidget* w) override
    {
        ++ModalShows;
        if (OnShowModal)
            OnShowModal(w);
    }

private:
    DialogProvider* previous_;

    bool Choose(FileDialogOptions& o)
    {
        FileDialogs.push_back(o);
        if (Files.empty())
            return false;
        o.FileName = Files.front();
        Files.pop_front();
        return true;
    }
};
