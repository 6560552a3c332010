/*
 * Turns the command line into one of four outcomes: the help text, the type listing, a file check
 * or the game. Options, log file and assets folder are settled in that order, and a failure in one
 * ends the run with exit code 2.
 */
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/log_file.h"
#include "app/options.h"
#include "app/run.h"
#include "app/type_listing.h"

int main(int argc, char** argv) {
    using namespace peel::app;
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "peelrun: %s\n", parsed.error.c_str());
        return 2;
    }
    const Options& o = parsed.options;
    if (o.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    if (o.types) {
        writeTypeListing(std::cout, o.typesJson);
        return 0;
    }
    // Lives until main returns, so it outlasts the check or game it logs.
    LogFile logFile;
    if (!o.logFile.empty()) {
        std::string error;
        if (!logFile.open(o.logFile, error)) {
            std::fprintf(stderr, "peelrun: %s\n", error.c_str());
            return 2;
        }
    }
    if (std::string error = useAssetsFolder(o); !error.empty()) {
        std::fprintf(stderr, "peelrun: %s\n", error.c_str());
        return 2;
    }
    if (o.check) return runCheckCommand(o.checkPaths);
    return runGame(o);
}
