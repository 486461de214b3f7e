/*
 * Runs the seven installation checks, IQ1 to IQ7, and each one fills a QualifyStep with what it
 * observed and a verdict. InstallationSteps lists the steps with their protocol text.
 * RunInstallationStep finds a step's check by its id in a fixed table, so the ids in both must
 * agree. The checks read only an InstallationContext: they call outside programs through
 * RunProgram, read files and modes, and CheckUnit writes its copy of the unit under the scratch
 * folder. The package and manifest checks each give NotApplicable where they do not fit, and the
 * clock check gives a Notice rather than a failure.
 */
#include "InstallationChecks.h"

#include "ClockSync.h"
#include "QualifyProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/stat.h>

namespace {

// Builds a step with only its protocol text; the check fills in the observation and the verdict
// later.
QualifyStep Step(const QString& id, const QString& title, const QString& procedure, const QString& expected)
{
    QualifyStep s;
    s.id = id, s.title = title, s.procedure = procedure, s.expected = expected;
    return s;
}

// Both programs must exit 0 to --version, and each trimmed output must end in a space followed by
// the build's version. For a package, dpkg-query's version must also start with that version. With
// version 1.4.0, the outputs 'harvix-ctl 1.4.0' and package '1.4.0-1' pass, while 'harvix-ctl
// 1.4.01' fails.
void CheckVersion(QualifyStep& s, const InstallationContext& c)
{
    QStringList said;
    for (const QString& program : {c.target.recorder, c.target.ctl}) {
        const ProgramResult r = RunProgram(program, {"--version"}, c.environment, 20000);
        if (r.status != 0)
            return s.Fail(QString("%1 --version failed: %2").arg(program, r.Said()));
        said << r.out.trimmed();
    }
    const QString expected = QString(HARVIX_VERSION);
    QString package;
    if (c.target.package) {
        const ProgramResult r = RunProgram("dpkg-query", {"-W", "-f=${Version}", "harvix"}, c.environment, 20000);
        if (r.status != 0)
            return s.Fail("dpkg-query knows no package harvix: " + r.Said());
        package = "package harvix " + r.out.trimmed() + "; ";
        // startsWith allows a packaging suffix after the version.
        if (!r.out.trimmed().startsWith(expected))
            return s.Fail(package + "hvx is " + expected);
    }
    for (const QString& line : said)
        if (!line.endsWith(' ' + expected))
            return s.Fail(package + said.join("; ") + "; hvx is " + expected);
    s.Pass(package + said.join("; ") + "; hvx " + expected);
}

void CheckPackageFiles(QualifyStep& s, const InstallationContext& c)
{
    if (!c.target.package) {
        s.observed = "not a package: skipped (the build's manifest is checked in the next step)";
        s.verdict = StepVerdict::NotApplicable;
        return;
    }
    const ProgramResult r = RunProgram("dpkg", {"--verify", "harvix"}, c.environment, 120000);
    // Any output fails the step, even when the status is 0.
    if (r.status != 0 || !r.out.trimmed().isEmpty())
        return s.Fail(QString("dpkg --verify harvix (status %1): %2").arg(r.status).arg(r.Said()));
    s.Pass("dpkg --verify harvix: every file as shipped");
}

void CheckManifest(QualifyStep& s, const InstallationContext& c)
{
    if (c.target.package) {
        s.observed = "a package: its files are checked by dpkg --verify";
        s.verdict = StepVerdict::NotApplicable;
        return;
    }
    QFile manifest(c.target.manifest);
    if (!manifest.open(QIODevice::ReadOnly))
        return s.Fail(c.target.manifest + " cannot be read: the build wrote no manifest");
    QStringList changed;
    int checked = 0;
    // Each line is read as 64 hex digits of SHA-256, then two separator characters, then the file
    // name from offset 66. Empty lines, such as the one after the final newline, are skipped.
    for (const QByteArray& line : manifest.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QByteArray sum = line.left(64);
        const QString name = QString::fromUtf8(line.mid(66));
        // Relative names are resolved against the build folder; absolute names are used as they
        // stand.
        const QString path = QDir::isAbsolutePath(name) ? name : QDir(c.target.buildDir).filePath(name);
        QFile file(path);
        // Missing files are counted as checked too, so they appear in the 'N of M files differ'
        // figure.
        ++checked;
        if (!file.open(QIODevice::ReadOnly)) {
            changed << name + " (missing)";
            continue;
        }
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        if (hash.result().toHex() != sum)
            changed << name + " (SHA-256 differs)";
    }
    // A manifest with no names fails rather than passing with nothing checked.
    if (checked == 0)
        return s.Fail(c.target.manifest + " names no file");
    if (!changed.isEmpty())
        return s.Fail(QString("%1 of %2 files differ from the manifest: %3").arg(changed.size()).arg(checked).arg(changed.join(", ")));
    s.Pass(QString("%1 files as the build wrote them (%2)").arg(checked).arg(c.target.manifest));
}

void CheckUnit(QualifyStep& s, const InstallationContext& c)
{
    QFile unit(c.target.unitFile);
    // An empty unit path fails without any attempt to open it.
    if (c.target.unitFile.isEmpty() || !unit.open(QIODevice::ReadOnly))
        return s.Fail(QString("the unit file %1 cannot be read").arg(c.target.unitFile));
    // systemd-analyze checks an instance beside its template; the build's
    // unit is pointed at the build's recorder, since it checks that the
    // program exists.
    QByteArray text = unit.readAll();
    if (!c.target.package)
        text.replace("/usr/bin/harvix-recorder", c.target.recorder.toUtf8());
    const QString folder = QDir(c.scratch).filePath("unit");
    QDir().mkpath(folder);
    QFile copy(QDir(folder).filePath("harvix-recorder@.service"));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(text) != text.size())
        return s.Fail("the unit could not be copied into " + folder);
    copy.close();
    const ProgramResult r = RunProgram("systemd-analyze", {"verify", QDir(folder).filePath("harvix-recorder@qualify.service")},
                                       c.environment, 120000);
    // Any output, a warning included, fails the step even with status 0, since the step expects no
    // warning.
    if (r.status != 0 || !r.Said().isEmpty())
        return s.Fail(QString("systemd-analyze verify (status %1): %2").arg(r.status).arg(r.Said().isEmpty() ? "failed" : r.Said()));
    s.Pass("systemd-analyze verify accepts " + c.target.unitFile + " without a warning");
}

