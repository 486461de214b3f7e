/*
 * Checks ParseShellCommandLine on argument lists. Repeated --port values, given either as a
 * separate word or after '=', are kept in order alongside --events and --metrics, and a bare
 * program name runs with empty options. --help exits with status 0 and lists every option. Each
 * kind of mistake exits with status 2 and a message that names it.
 */
#include "ShellOptions.h"

#include <gtest/gtest.h>

TEST(ShellOptions, PortsEventsAndMetricsAreTakenInOrder)
{
    const ShellCommandLine c = ParseShellCommandLine(
        {"harvix", "--port", "/tmp/incubator", "--port=ttyUSB3", "--events", "/srv/e.log", "--metrics", ":9464"});
    // ASSERT rather than EXPECT: the option values below mean nothing unless the parse chose Run.
    ASSERT_EQ(c.outcome, ShellCommandLine::Outcome::Run);
    EXPECT_EQ(c.options.ports, QStringList({"/tmp/incubator", "ttyUSB3"}));
    EXPECT_EQ(c.options.eventsPath, "/srv/e.log");
    EXPECT_EQ(c.options.metricsAddress, ":9464");
    // With no options at all the parse still chooses Run, and the lists and paths stay empty
    // rather than taking some value.
    const ShellCommandLine plain = ParseShellCommandLine({"harvix"});
    EXPECT_EQ(plain.outcome, ShellCommandLine::Outcome::Run);
    EXPECT_TRUE(plain.options.ports.isEmpty());
    EXPECT_TRUE(plain.options.eventsPath.isEmpty());
}

TEST(ShellOptions, HelpExitsWellAndMistakesExitWithStatusTwo)
{
    const ShellCommandLine help = ParseShellCommandLine({"harvix", "--help"});
    EXPECT_EQ(help.outcome, ShellCommandLine::Outcome::Exit);
    EXPECT_EQ(help.exitStatus, 0);
    for (const char* word : {"--port", "--events", "--metrics"})
        EXPECT_TRUE(help.output.contains(word)) << word;
    // The three cases are a misspelt option, an option missing its value, and a stray positional
    // word; all share status 2, so only the message tells them apart.
    struct Case { QStringList arguments; const char* says; };
    const Case cases[] = {
        {{"harvix", "--prot", "x"}, "Unknown option 'prot'"},
        {{"harvix", "--port"}, "Missing value after '--port'"},
        {{"harvix", "stray"}, "unexpected argument 'stray'"},
    };
    for (const Case& c : cases) {
        const ShellCommandLine r = ParseShellCommandLine(c.arguments);
        EXPECT_EQ(r.outcome, ShellCommandLine::Outcome::Exit);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_TRUE(r.output.contains(c.says)) << r.output.toStdString();
    }
}
