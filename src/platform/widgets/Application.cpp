/*
 * Runs every event dispatch through RunHandler, so an exception that leaves a handler becomes an
 * error report and the loop goes on; a locale change re-reads the regional settings. Reports pass
 * through one ErrorReporter. It shows each distinct text in a message box queued to the event
 * loop, and counts the same text raised again while its box is still queued or open.
 */
#include "Application.h"

#include "Dialogs.h"
#include "Errors.h"
#include "RegionalSettings.h"

#include <QEvent>
#include <QHash>
#include <QSet>
#include <QtDebug>

HarvixApplication::HarvixApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool HarvixApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    RunHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

bool HarvixApplication::event(QEvent* e)
{
    if (e->type() == QEvent::LocaleChange)
        ReloadRegionalFromSystem();
    return QApplication::event(e);
}

namespace {

class ErrorReporter final : public QObject {
public:
    void Report(const QString& message)
    {
        const QString text = ErrorReportText(message);
        if (listener_)
            listener_(text);
        // Keyed by the formatted text, so different messages that format alike merge into one box.
        if (waiting_.contains(text)) {
            ++repeats_[text];
            return;
        }
        waiting_.insert(text);
        // Queued, so the box opens after the current handler returns. The text stays in waiting_
        // until Show has finished with it.
        QMetaObject::invokeMethod(this, [this, text] { Show(text); }, Qt::QueuedConnection);
    }
    int Repeats(const QString& message) const { return repeats_.value(ErrorReportText(message)); }
    std::function<void(const QString&)> listener_;

private:
    void Show(const QString& text)
    {
        MessageDlg(text, MsgDlgType::Error, MsgDlgButtons::OK);
        waiting_.remove(text);
        // repeats_ is never reset, so a later round of the same text adds to its count.
        if (const int n = repeats_.value(text))
            qWarning().noquote() << QString("%1 (%2 more times while its report was open)").arg(text).arg(n);
    }

    QSet<QString> waiting_;  // queued or open
    QHash<QString, int> repeats_;
};

ErrorReporter& Reporter()
{
    static ErrorReporter reporter;
    return reporter;
}

}  // namespace

void ShowErrorReport(const QString& message) { Reporter().Report(message); }

// Delivers the queued Show calls now, since Qt posts a queued functor to the reporter as a
// MetaCall event.
void FlushErrorReports() { QCoreApplication::sendPostedEvents(&Reporter(), QEvent::MetaCall); }

int ErrorReportRepeats(const QString& message) { return Reporter().Repeats(message); }

void SetErrorReportListener(std::function<void(const QString& text)> listener)
{
    Reporter().listener_ = std::move(listener);
}