// Keeps the permission, setuid, setgid and sticky bits and writes them as four octal digits. For
// example, a folder mode of 040750 gives '0750'.
QString ModeText(mode_t mode) { return QString::number(mode & 07777, 8).rightJustified(4, '0'); }

void CheckModes(QualifyStep& s, const InstallationContext&)
{
    // What the unit asks systemd for (StateDirectoryMode, RuntimeDirectoryMode)
    // and what the recorder makes its key with.
    struct Wanted {
        QString path;
        mode_t forbidden;  // bits that must be clear
        QString rule;
    };
    // The forbidden bits 0027 are group write plus every bit for others. So 0750 passes and 0755
    // fails, since 0755 & 0027 = 0005. For the key, 0077 forbids every group and other bit.
    const Wanted wanted[] = {
        {"/var/lib/harvix", 0027, "state folder at most 0750"},
        {"/run/harvix", 0027, "runtime folder at most 0750"},
        {"/var/lib/harvix/seal.key", 0077, "seal key at most 0600"},
    };
    QStringList seen, wrong;
    for (const Wanted& w : wanted) {
        struct stat st {};
        // lstat reads a symbolic link's own mode, not its target's. A path that is not there is
        // noted, not failed.
        if (::lstat(QFile::encodeName(w.path).constData(), &st) != 0) {
            seen << w.path + " not there yet (made at the service's first start)";
            continue;
        }
        const QString line = QString("%1 %2 (%3)").arg(w.path, ModeText(st.st_mode), w.rule);
        seen << line;
        if ((st.st_mode & w.forbidden) != 0)
            wrong << line;
    }
    if (!wrong.isEmpty())
        return s.Fail("too open: " + wrong.join("; "));
    // The pass lists every path's line, including those not there yet.
    s.Pass(seen.join("; "));
}

