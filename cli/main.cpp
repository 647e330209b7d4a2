// tempa-check [options] DOCUMENT: see CCheckCommand, or run tempa-check --help.

#include <string>
#include <vector>

#include "cli/CheckCommand.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return tempa::CCheckCommand().Run(args);
}
