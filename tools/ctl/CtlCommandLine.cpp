/*
 * Turns the control tool's arguments into a request. Help and version end the parse early.
 * Otherwise every problem with the command, the reason, the name, the socket and any extra
 * argument is collected, and all are reported together. The outcome stays BadUsage unless no
 * problem is found. Names are checked with SocketNameProblem, so an accepted name is one whose
 * socket path can be built.
 */
#include "CtlCommandLine.h"

#include "ControlSocketPath.h"

#include <QCommandLineParser>

namespace {

QString HelpText()
{
    // The two placeholders are filled in order, with the reason limit and then the service folder,
    // so the text follows those values.
    return QString(
               "Usage: harvix-ctl status NAME\n"
               "       harvix-ctl ack NAME [--reason TEXT]\n"
               "       harvix-ctl test-notify NAME\n"
               "\n"
               "Asks the running harvix-recorder of incubator NAME through its control socket:\n"
               "  status   the last reading, the port, the logging and each alarm\n"
               "  ack      acknowledges its active alarms; the recorder journals your login\n"
               "           name (from the system, whatever this command says) and the reason\n"
               "  test-notify  sends a test notice through the recorder's alarm outputs (mail,\n"
               "           the command) and says what each did; journaled with your login name\n"
               "\n"
               "Options:\n"
               "  --reason TEXT   why, for the journal (at most %1 characters)\n"
               "  --socket PATH   the recorder's control socket, instead of looking NAME up\n"
               "  --help          show this text\n"
               "  --version       show the version\n"
               "\n"
               "NAME is looked up as %2/NAME.sock (a service), else as\n"
               "$XDG_RUNTIME_DIR/harvix/NAME.sock (a recorder run by hand). The services'\n"
               "sockets are for root and the members of group harvix. A socket served by\n"
               "anyone but root, the user harvix or you is refused before a word is sent.\n"
               "\n"
               "Exit status: 0 done; 1 the recorder refused or could not be reached, or\n"
               "(test-notify) an output did not deliver or none is set; 2 bad usage.\n")
        .arg(ControlLimits::kMaxReasonLength)
        .arg(ServiceSocketFolder());
}

}  // namespace

CtlCommandLine ParseCtlCommandLine(const QStringList& arguments)
{
    CtlCommandLine result;
    QCommandLineParser parser;
    // In this mode a single-dash word such as -reason is read as --reason and not as the letters
    // -r -e -a and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption({"reason", "why", "TEXT"});
    parser.addOption({"socket", "the socket", "PATH"});
    parser.addOption({"help", "show this text"});
    parser.addOption({"version", "show the version"});
    // QCommandLineParser expects the program's name first, so one is put in front. A parse error,
    // such as an unknown option or a missing value, leaves the outcome at BadUsage with the
    // parser's message as the text.
    if (!parser.parse(QStringList{"harvix-ctl"} + arguments)) {
        result.text = parser.errorText() + " (see --help)";
        return result;
    }
    // Help is checked before version, so with both only the help is shown. Both come before the
    // command checks, so they work whatever command is given.
    if (parser.isSet("help")) {
        result.outcome = CtlCommandLine::Outcome::Help;
        result.text = HelpText();
        return result;
    }
    if (parser.isSet("version")) {
        result.outcome = CtlCommandLine::Outcome::Version;
        result.text = "harvix-ctl " HARVIX_VERSION "\n";
        return result;
    }

    QStringList problems;
    const QStringList positional = parser.positionalArguments();
    // value(0) gives an empty string when there is no positional argument, which leads to the "no
    // command" branch below.
    const QString command = positional.value(0);
    if (command == "status") {
        result.request.command = ControlRequest::Command::Status;
        if (parser.isSet("reason"))
            problems << "--reason goes with ack only";
    } else if (command == "ack") {
        result.request.command = ControlRequest::Command::Acknowledge;
        // Without --reason the reason is empty, and an empty reason is accepted.
        result.request.reason = parser.value("reason");
        if (result.request.reason.size() > ControlLimits::kMaxReasonLength)
            problems << QString("--reason: at most %1 characters").arg(ControlLimits::kMaxReasonLength);
    } else if (command == "test-notify") {
        result.request.command = ControlRequest::Command::TestNotify;
        if (parser.isSet("reason"))
            problems << "--reason goes with ack only";
    } else if (command.isEmpty()) {
        problems << "no command: status, ack or test-notify (see --help)";
    } else {
        problems << QString("unknown command '%1': status, ack or test-notify (see --help)").arg(command);
    }
    result.name = positional.value(1);
    result.socket = parser.value("socket");
    if (result.socket.isEmpty()) {
        // With no command, a missing name is not reported as a second problem. With --socket, the
        // name is neither required nor checked.
        if (result.name.isEmpty() && !command.isEmpty())
            problems << "no recorder: give its NAME, or --socket PATH";
        else if (const QString problem = SocketNameProblem(result.name); !result.name.isEmpty() && !problem.isEmpty())
            problems << problem;
    }
    // Only the first extra argument is named; for example, "status a b c" reports 'b'.
    if (positional.size() > 2)
        problems << QString("unexpected argument '%1' (see --help)").arg(positional.at(2));

    // The problems are joined one a line, and the outcome becomes Run only when there are none.
    result.text = problems.join('\n');
    if (problems.isEmpty())
        result.outcome = CtlCommandLine::Outcome::Run;
    return result;
}
