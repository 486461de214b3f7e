#pragma once
// A child process started with an argument list (never through a shell),
// fed its standard input, and ended when it runs longer than allowed. The
// caller hears once, from the event loop, whether it succeeded.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

struct ProcessRequest {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QByteArray input;
    int timeoutMs = 30000;
};

// `done(ok, detail)`: ok when the program ran and exited with status 0; the
// detail otherwise says why (it could not start, its exit status and the
// last line it wrote on standard error, ended after the time-out).
void RunBoundedProcess(const ProcessRequest& request, std::function<void(bool ok, const QString& detail)> done);
