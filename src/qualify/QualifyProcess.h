#pragma once
// The programs a qualification runs, each in a process group of its own, so
// that whatever one of them starts is ended with it: a run leaves no process
// behind, also when a step fails or times out.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

struct ProgramResult {
    int status = -1;  // -1: did not start, crashed or ran past its time
    QString out;
    QString err;
    QString Said() const;  // the output and errors, trimmed, for a protocol
};

// Runs to its end, at most `timeoutMs`; its group is killed after that.
ProgramResult RunProgram(const QString& program, const QStringList& arguments,
                         const QProcessEnvironment& environment, int timeoutMs = 60000);

// A program that runs beside the steps (the simulator, the recorder).
class GroupChild {
public:
    GroupChild(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment);
    ~GroupChild();  // kills the group if it is still there
    GroupChild(const GroupChild&) = delete;
    GroupChild& operator=(const GroupChild&) = delete;

    bool Running();
    // SIGTERM to the program, then up to `timeoutMs` for it to end; its
    // status, or -1 when it had to be killed or crashed.
    int Stop(int timeoutMs = 15000);
    QString Errors();  // what it wrote on standard error so far

private:
    void KillGroup();
    std::unique_ptr<QProcess> process_;
    qint64 group_ = 0;
    QString errors_;
};
