/*
 * Runs one hvx command line. RunHvx calls Dispatch, which handles --help, looks the name up in
 * HvxCommands, checks the argument count and calls RunCommand. RunCommand turns the command's
 * errors into messages and status 1. HvxOutputFailed is neither a HarvixError nor a
 * std::exception, so it passes RunCommand and is handled only in RunHvx. RunHvx also flushes
 * standard output at the end.
 */
#include "HvxCommand.h"

#include "Errors.h"

#include <QByteArray>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <exception>

void HvxStreams::Out(const QString& text) const
{
    out.Write(text.toUtf8());
}

// Messages bypass HvxOutput's buffer and are written unchecked, which is why callers flush `out`
// before writing an error that must follow its output.
void HvxStreams::Err(const QString& text) const
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), err);
}

namespace {

QString UsageText()
{
    QString text = "usage:\n";
    for (const HvxCommand& c : HvxCommands())
        text += QString("  hvx %1 %2\n").arg(c.name, c.arguments);
    text += "  hvx --help\n";
    return text;
}

// One command's usage and paragraph, as `hvx COMMAND --help` prints them.
QString CommandHelpText(const HvxCommand& c)
{
    QString text = QString("usage: hvx %1 %2\n\n").arg(c.name, c.arguments);
    for (const QString& line : c.description.split('\n'))
        text += line + '\n';
    return text;
}

// Each description line is indented four spaces, and empty lines stay empty so paragraphs are not
// padded with spaces.
QString HelpText()
{
    QString text =
        "hvx - read and export incubator log files from the command line\n"
        "\n" +
        UsageText() +
        "\n"
        "A log file is a sequence of 3648-byte records, one per block of 120 logged\n"
        "minutes, record 0 first; a trailing part of less than a record is ignored.\n"
        "Dates and times are shown in the user's regional settings (date and time\n"
        "separators), as the program shows them.\n";
    for (const HvxCommand& c : HvxCommands()) {
        text += QString("\nhvx %1 %2\n").arg(c.name, c.arguments);
        for (const QString& line : c.description.split('\n'))
            text += line.isEmpty() ? QString("\n") : "    " + line + '\n';
    }
    text +=
        "\n"
        "Exit status: 0 done, 1 a file could not be read or written (the error's\n"
        "message is on standard error), 2 wrong usage.\n";
    return text;
}

}  // namespace

int HvxBadUsage(const HvxStreams& io, const QString& why)
{
    io.Err("hvx: " + why + "\n" + UsageText());
    return kHvxBadUsage;
}

bool ParseRecordIndex(const QString& text, int& index)
{
    // The pattern refuses "+5", " 5" and more than ten digits. toInt then refuses ten-digit values
    // beyond int, such as 9999999999.
    static const QRegularExpression shape("^-?[0-9]{1,10}$");
    if (!shape.match(text).hasMatch())
        return false;
    bool ok = false;
    index = text.toInt(&ok);
    return ok;
}

namespace {

int RunCommand(const HvxCommand& c, const QStringList& arguments, const HvxStreams& io)
{
    try {
        return c.run(arguments, io);
    } catch (const EInOutError& e) {
        io.Err(MessageNamingFile(e) + '\n');
    } catch (const HarvixError& e) {
        io.Err(e.Message() + '\n');
    } catch (const std::exception& e) {
        io.Err(QString::fromUtf8(e.what()) + '\n');
    }
    return kHvxFailed;
}

int Dispatch(const QStringList& arguments, const HvxStreams& io)
{
    if (arguments.isEmpty())
        return HvxBadUsage(io, "no command given");
    const QString& name = arguments.first();
    // The program-wide help is given only when --help or -h stands alone.
    if (name == "--help" || name == "-h") {
        if (arguments.size() > 1)
            return HvxBadUsage(io, "--help takes no arguments");
        io.Out(HelpText());
        return kHvxOk;
    }
    for (const HvxCommand& c : HvxCommands()) {
        if (c.name != name)
            continue;
        const QStringList rest = arguments.mid(1);
        // A --help anywhere among a command's arguments wins over the count check. For example,
        // "hvx export --help" prints the help even though export needs two arguments.
        if (rest.contains("--help") || rest.contains("-h")) {
            io.Out(CommandHelpText(c));
            return kHvxOk;
        }
        // Because the count is checked here, a command's run function may index up to minArguments
        // - 1 without checking.
        if (rest.size() < c.minArguments || rest.size() > c.maxArguments)
            return HvxBadUsage(io, QString("wrong number of arguments for %1").arg(name));
        return RunCommand(c, rest, io);
    }
    return HvxBadUsage(io, QString("unknown command '%1'").arg(name));
}

}  // namespace

int RunHvx(const QStringList& arguments, const HvxStreams& io)
{
    try {
        const int status = Dispatch(arguments, io);
        // The flush sits inside the try, so a failure of the last buffered write still gives
        // status 1, even after a bad-usage or failed command.
        io.out.Flush();
        return status;
    } catch (const HvxOutputFailed& failure) {
        // EPIPE means the reader closed the pipe, so the status is still 1 but no message is
        // printed.
        if (failure.error != EPIPE)
            io.Err(QString("hvx: standard output: %1\n").arg(QString::fromLocal8Bit(std::strerror(failure.error))));
        return kHvxFailed;
    }
}
