/*
 * Starts programs through QProcess, each in a process group of its own, and ends them by killing
 * the whole group. RunProgram does this after a single run to completion or timeout; a GroupChild
 * does it when it is stopped or destroyed. Started is the shared path: it sets the environment and
 * the child-side setup, then waits up to 10 s. Callers detect a failed start from the NotRunning
 * state.
 */
#include "QualifyProcess.h"

#include <csignal>
#include <unistd.h>

namespace {

// Between fork and exec: a group of its own, and the signals a shell would
// give it (hvx ignores SIGPIPE, which would outlive exec).
void PrepareChild()
{
    ::setpgid(0, 0);
    ::signal(SIGPIPE, SIG_DFL);
}

std::unique_ptr<QProcess> Started(const QString& program, const QStringList& arguments,
                                  const QProcessEnvironment& environment, bool keepOutput)
{
    auto process = std::make_unique<QProcess>();
    // Children that run beside the steps have their output sent to the null device, so nothing has
    // to read it; RunProgram keeps the output to return it.
    if (!keepOutput)
        process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessEnvironment(environment);
    process->setChildProcessModifier(PrepareChild);
    process->start(program, arguments);
    process->waitForStarted(10000);
    return process;
}

void KillGroupOf(qint64 pid)
{
    // A negative pid makes kill signal the whole group. Zero means no group was recorded; kill
    // with -0 would signal the caller's own group, so it is skipped.
    if (pid > 0)
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

}  // namespace

QString ProgramResult::Said() const
{
    QString text = (out.trimmed() + '\n' + err.trimmed()).trimmed();
    // The text is capped at 1500 characters, with " ..." marking the cut, so one noisy program
    // cannot flood the protocol.
    if (text.size() > 1500)
        text = text.left(1500) + " ...";
    return text;
}

ProgramResult RunProgram(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, int timeoutMs)
{
    const auto process = Started(program, arguments, environment, true);
    ProgramResult result;
    if (process->state() == QProcess::NotRunning) {
        result.err = QString("%1 could not be started: %2").arg(program, process->errorString());
        return result;
    }
    // The pid is read while the process runs, because QProcess reports 0 once it has ended.
    const qint64 group = process->processId();
    const bool finished = process->waitForFinished(timeoutMs);
    // The group is killed even after a normal end, so that no descendant the program left running
    // survives it.
    KillGroupOf(group);
    if (!finished)
        process->waitForFinished(5000);
    result.out = QString::fromUtf8(process->readAllStandardOutput());
    result.err = QString::fromUtf8(process->readAllStandardError());
    // A timeout or a crash leaves status at -1, the value the header documents.
    if (!finished)
        result.err += QString("\n%1 did not end within %2 s and was killed").arg(program).arg(timeoutMs / 1000);
    else if (process->exitStatus() == QProcess::NormalExit)
        result.status = process->exitCode();
    return result;
}

GroupChild::GroupChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
    : process_(Started(program, arguments, environment, false))
{
    // group_ is set only on a successful start and otherwise stays 0, which makes KillGroup do
    // nothing.
    if (process_->state() != QProcess::NotRunning)
        group_ = process_->processId();
    else
        errors_ = QString("%1 could not be started: %2").arg(program, process_->errorString());
}

GroupChild::~GroupChild()
{
    KillGroup();
    if (process_->state() != QProcess::NotRunning)
        process_->waitForFinished(5000);
}

void GroupChild::KillGroup()
{
    KillGroupOf(group_);
    // Resetting to 0 means the group is signalled only once, even though both Stop and the
    // destructor call KillGroup.
    group_ = 0;
}

bool GroupChild::Running()
{
    return process_->state() == QProcess::Running;
}

int GroupChild::Stop(int timeoutMs)
{
    if (Running())
        ::kill(static_cast<pid_t>(process_->processId()), SIGTERM);
    const bool ended = process_->state() == QProcess::NotRunning || process_->waitForFinished(timeoutMs);
    // Standard error is drained into errors_ before the kill, so its last lines are kept for
    // Errors().
    Errors();
    KillGroup();
    if (!ended) {
        process_->waitForFinished(5000);
        return -1;
    }
    return process_->exitStatus() == QProcess::NormalExit ? process_->exitCode() : -1;
}

QString GroupChild::Errors()
{
    errors_ += QString::fromUtf8(process_->readAllStandardError());
    return errors_;
}
