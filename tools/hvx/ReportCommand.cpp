/*
 * Runs hvx report: checks the command line, loads the period's content from the log and the
 * optional event journal, adds the seal's status line, draws the page as a PDF or PNG, then writes
 * the report's SHA-256 beside it. Bad options return through HvxBadUsage before the log is loaded.
 * A HarvixError from loading or writing is caught once, printed on stderr and returned as
 * kHvxFailed.
 */
#include "ReportCommand.h"

#include "FileDigest.h"
#include "HvxLogOptions.h"
#include "ReportFiles.h"
#include "SealKey.h"
#include "SealStatusLine.h"

#include <QFile>
#include <QFileInfo>

QString ReportCommandHelp()
{
    return "Writes a one-page report of the period, for the lab book or an audit,\n"
           "to OUT: a PDF (A4) when OUT ends in .pdf, the same page as a PNG when it\n"
           "ends in .png. The page shows the log's name, the period, a graph of\n"
           "temperature and setpoint over the whole period (failed samples are gaps),\n"
           "the minimum, maximum and mean temperature, the time spent more than the\n"
           "tolerance from the setpoint, the number of failed samples, the computer's\n"
           "clock changes in the period (after a clock set back, the minutes of both\n"
           "passes are all counted and drawn), the alarms of the period from the\n"
           "event journal, what the log's seal proves (as \"verify --seal\" checks it,\n"
           "with --key when given), and lines to sign. The seal's line is printed too,\n"
           "and the report's SHA-256 is written beside it (OUT.sha256, as sha256sum\n"
           "writes it), so that a signature on paper can be tied to the file.\n" +
           HvxPeriodHelp() +
           "\n"
           "--out FILE   the report, replaced if it exists.\n"
           "--tolerance C  how far from the setpoint counts as off, in \u00b0C (1.0).\n"
           "--events FILE  the event journal, whose alarm lines in the period are\n"
           "             listed; without it the page says that none was given.\n"
           "--key PUBLIC  the lab's public seal key (\"hvx seal-key\" prints it).\n" +
           HvxZoneHelp() +
           "\n"
           "Runs without a display (Qt's offscreen platform unless QT_QPA_PLATFORM\n"
           "names another).";
}

namespace {
// "<hex>  <name>\n", as sha256sum writes and checks it, beside the file.
void WriteSha256Beside(const QString& path)
{
    // The digest is read back from the file just written, so it covers the bytes a later sha256sum
    // would see; a report that cannot be read back fails the command.
    const auto digest = FileSha256Hex(path);
    if (!digest)
        throw HarvixError(QString("%1: cannot be read back").arg(path));
    QFile sum(path + ".sha256");
    // Only the file name goes in, after two spaces, so "sha256sum -c" run in OUT's folder finds
    // it: for "day.pdf" the line is the hex digest, two spaces, "day.pdf" and a newline.
    const QByteArray line = *digest + "  " + QFileInfo(path).fileName().toUtf8() + '\n';
    // A short write or a failed flush is a failure as well.
    if (!sum.open(QIODevice::WriteOnly | QIODevice::Truncate) || sum.write(line) != line.size() || !sum.flush())
        throw HarvixError(QString("%1: cannot be written").arg(sum.fileName()));
}
}  // namespace

int RunReportCommand(const QStringList& arguments, const HvxStreams& io)
{
    QString error;
    const auto parsed = ParseHvxLogArguments(arguments, {"--from", "--to", "--out", "--tolerance", "--events", "--tz", "--key"},
                                             {}, error);
    if (!parsed)
        return HvxBadUsage(io, error);
    for (const char* required : {"--from", "--to", "--out"})
        if (!parsed->options.contains(required))
            return HvxBadUsage(io, QString("report needs %1").arg(required));
    const QString out = parsed->options.value("--out");
    // Case-insensitive: "Day.PDF" gives a PDF and "day.Png" a PNG; any other ending is a usage
    // error.
    const bool pdf = out.endsWith(".pdf", Qt::CaseInsensitive);
    if (!pdf && !out.endsWith(".png", Qt::CaseInsensitive))
        return HvxBadUsage(io, QString("--out '%1' must end in .pdf or .png").arg(out));

    ReportRequest request;
    request.logPath = parsed->file;
    request.range = parsed->range;
    request.zone = parsed->zone;
    request.journalPath = parsed->options.value("--events");
    if (parsed->options.contains("--tolerance")) {
        bool ok = false;
        request.tolerance = parsed->options.value("--tolerance").toDouble(&ok);
        // "!(x >= 0)" is also true for NaN, so "nan" is refused along with negatives; "0.5"
        // passes, while "-1" and "1001" do not.
        if (!ok || !(request.tolerance >= 0) || request.tolerance > 1000)
            return HvxBadUsage(io, QString("--tolerance '%1' is not a number of degrees (such as 0.5)")
                                       .arg(parsed->options.value("--tolerance")));
    }
    // A key that does not parse is a usage error, not a failed run; without --key, SealStatusLine
    // gets nullopt.
    std::optional<QByteArray> key;
    if (parsed->options.contains("--key")) {
        key = ParsePublicKey(parsed->options.value("--key"));
        if (!key)
            return HvxBadUsage(io, QString("--key '%1' is not a public key").arg(parsed->options.value("--key")));
    }
    try {
        ReportContent content = LoadReportContent(request);
        content.sealStatus = SealStatusLine(request.logPath, key);
        // Printed before the page is drawn, so the seal's line shows even if writing the report
        // then fails.
        io.Out(QString("%1: %2\n").arg(parsed->file, content.sealStatus));
        if (pdf)
            WriteReportPdf(out, content);
        else
            WriteReportPng(out, content);
        // Written last; if it fails, the report stays on disk without its sidecar and the command
        // returns kHvxFailed.
        WriteSha256Beside(out);
    } catch (const HarvixError& e) {
        io.Err(HvxFileErrorText(parsed->file, e) + '\n');
        return kHvxFailed;
    }
    return kHvxOk;
}
