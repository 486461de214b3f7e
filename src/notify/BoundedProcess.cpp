#include "BoundedProcess.h"

#include "OneLine.h"

#include <QProcess>
#include <QTimer>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// What is kept of a child's standard error: enough for its last line, which
// is all that is said of a failure. The rest is read and dropped as it
// comes, so a child that writes in a loop costs time, never memory.
constexpr qsizetype kKeptErrorBytes = 4096;
constexpr qsizetype kMaxErrorLine = 300;

// The last non-empty line of what was kept, bounded, as one line of
// printable text: it goes into the journal and onto a terminal.
QString LastErrorLine(const QByteArray& kept)
{
    const QByteArray all = kept.trimmed();
    const QByteArray last = all.mid(all.lastIndexOf('\n') + 1).left(kMaxErrorLine);
    return OneLine(QString::fromLocal8Bit(last)).trimmed();
}

// Runs in the child between fork and exec, so only async-signal-safe calls.
void PrepareChild()
{
    // A group of its own: a child that hangs is ended together with what it
    // started (a shell script's pipeline, a mailer's helper).
    ::setpgid(0, 0);
    // The parent's way with signals is not the child's: the recorder blocks
    // TERM, INT, HUP and USR1 (it reads them from a descriptor) and ignores
    // PIPE, and a mask and ignored signals both outlive exec. A child's own
    // `timeout` or trap would wait in vain.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int s = 1; s < NSIG; ++s)
        if (s != SIGKILL && s != SIGSTOP)
            ::sigaction(s, &fallback, nullptr);
}

}  // namespace

void RunBoundedProcess(const ProcessRequest& request, std::function<void(bool ok, const QString& detail)> done)
{
    auto* process = new QProcess;
    auto* timer = new QTimer(process);
    auto finished = std::make_shared<bool>(false);
    auto kept = std::make_shared<QByteArray>();
    const auto finish = [process, finished, done](bool ok, const QString& detail) {
        if (*finished)
            return;
        *finished = true;
        process->deleteLater();
        done(ok, detail);
    };
    process->setProgram(request.program);
    process->setArguments(request.arguments);
    process->setProcessEnvironment(request.environment);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setChildProcessModifier(PrepareChild);
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, kept] {
        *kept += process->readAllStandardError();
        if (kept->size() > kKeptErrorBytes)
            kept->remove(0, kept->size() - kKeptErrorBytes);
    });
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, process, [process, finish, request] {
        // Not yet reaped, so the group's id is still the child's own.
        if (const qint64 pid = process->processId(); pid > 0)
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        process->kill();
        finish(false, QString("%1 ended after %2 s without finishing").arg(request.program).arg(request.timeoutMs / 1000));
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finish, request](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            finish(false, QString("cannot start %1: %2").arg(request.program, process->errorString()));
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, finish, request, kept](int code, QProcess::ExitStatus status) {
                         *kept += process->readAllStandardError();
                         if (status == QProcess::CrashExit)
                             finish(false, QString("%1 crashed").arg(request.program));
                         else if (code != 0)
                             finish(false, QString("%1 exited with status %2%3")
                                               .arg(request.program)
                                               .arg(code)
                                               .arg([&] {
                                                   const QString line = LastErrorLine(kept->right(kKeptErrorBytes));
                                                   return line.isEmpty() ? QString() : ": " + line;
                                               }()));
                         else
                             finish(true, {});
                     });
    timer->start(request.timeoutMs);
    process->start(QIODevice::ReadWrite);
    if (!request.input.isEmpty())
        process->write(request.input);
    process->closeWriteChannel();
}
