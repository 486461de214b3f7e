#pragma once
// A qualification protocol: what was checked on this machine, step by step,
// for a QA person to sign. Each step is a numbered requirement with its
// procedure, what was expected, what was observed and the verdict.
#include <QDateTime>
#include <QString>
#include <vector>

enum class StepVerdict {
    Pass,
    Fail,
    Notice,         // recorded for the reviewer, not a requirement (an unsynchronized clock)
    NotApplicable,  // does not apply to what is qualified (dpkg on a build tree)
    NotRun,         // left out of this run (--steps): the run is incomplete
};

QString VerdictWord(StepVerdict verdict);  // "pass", "fail", ...

struct QualifyStep {
    QString id;  // "IQ1", "OQ3"
    QString title;
    QString procedure;
    QString expected;
    QString observed;
    StepVerdict verdict = StepVerdict::NotRun;

    void Pass(const QString& what) { observed = what, verdict = StepVerdict::Pass; }
    void Fail(const QString& what) { observed = what, verdict = StepVerdict::Fail; }
};

struct QualifyProtocol {
    QString target;        // "package harvix 2.0.0" or "build tree /path"
    QString version;       // of the programs qualified
    QString hostName;
    QString system;        // the operating system's pretty name and kernel
    QString user;          // who ran it, from the kernel
    QString clock;         // how time ran in the operational steps
    QString scratch;       // the folder the run worked in
    QDateTime started;
    qint64 seconds = 0;    // how long the run took
    std::vector<QualifyStep> steps;

    // "pass" when every step passed (notices and steps that do not apply
    // aside), "incomplete" when a step was left out, else "fail".
    QString Outcome() const;
};
