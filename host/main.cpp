// vorel-host: parses the command line and hands over to HostApplication.
#include "host/HostApplication.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::string program = argc > 0 ? argv[0] : "vorel-host";
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string error;
    auto options = vorel::parseHostOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), error.c_str(), vorel::hostUsage(program).c_str());
        return 2;
    }
    if (options->showHelp) {
        std::fputs(vorel::hostUsage(program).c_str(), stdout);
        return 0;
    }
    return vorel::HostApplication(std::move(*options)).run(stdout, stderr);
}
