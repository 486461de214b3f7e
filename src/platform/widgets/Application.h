#pragma once
// The application object and the default error report: an error that leaves
// an event handler is shown in an error box titled with the application
// title, and the event loop goes on.
#include <QApplication>
#include <QObject>

#include <functional>

class HarvixApplication : public QApplication {
    Q_OBJECT
public:
    HarvixApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* e) override;
};

// The default error report. The box is shown once the handler that raised
// the error has returned, from the event loop: a box opened inside a timer's
// tick would hold that timer until it is closed, and sampling must not wait
// for a click. While a box is open or waiting, the same text is not shown a
// second time; such repeats are counted.
void ShowErrorReport(const QString& message);
// Shows the reports that are waiting, now (tests, and before the program ends).
void FlushErrorReports();
// How often a text was reported while its box was already open or waiting.
int ErrorReportRepeats(const QString& message);
// Called with every report's text as it is raised, repeats included.
void SetErrorReportListener(std::function<void(const QString& text)> listener);

// Runs `handler` the way the event loop runs an event handler: an error that
// leaves it goes to the default error report.
template <typename F>
void RunHandler(F&& handler);

// Connects `signal` to `handler` through RunHandler: no error ever travels
// through Qt's signal code.
template <typename Sender, typename Signal, typename F>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, QObject* context, F handler)
{
    return QObject::connect(sender, signal, context, [handler = std::move(handler)]() mutable {
        RunHandler(handler);
    });
}

#include "Errors.h"
template <typename F>
void RunHandler(F&& handler)
{
    try {
        handler();
    } catch (const HarvixError& e) {
        ShowErrorReport(e.Message());
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    }
}
