/*
 * Parses the arguments, prints help or the error, then runs the simulator until it finishes or is
 * stopped; exit code 0 on success or help, 2 for a bad command line, 1 when running fails.
 */
#include "DeviceLink.h"
#include "SimOptions.h"
#include "Simulator.h"
#include "StopSignals.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedCommandLine parsed = parseSimOptions(args);
    if (parsed.showHelp) {
        std::fputs(simHelpText().c_str(), stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "incubator-sim: %s\n", parsed.error.c_str());
        return 2;
    }

    installStopSignals();
    try {
        Simulator simulator(parsed.options);
        simulator.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "incubator-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
