/*
 * Wraps every event delivery in RunHandler, so an exception from a handler becomes an error box
 * and the loop goes on; the system locale changing reloads the regional settings.
 */
#include "Application.h"

#include "Dialogs.h"
#include "Errors.h"
#include "RegionalSettings.h"

#include <QEvent>

HarvixApplication::HarvixApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool HarvixApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    // A thrown handler leaves `handled` false.
    RunHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

bool HarvixApplication::event(QEvent* e)
{
    if (e->type() == QEvent::LocaleChange)
        ReloadRegionalFromSystem();
    return QApplication::event(e);
}

void ShowErrorReport(const QString& message)
{
    MessageDlg(ErrorReportText(message), MsgDlgType::Error, MsgDlgButtons::OK);
}
