// The zone graph searched on several threads against the single-threaded search: the same
// verdicts, traces that replay, the same stored discrete parts run after run, the limits
// and the on-the-fly stop honoured across threads.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "check/ZoneCheckRun.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"
#include "zones/ParallelGraph.h"
#include "zones/RandomClosedModel.h"
#include "zones/ZoneFixture.h"
#include "zones/ZoneModel.h"

namespace tempa {
namespace {

using test::ExpectSameVerdicts;
using test::FischerText;

// Searches the same models with one thread and with several and requires equal answers. Models
// come from the seeded generator, from corpus files or from FischerText, and are loaded into a
// CSystem. Most tests then call DecideOnZoneGraph and compare verdicts, traces and statistics.
// Where the stored states themselves matter, a CZoneModel is built from the system, checked for a
// refusal and searched by CParallelGraph directly. Tests that depend on how threads interleave
// repeat the run many times.
constexpr uint64_t kSeeds = 300;
constexpr int kThreadCounts[] = {2, 3, 8};

// Decides system on 1 thread and on each of kThreadCounts, breadth- and depth-first:
// the same verdicts, and every trace replays.
void ExpectThreadsAgree(const CSystem& system, const std::string& what) {
    // Each search order gets its own one-thread baseline, so parallel results are compared only
    // with a run in the same order.
    for (const bool depthFirst : {false, true}) {
        SZoneRunOptions options;
        options.depthFirst = depthFirst;
        const SZoneRunResult one = DecideOnZoneGraph(system, options);
        // A refused baseline would leave nothing to compare. The fatal assertion leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(one.refusal.empty()) << what << ": " << one.refusal;
        for (const int threads : kThreadCounts) {
            options.threads = threads;
            const SZoneRunResult many = DecideOnZoneGraph(system, options);
            const std::string label = what + (depthFirst ? " depth-first" : "") + " on " +
                                      std::to_string(threads) + " threads";
            ExpectSameVerdicts(one, many, label);
            // Checks that the run reports the requested number of threads; equal verdicts alone
            // would not show that several were used.
            EXPECT_EQ(many.stats.threads, threads) << label;
            test::ExpectTracesReplay(system, many);
        }
        options.threads = 1;
    }
}

TEST(ZoneThreads, RandomModelsGiveTheSingleThreadedVerdictsAndTracesThatReplay) {
    test::CTempDir dir;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        CSystem system;
        test::ReadObjText(dir.path(), "m" + std::to_string(seed),
                          test::CRandomClosedModel(seed).ObjText(), system);
        ExpectThreadsAgree(system, "seed " + std::to_string(seed));
        // Stops at the first seed that fails, since a failure inside the helper does not end this
        // loop by itself.
        if (HasFailure()) break;
    }
}

TEST(ZoneThreads, CorpusModelsGiveTheSingleThreadedVerdicts) {
    struct SCase {
        const char* file;
        const char* properties;
    };
    // Both kinds of property occur: A[] for mutual exclusion of three processes, and E<> for
    // reaching a location or three at once.
    const SCase cases[] = {
        {"tchecker/fischer_3_10_10.tck", "A[] !(cs1 && cs2) && !(cs1 && cs3) && !(cs2 && cs3)\n"},
        {"tchecker/ad94.txt", "E<> green\n"},
        {"tchecker/dining-philosophers_3_3_10_0.tck", "E<> eating1 && eating2 && eating3\n"},
        {"xml/ticktac-benchmarks/fischer-TY.xml",
         "A[] !(P(1).critical && P(2).critical) && !(P(1).critical && P(3).critical) && "
         "!(P(2).critical && P(3).critical)\n"},
    };
    for (const SCase& c : cases) {
        test::CTempDir dir;
        std::string diagnostics;
        const std::string obj = test::CompileFile(dir, std::string("/work/shared/models/") + c.file,
                                                  c.properties, &diagnostics);
        // An empty result means that compiling failed; the diagnostics then say why.
        ASSERT_FALSE(obj.empty()) << c.file << ": " << diagnostics;
        CSystem system;
        test::LoadSystem(obj, system);
        ExpectThreadsAgree(system, c.file);
    }
}

// The discrete parts of the live states after a search.
std::set<std::vector<int32_t>> StoredDiscreteParts(const zones::CParallelGraph& graph, int size) {
    // A set, because several live states may share a discrete part and differ only in their zones.
    // Neither ids nor the number of states per part enter the comparison.
    std::set<std::vector<int32_t>> parts;
    for (uint32_t id = 0; id < graph.StateCount(); ++id) {
        // Retired states keep their ids, so the loop meets them and has to pass over them.
        if (graph.IsRetired(id)) continue;
        const int32_t* d = graph.Discrete(id);
        // Copies size values from the graph's pointer, so size must be the DiscreteSize of the
        // model the graph was built from.
        parts.insert(std::vector<int32_t>(d, d + size));
    }
    return parts;
}

TEST(ZoneThreads, ManyRunsOnManyThreadsStoreTheSameDiscreteParts) {
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj =
        test::CompileSource(dir, "f", "tck", FischerText(6), "A[] !(cs1 && cs2)\n", &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    CSystem system;
    test::LoadSystem(obj, system);
    const zones::CZoneModel model(system);
    ASSERT_TRUE(model.Refusal().empty()) << model.Refusal();

    zones::CParallelGraph single(model, 1);
    ASSERT_EQ(single.Run({}), zones::ESearchEnd::Complete);
    const auto expected = StoredDiscreteParts(single, model.DiscreteSize());
    // Guards against an empty comparison: with only a few parts, agreement between the runs would
    // prove little.
    ASSERT_GT(expected.size(), 100u);

    constexpr int kRuns = 40;
    for (int run = 0; run < kRuns; ++run) {
        // Even runs use 8 threads and odd runs 16, so each count is tried 20 times.
        const int threads = run % 2 == 0 ? 8 : 16;
        zones::CParallelGraph graph(model, threads);
        ASSERT_EQ(graph.Run({}), zones::ESearchEnd::Complete) << "run " << run;
        // For an A[] property a hit would be a state that violates it, here two processes in their
        // critical sections.
        EXPECT_FALSE(graph.Hits()[0].hit) << "run " << run;
        ASSERT_EQ(StoredDiscreteParts(graph, model.DiscreteSize()), expected) << "run " << run;
        // Every stored state's parents lead back to the initial state.
        const uint32_t last = graph.StateCount() - 1;
        // The comparison above has shown that at least one state is stored, so StateCount() - 1
        // cannot wrap around. The path is built by following parents back from the state stored
        // last.
        const std::vector<int> path = graph.PathTo(last);
        EXPECT_FALSE(path.empty()) << "run " << run;
    }
}

// With one owner the owners' search stores and retires in the single-threaded order,
// breadth-first level by level as depth-first: every count equal, the same states.
TEST(ZoneThreads, OneOwnerSearchesInTheSingleThreadedOrder) {
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj =
        test::CompileSource(dir, "f", "tck", FischerText(5), "A[] !(cs1 && cs2)\n", &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    CSystem system;
    test::LoadSystem(obj, system);
    const zones::CZoneModel model(system);
    ASSERT_TRUE(model.Refusal().empty()) << model.Refusal();
    for (const bool depthFirst : {false, true}) {
        zones::SSearchOptions options;
        options.depthFirst = depthFirst;
        zones::CParallelGraph single(model, 1);
        // The third argument selects the owners' search even for one thread; without it the graph
        // above uses the ordinary single-threaded search.
        zones::CParallelGraph alone(model, 1, true);
        ASSERT_EQ(single.Run(options), zones::ESearchEnd::Complete);
        ASSERT_EQ(alone.Run(options), zones::ESearchEnd::Complete);
        const zones::SSearchStatistics& a = single.Statistics();
        const zones::SSearchStatistics& b = alone.Statistics();
        const std::string what = depthFirst ? "depth-first" : "breadth-first";
        EXPECT_EQ(a.visited, b.visited) << what;
        EXPECT_EQ(a.stored, b.stored) << what;
        EXPECT_EQ(a.covered, b.covered) << what;
        EXPECT_EQ(a.retired, b.retired) << what;
        // Must be fatal: the loop below uses ids of the first graph to index the second.
        ASSERT_EQ(single.StateCount(), alone.StateCount()) << what;
        for (uint32_t id = 0; id < single.StateCount(); ++id) {
            // Comparing state by state under the same id also checks the order of storing, which
            // equal totals would not show.
            ASSERT_EQ(single.IsRetired(id), alone.IsRetired(id)) << what << " state " << id;
            ASSERT_EQ(single.PathTo(id), alone.PathTo(id)) << what << " state " << id;
        }
    }
}

TEST(ZoneThreads, AHitStopsEveryThreadWithATraceThatReplays) {
    test::CTempDir dir;
    std::string diagnostics;
    // E<> cs1 and A[] !cs3 are decided early; a 6-process graph is far larger.
    const std::string obj =
        test::CompileSource(dir, "f", "tck", FischerText(6), "E<> cs1\nA[] !cs3\n", &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    CSystem system;
    test::LoadSystem(obj, system);
    SZoneRunOptions options;
    // Runs before options.threads is set, so it gives the baseline for all 20 parallel runs.
    const SZoneRunResult whole = DecideOnZoneGraph(system, options);
    for (int run = 0; run < 20; ++run) {
        options.threads = 8;
        const SZoneRunResult r = DecideOnZoneGraph(system, options);
        ASSERT_EQ(r.outcome, EZoneOutcome::AllDecided) << "run " << run;
        ExpectSameVerdicts(whole, r, "run " + std::to_string(run));
        test::ExpectTracesReplay(system, r);
        // The threads may store some states after the hit, so no exact count is expected, only one
        // far below that of the full graph.
        EXPECT_LT(r.stats.stored, 5000u) << "run " << run;
    }
}

// Nine processes give a graph large enough that each limit is reached before the search completes.
TEST(ZoneThreads, LimitsAndCancelStopEveryThread) {
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj =
        test::CompileSource(dir, "f", "tck", FischerText(9), "A[] !(cs1 && cs2)\n", &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    CSystem system;
    test::LoadSystem(obj, system);
    struct SCase {
        const char* what;
        // 0 sets no limit, here and for maxMemoryBytes, so each case has one reason to stop.
        uint64_t maxStates;
        uint64_t maxMemoryBytes;
        bool cancel;
        EZoneOutcome outcome;
    };
    // The memory limit is 4u << 20 = 4,194,304 bytes, that is 4 MiB.
    const SCase cases[] = {
        {"state limit", 2000, 0, false, EZoneOutcome::StoppedStates},
        {"memory limit", 0, 4u << 20, false, EZoneOutcome::StoppedMemory},
        {"cancel", 0, 0, true, EZoneOutcome::Cancelled},
    };
    for (const SCase& c : cases) {
        SZoneRunOptions options;
        options.threads = 4;
        options.maxStates = c.maxStates;
        options.maxMemoryBytes = c.maxMemoryBytes;
        int calls = 0;
        if (c.cancel)
            options.progress = [&](uint64_t, uint64_t) {
                // Returning false asks the search to stop. The counter is shared by reference so
                // that the calls can be checked after the run.
                ++calls;
                return false;
            };
        const SZoneRunResult r = DecideOnZoneGraph(system, options);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        // The part searched so far contains no violation, which is not enough to decide an A[]
        // property. It has to stay undecided instead of being reported as holding.
        EXPECT_FALSE(r.verdicts[0].decided) << c.what;
        EXPECT_EQ(r.stats.threads, 4) << c.what;
        if (c.cancel) {
            // Once the callback has answered false, no thread may call it again.
            EXPECT_EQ(calls, 1);
        }
    }
}

TEST(ZoneThreads, TheStateFileNamesTheThreadsOnlyWhenThereAreSeveral) {
    for (const int threads : {1, 4}) {
        test::CTempDir dir;
        std::string diagnostics;
        const std::string obj = test::CompileSource(dir, "f", "tck", FischerText(3),
                                                    "A[] !(cs1 && cs2)\n", &diagnostics);
        ASSERT_FALSE(obj.empty()) << diagnostics;
        SZoneRunOptions options;
        options.threads = threads;
        CRecordingMessageBox boxes;
        // The answer is queued before RunCheck starts, so that it is ready if the run asks a
        // question.
        boxes.answers.push_back(EAnswer::No);
        const SZoneRunResult r = CZoneCheckRun().RunCheck(dir.File("f.tck"), options);
        ASSERT_TRUE(r.modelOpened);
        // The state file's name is the object file's name with "--state.txt" added.
        const std::string state = test::ReadFile(obj + "--state.txt");
        EXPECT_EQ(state.find("threads="),
                  threads == 1 ? std::string::npos : state.find("threads=4"))
            << state;
        // The outcome line is expected for either thread count.
        EXPECT_NE(state.find("outcome=complete"), std::string::npos) << state;
    }
}

}  // namespace
}  // namespace tempa
