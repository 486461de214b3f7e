/*
 * Runs one qualification. It records the machine, user and version, creates a temporary scratch
 * folder and points the children's XDG state, runtime and config folders into it. It then runs the
 * selected installation steps, followed by the operational steps, adding each step to the protocol
 * and passing it to progress. Steps that were not selected stay NotRun but still appear in the
 * protocol.
 */
#include "QualifyRun.h"

#include "InstallationChecks.h"
#include "OperationRun.h"
#include "SystemUser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <set>

QStringList QualifyStepIds()
{
    QStringList ids;
    for (const QualifyStep& s : InstallationSteps())
        ids << s.id;
    // An empty context is passed only to read the ids, so the id list does not depend on the
    // context.
    for (const QualifyStep& s : OperationSteps({}))
        ids << s.id;
    return ids;
}

QualifyProtocol RunQualification(const QualifyOptions& options, const std::function<void(const QualifyStep&)>& progress)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QualifyProtocol p;
    p.started = QDateTime::currentDateTime();
    p.hostName = QSysInfo::machineHostName();
    p.system = QSysInfo::prettyProductName() + ", kernel " + QSysInfo::kernelVersion();
    p.user = ThisUserName();
    p.version = HARVIX_VERSION;

    // QTemporaryDir replaces the XXXXXX with a unique suffix and removes the folder on destruction
    // while auto-remove is on.
    QTemporaryDir scratchDir(QDir::temp().filePath("harvix-qualify-XXXXXX"));
    const QString scratch = scratchDir.path();
    p.scratch = scratch;
    const QualifyTarget target = options.buildDir.isEmpty() ? InstalledTarget() : BuildTarget(options.buildDir);
    p.target = target.Describe();

    // The children's own state and runtime folders lie in the scratch folder
    // too: whatever they would keep there by default stays in it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"state", "runtime", "config"})
        QDir().mkpath(QDir(scratch).filePath(folder));
    // The runtime folder is made accessible to its owner only, the mode the XDG specification
    // requires of a runtime directory.
    QFile::setPermissions(QDir(scratch).filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("XDG_STATE_HOME", QDir(scratch).filePath("state"));
    environment.insert("XDG_RUNTIME_DIR", QDir(scratch).filePath("runtime"));
    environment.insert("XDG_CONFIG_HOME", QDir(scratch).filePath("config"));
    // The variable is removed so that the children see only the XDG folders set above.
    environment.remove("STATE_DIRECTORY");

    const std::set<QString> selected = [&] {
        // An empty --steps list selects every id.
        const QStringList ids = options.steps.isEmpty() ? QualifyStepIds() : options.steps;
        return std::set<QString>(ids.begin(), ids.end());
    }();

    InstallationContext iq{target, scratch, QString(), environment};
    // The installation log folder is the one given in the options; otherwise /var/lib/harvix when
    // the installed package is qualified and that folder exists; otherwise the scratch folder.
    iq.logFolder = options.logFolder.isEmpty() ? (target.package && QDir("/var/lib/harvix").exists() ? "/var/lib/harvix" : scratch)
                                               : options.logFolder;
    for (QualifyStep& s : InstallationSteps()) {
        if (selected.count(s.id))
            RunInstallationStep(s, iq);
        p.steps.push_back(s);
        progress(s);
    }

    OperationContext oq{target, scratch, options.logFolder.isEmpty() ? QDir(scratch).filePath("log") : options.logFolder,
                        environment, FindFaketimeLibrary(), 1, options.mailTo, options.sendmail};
    // Speed stays 1, the real clock, unless the faketime library was found.
    if (!oq.faketimeLibrary.isEmpty())
        oq.speed = kFastClockSpeed;
    p.clock = oq.faketimeLibrary.isEmpty()
                  ? QString("the real clock (faketime is not installed)")
                  : QString("the operational steps ran on a fast clock, %1 times the real one (faketime's %2), so that "
                            "their minutes pass in seconds")
                        .arg(oq.speed)
                        .arg(oq.faketimeLibrary);
    std::vector<QualifyStep> operation = OperationSteps(oq);
    // These pointers refer into `operation`, which must not be resized while RunOperationSteps
    // uses them.
    std::vector<QualifyStep*> pointers;
    for (QualifyStep& s : operation)
        pointers.push_back(&s);
    RunOperationSteps(pointers, selected, oq);
    // Operational steps reach progress only after all of them have run, unlike the installation
    // steps, which are reported one by one.
    for (const QualifyStep& s : operation) {
        p.steps.push_back(s);
        progress(s);
    }
    // Whole seconds, truncated.
    p.seconds = elapsed.elapsed() / 1000;
    // The scratch folder is kept whenever the outcome is "fail" or "incomplete", or when keeping
    // was asked for.
    scratchDir.setAutoRemove(!options.keepScratch && p.Outcome() == "pass");
    return p;
}
