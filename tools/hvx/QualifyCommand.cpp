/*
 * Implements the qualify subcommand. It reads the options into QualifyOptions and a protocol path
 * and refuses bad combinations. It then calls RunQualification with a callback that prints and
 * flushes each step as it ends. Once the run is over, it writes the protocol PDF, then the JSON
 * beside it, then a checksum file of the PDF read back from disk. The exit status follows the
 * protocol's outcome, and failure to write any of the three files gives status 1.
 */
#include "QualifyCommand.h"

#include "Errors.h"
#include "FileDigest.h"
#include "QualifyJson.h"
#include "QualifyPage.h"
#include "QualifyRun.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

QString QualifyCommandHelp()
{
    return "Qualifies this machine's Harvix installation and writes the protocol that a\n"
           "QA person signs. Installation (IQ1 to IQ7): the version, every installed file\n"
           "against the package's checksums (dpkg --verify harvix), the service unit\n"
           "(systemd-analyze verify), the modes of the seal key, the state and the runtime\n"
           "folders, the clock's synchronization (a notice, not a failure) and the free\n"
           "space where logs go. Operation (OQ1 to OQ8): harvix-recorder logs from\n"
           "incubator-sim in a fresh scratch folder with alarm delay 0 and communication\n"
           "timeout 1 min, on a clock 60 times fast when faketime is installed: a logged\n"
           "minute holds a value sent, a drift raises the deviation alarm, the alarm\n"
           "command (or with --mail-to, sendmail) is told, harvix-ctl ack journals the\n"
           "login and the reason, a silent link raises the communication alarm, a cut\n"
           "write is repaired at the next start, the seal verifies and names a changed\n"
           "minute, and the journal's chain verifies. Nothing outside the scratch folder\n"
           "changes, and every process the run started is ended with its process group.\n"
           "The scratch folder is removed after a run that passed, and kept (its path in\n"
           "the protocol) after one that did not.\n"
           "\n"
           "The protocol goes to OUT.pdf (the report's page style, with lines for\n"
           "\"performed by\" and \"reviewed by\"), OUT.json beside it (the same steps), and\n"
           "OUT.pdf.sha256 (as sha256sum writes it). Each step is printed as it ends.\n"
           "\n"
           "--out FILE.pdf    the protocol (default qualify-YYYYMMDD-HHMMSS.pdf here).\n"
           "--mail-to ADDR    OQ3 sends the alarm by mail to ADDR through --sendmail\n"
           "                  (default /usr/sbin/sendmail), instead of the alarm command.\n"
           "--sendmail PROGRAM  the sendmail the recorder uses with --mail-to.\n"
           "--build DIR       qualify a build tree instead of the installed package: its\n"
           "                  programs under DIR/tools, its files against the SHA-256\n"
           "                  manifest the build wrote (DIR/qualify-manifest.sha256), the\n"
           "                  unit file of its source; dpkg --verify is not applicable.\n"
           "--log-folder DIR  where the operational run's log goes (default: in the\n"
           "                  scratch folder); its free space is the one checked.\n"
           "--steps ID,...    run only these steps (IQ1..IQ7, OQ1..OQ8); the others are\n"
           "                  \"not run\" and the run is incomplete (status 1).\n"
           "--keep            keep the scratch folder after a run that passed.\n"
           "\n"
           "Exit status: 0 every step passed, 1 a step failed or was not run, or the\n"
           "protocol could not be written, 2 wrong usage.";
}

namespace {

// The file is truncated first. A failed open, a short write or a failed flush throws HarvixError
// naming the path, which the caller turns into status 1.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw HarvixError(QString("%1: cannot be written").arg(path));
}

}  // namespace

