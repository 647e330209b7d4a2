// tempa-check [options] DOCUMENT: see CCheckCommand, or run tempa-check --help.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/CheckCommand.h"
#include "zones/MpiGraph.h"

namespace {

// Whether the options (before a "--") ask for the search over MPI ranks.
bool WantsMpi(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--mpi") == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using tempa::zones::CMpiGraph;
    // Under --mpi every rank starts MPI first; rank 0 runs the command (and says what is
    // wrong with it), the other ranks serve its searches until it is done.
    const bool mpi = CMpiGraph::Available() && WantsMpi(argc, argv);
    if (mpi && !CMpiGraph::Start(argc, argv)) {
        std::fprintf(stderr,
                     "tempa-check: --mpi: MPI could not be started (or more than %d "
                     "ranks)\n",
                     CMpiGraph::kMaxRanks);
        return tempa::kExitFailed;
    }
    if (mpi && CMpiGraph::Rank() != 0) return CMpiGraph::Serve();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = tempa::CCheckCommand().Run(args);
    CMpiGraph::Finish();
    return status;
}
