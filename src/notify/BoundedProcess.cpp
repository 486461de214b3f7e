#include "BoundedProcess.h"

#include <QProcess>
#include <QTimer>

#include <memory>

namespace {

// The last non-empty line a program wrote on standard error, bounded.
QString LastErrorLine(QProcess& process)
{
    const QByteArray all = process.readAllStandardError().trimmed();
    const QByteArray last = all.mid(all.lastIndexOf('\n') + 1).left(300);
    return QString::fromLocal8Bit(last);
}

}  // namespace

void RunBoundedProcess(const ProcessRequest& request, std::function<void(bool ok, const QString& detail)> done)
{
    auto* process = new QProcess;
    auto* timer = new QTimer(process);
    auto finished = std::make_shared<bool>(false);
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
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, process, [process, finish, request] {
        process->kill();
        finish(false, QString("%1 ended after %2 s without finishing").arg(request.program).arg(request.timeoutMs / 1000));
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, finish, request](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            finish(false, QString("cannot start %1: %2").arg(request.program, process->errorString()));
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, finish, request](int code, QProcess::ExitStatus status) {
                         if (status == QProcess::CrashExit)
                             finish(false, QString("%1 crashed").arg(request.program));
                         else if (code != 0)
                             finish(false, QString("%1 exited with status %2%3")
                                               .arg(request.program)
                                               .arg(code)
                                               .arg([&] {
                                                   const QString line = LastErrorLine(*process);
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