int RunQualifyCommand(const QStringList& arguments, const HvxStreams& io)
{
    QualifyOptions options;
    QString out;
    // Apart from --keep, every argument must be one of these options followed by its value. A bare
    // path is refused as unknown.
    const QStringList valued{"--out", "--mail-to", "--sendmail", "--build", "--log-folder", "--steps"};
    bool sendmailGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == "--keep") {
            options.keepScratch = true;
            continue;
        }
        if (!valued.contains(a))
            return HvxBadUsage(io, QString("qualify: unknown argument '%1'").arg(a));
        if (i + 1 >= arguments.size())
            return HvxBadUsage(io, QString("qualify: %1 needs a value").arg(a));
        // The next argument is taken as the value even if it starts with "--". A repeated option
        // simply replaces the earlier value.
        const QString value = arguments[++i];
        if (a == "--out")
            out = value;
        else if (a == "--mail-to")
            options.mailTo = value;
        else if (a == "--sendmail")
            options.sendmail = value, sendmailGiven = true;
        else if (a == "--build")
            options.buildDir = value;
        else if (a == "--log-folder")
            options.logFolder = QFileInfo(value).absoluteFilePath();
        else if (a == "--steps")
            options.steps = value.toUpper().split(',', Qt::SkipEmptyParts);
    }
    // This check is made after the loop, so --sendmail may come before --mail-to.
    if (sendmailGiven && options.mailTo.isEmpty())
        return HvxBadUsage(io, "qualify: --sendmail needs --mail-to");
    // Each id is checked against QualifyStepIds, and the message lists all valid ids.
    for (const QString& id : options.steps)
        if (!QualifyStepIds().contains(id))
            return HvxBadUsage(io, QString("qualify: no step '%1' (%2)").arg(id, QualifyStepIds().join(", ")));
    // The quoted parts of the format are literal, so the name is the prefix, the local date and
    // time, and ".pdf" in the current directory.
    if (out.isEmpty())
        out = QDateTime::currentDateTime().toString("'qualify-'yyyyMMdd-HHmmss'.pdf'");
    // The suffix check ignores case, so "run.PDF" is accepted.
    if (!out.endsWith(".pdf", Qt::CaseInsensitive))
        return HvxBadUsage(io, QString("--out '%1' must end in .pdf").arg(out));
    if (!options.buildDir.isEmpty() && !QFileInfo(options.buildDir).isDir())
        return HvxBadUsage(io, QString("--build '%1' is not a folder").arg(options.buildDir));

    // The flush after each step makes progress appear as steps end, even when standard output is a
    // pipe. Only failed steps and notices get their observed line, indented four spaces.
    const QualifyProtocol protocol = RunQualification(options, [&](const QualifyStep& s) {
        io.Out(QString("%1 %2: %3\n").arg(s.id, VerdictWord(s.verdict).toUpper(), s.title));
        if (s.verdict == StepVerdict::Fail || s.verdict == StepVerdict::Notice)
            io.Out("    " + s.observed + "\n");
        io.out.Flush();
    });
    // The last four characters, ".pdf" in any case, are replaced; "out/run.PDF" gives
    // "out/run.json".
    const QString json = out.left(out.size() - 4) + ".json";
    try {
        WriteQualifyPdf(out, protocol);
        WriteAll(json, QualifyJson(protocol));
        // The digest is taken from the PDF as it lies on disk after writing, not from memory.
        const auto digest = FileSha256Hex(out);
        if (!digest)
            throw HarvixError(QString("%1: cannot be read back").arg(out));
        // The line is the hex digest, two spaces and the bare file name, so the check works from
        // the PDF's own folder.
        WriteAll(out + ".sha256", *digest + "  " + QFileInfo(out).fileName().toUtf8() + '\n');
    } catch (const HarvixError& e) {
        io.Err(e.Message() + '\n');
        return kHvxFailed;
    }
    // The summary is printed only once all three files are written.
    io.Out(QString("%1 in %2 s: %3, %4, %5.sha256\n").arg(protocol.Outcome()).arg(protocol.seconds).arg(out, json, out));
    if (protocol.Outcome() != "pass")
        io.Out("scratch folder kept: " + protocol.scratch + "\n");
    // Any outcome other than "pass" gives status 1; the scratch folder's path has just been
    // printed for that case.
    return protocol.Outcome() == "pass" ? kHvxOk : kHvxFailed;
}