void CheckClock(QualifyStep& s, const InstallationContext&)
{
    SystemClockSync sync;
    // Synchronized yields true, false or nothing. Only true passes; the other two cases give a
    // Notice, never a failure.
    const std::optional<bool> synchronized = sync.Synchronized();
    if (synchronized == true)
        return s.Pass("the kernel says the clock is synchronized");
    s.verdict = StepVerdict::Notice;
    s.observed = synchronized == false
                     ? "the kernel says the clock is NOT synchronized: logged times may drift (install a time client, "
                       "such as systemd-timesyncd or chrony)"
                     : "the kernel cannot say whether the clock is synchronized";
}

void CheckFreeSpace(QualifyStep& s, const InstallationContext& c)
{
    // The file system that holds the folder, or would hold it once made.
    QFileInfo folder(c.logFolder);
    // Climbs to the nearest existing folder, stopping at the root or when a path has no parent
    // left. For a missing /srv/hvx/logs where /srv exists, it tries /srv/hvx, then /srv.
    while (!folder.isDir() && !folder.isRoot() && folder.absoluteFilePath() != folder.absolutePath())
        folder = QFileInfo(folder.absolutePath());
    const QStorageInfo storage(folder.absoluteFilePath());
    if (!storage.isValid())
        return s.Fail(c.logFolder + ": its file system cannot be read");
    const qint64 free = storage.bytesAvailable();
    // The message shows whole MiB, rounded down, while the test below compares exact bytes against
    // kLeastFreeBytes.
    const QString said = QString("%1: %2 MiB free on %3").arg(c.logFolder).arg(free / (1024 * 1024)).arg(storage.rootPath());
    if (free < kLeastFreeBytes)
        return s.Fail(said);
    s.Pass(said);
}

}  // namespace

std::vector<QualifyStep> InstallationSteps()
{
    // These ids must match the table in RunInstallationStep. HARVIX_VERSION is joined into IQ1's
    // string literal at compile time.
    return {
        Step("IQ1", "Version", "Run harvix-recorder --version and harvix-ctl --version; for a package, dpkg-query -W harvix.",
             "Every program, and the package, give the version of this hvx (" HARVIX_VERSION ")."),
        Step("IQ2", "Installed files against the package", "Run dpkg --verify harvix.",
             "No file differs from the package's checksums, none is missing."),
        Step("IQ3", "Build files against the build's manifest",
             "Compute the SHA-256 of every file the build's manifest names (the programs and the unit file).",
             "Every file is there and has the SHA-256 the build wrote."),
        Step("IQ4", "Service unit", "Run systemd-analyze verify on an instance of harvix-recorder@.service.",
             "systemd accepts the unit without an error or a warning."),
        Step("IQ5", "Modes of the seal key, the state and the runtime folders",
             "Read the modes of /var/lib/harvix, /run/harvix and /var/lib/harvix/seal.key where they exist.",
             "Folders no wider than 0750, the key no wider than 0600."),
        Step("IQ6", "Clock synchronization", "Ask the kernel whether the system clock is synchronized (adjtimex).",
             "Synchronized; otherwise a notice for the reviewer (not a failure)."),
        Step("IQ7", "Free space where logs go", "Read the free space of the file system that holds the logs.",
             QString("At least %1 MiB free.").arg(kLeastFreeBytes / (1024 * 1024))),
    };
}

void RunInstallationStep(QualifyStep& step, const InstallationContext& context)
{
    using Check = void (*)(QualifyStep&, const InstallationContext&);
    static const std::pair<const char*, Check> checks[] = {
        {"IQ1", CheckVersion}, {"IQ2", CheckPackageFiles}, {"IQ3", CheckManifest}, {"IQ4", CheckUnit},
        {"IQ5", CheckModes},   {"IQ6", CheckClock},        {"IQ7", CheckFreeSpace},
    };
    // Lookup is by id. An id outside IQ1 to IQ7 gets the verdict 'no such step' rather than being
    // left without one.
    for (const auto& [id, check] : checks)
        if (step.id == id)
            return check(step, context);
    step.Fail("no such step");
}
