// The test program of the search over MPI ranks, run under mpirun: rank 0 runs the tests,
// every other rank serves their searches until rank 0 is done.

#include <gtest/gtest.h>

#include <cstdio>

#include "zones/MpiGraph.h"

int main(int argc, char** argv) {
    using tempa::zones::CMpiGraph;
    if (!CMpiGraph::Start(argc, argv)) {
        std::fputs("test_mpi: MPI could not be started\n", stderr);
        return 1;
    }
    if (CMpiGraph::Rank() != 0) return CMpiGraph::Serve();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    CMpiGraph::Finish();
    return status;
}
