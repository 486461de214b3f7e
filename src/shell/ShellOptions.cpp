/*
 * Turns the window program's arguments either into ShellOptions to run with, or into an exit with
 * text to print. Parse errors and stray arguments exit with status 2 and the help. Help and
 * version exit with status 0. A given --web-url is checked on its own and against --metrics.
 */
#include "ShellOptions.h"

#include "WebConfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// Qt names the program by its path, or not at all before the application
// object exists: the help says "harvix" either way.
QString HelpText(const QCommandLineParser& parser)
{
    QString text = parser.helpText();
    // Worked example: in "Usage: /usr/bin/harvix [options]" the " [options]" starts at 22, so the
    // 15 characters from 7 become "harvix". An empty name puts it at 7, and the replace inserts.
    const qsizetype options = text.indexOf(" [options]");
    if (text.startsWith("Usage: ") && options > 0)
        text.replace(7, options - 7, "harvix");
    return text;
}

}  // namespace

ShellCommandLine ParseShellCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Harvix logs a laboratory incubator's temperature and setpoint from its serial line,\n"
        "shows them live with a trend graph, raises alarms, and browses earlier log files.");
    // Help and version are plain options tested only after the parse and argument checks, so an
    // error wins over --help.
    const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
    const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
    const QCommandLineOption port("port", "List the serial port NAME first in the port picker and preselect it "
                                          "(a name under /dev/, or a full path). May be given more than once.",
                                  "NAME");
    const QCommandLineOption events("events", "Append the event journal to FILE instead of "
                                              "$XDG_STATE_HOME/harvix/events.log.",
                                    "FILE");
    const QCommandLineOption metrics("metrics", "Serve Prometheus metrics at http://ADDRESS:PORT/metrics "
                                                "(the address 127.0.0.1 unless one is given), labelled "
                                                "with this computer's host name as the incubator.",
                                     "ADDRESS:PORT");
    const QCommandLineOption webConfig("web-config", "TLS and users for the --metrics address, in the Prometheus "
                                                     "exporters' web configuration format (tls_server_config, "
                                                     "basic_auth_users).",
                                       "FILE");
    const QCommandLineOption webUrl("web-url", "The address people reach the --metrics address at "
                                               "(https://lab-pc.example:9466): each alarm mail then carries its "
                                               "recipient's own link that acknowledges the alarm.",
                                    "URL");
    parser.addOptions({help, version, port, events, metrics, webConfig, webUrl});

    ShellCommandLine result;
    // A failed parse, such as an unknown option or --port without NAME, prints the error and then
    // the help.
    if (!parser.parse(arguments)) {
        result.outcome = ShellCommandLine::Outcome::Exit;
        result.exitStatus = 2;
        result.output = "harvix: " + parser.errorText() + "\n" + HelpText(parser);
        return result;
    }
    // The parser skips the program's own argument, so any remaining bare word is refused, and only
    // the first such word is named.
    if (!parser.positionalArguments().isEmpty()) {
        result.outcome = ShellCommandLine::Outcome::Exit;
        result.exitStatus = 2;
        result.output = "harvix: unexpected argument '" + parser.positionalArguments().first() + "'\n" +
                        HelpText(parser);
        return result;
    }
    if (parser.isSet(help) || parser.isSet(version)) {
        result.outcome = ShellCommandLine::Outcome::Exit;
        // exitStatus keeps its default 0, and when both options are given, help wins.
        result.output = parser.isSet(help) ? HelpText(parser) : QString("harvix %1\n").arg(HARVIX_VERSION);
        return result;
    }
    // Every --port is kept, in the order given.
    result.options.ports = parser.values(port);
    result.options.eventsPath = parser.value(events);
    result.options.metricsAddress = parser.value(metrics);
    result.options.webConfigPath = parser.value(webConfig);
    result.options.webUrl = parser.value(webUrl);
    // Its own problem is reported before a missing --metrics. Unlike the exits above, the options
    // stay filled and no help follows.
    if (!result.options.webUrl.isEmpty()) {
        const QString problem = WebUrlProblem(result.options.webUrl);
        if (!problem.isEmpty() || result.options.metricsAddress.isEmpty()) {
            result.outcome = ShellCommandLine::Outcome::Exit;
            result.exitStatus = 2;
            result.output = "harvix: " + (problem.isEmpty() ? QString("--web-url needs --metrics") : problem) + "\n";
        }
    }
    return result;
}
