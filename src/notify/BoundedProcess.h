#pragma once
// A child process started with an argument list (never through a shell),
// fed its standard input, and ended when it runs longer than allowed. The
// caller hears once, from the event loop, whether it succeeded. The child
// starts in a process group of its own, with no signal blocked or ignored;
// ending it ends the whole group. Of its standard error only the last 4 KiB
// are kept, whatever it writes; its standard output is dropped.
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
// last line it wrote on standard error as printable text, ended after the
// time-out).
void RunBoundedProcess(const ProcessRequest& request, std::function<void(bool ok, const QString& detail)> done);
