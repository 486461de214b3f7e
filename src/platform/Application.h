#pragma once
// The application object: an error that leaves an event handler is shown in
// the default error report and the event loop goes on.
#include <QApplication>

class HarvixApplication : public QApplication {
    Q_OBJECT
public:
    HarvixApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* e) override;
};

// The default error report: an error box titled with the application title.
void ShowErrorReport(const QString& message);
// Runs `handler` the way the event loop runs an event handler: an error that
// leaves it is shown in the default error report.
template <typename F>
void RunHandler(F&& handler);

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
