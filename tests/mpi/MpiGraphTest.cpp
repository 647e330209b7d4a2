// The zone graph searched over the ranks of an MPI job against the single-threaded search:
// the same verdicts, traces that replay, the same stored discrete parts run after run, the
// on-the-fly stop and the limits honoured by every rank, and the check run's files.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "check/ZoneCheckRun.h"
#include "platform/RecordingMessageBox.h"
#include "support/Corpus.h"
#include "support/TestSupport.h"
#include "zones/MpiGraph.h"
#include "zones/RandomClosedModel.h"
#include "zones/ZoneFixture.h"
#include "zones/ZoneModel.h"

namespace tempa {
namespace {

using test::ExpectSameVerdicts;
using test::FischerText;

using zones::CMpiGraph;

// Seeds run from 1 to 40, and each model is searched in both orders, so a full pass compares 80
// pairs of runs.
constexpr uint64_t kSeeds = 40;

// A compiled model: its file's text and the system read from it.
struct SModel {
    // The rank search is handed this text together with system, so both must come from the same
    // file; Load fills them as a pair.
    std::string text;
    CSystem system;
};

void Load(const std::string& obj, SModel& model) {
    model.text = test::ReadFile(obj);
    test::LoadSystem(obj, model.system);
}

// Returns nothing because a gtest ASSERT needs a void function; the result goes out through model.
// The model is always compiled under the name "f", so one folder serves one call.
void CompileFischer(const test::CTempDir& dir, int n, const std::string& properties,
                    SModel& model) {
    std::string diagnostics;
    const std::string obj =
        test::CompileSource(dir, "f", "tck", FischerText(n), properties, &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    Load(obj, model);
}

// Begins with a blank so that it can be appended to any message. The count comes from the job, so
// a failure tells how many ranks to start to see it again.
std::string Ranks() {
    return " on " + std::to_string(CMpiGraph::Ranks()) + " ranks";
}

// Decides the model on one thread and over the ranks, breadth- and depth-first: the same
// verdicts, and every trace of the ranks replays.
void ExpectRanksAgree(const SModel& model, const std::string& what) {
    for (const bool depthFirst : {false, true}) {
        SZoneRunOptions options;
        options.depthFirst = depthFirst;
        const SZoneRunResult one = DecideOnZoneGraph(model.system, options);
        // A refused model would leave no verdicts to compare. This ASSERT leaves only this
        // function, so callers that loop must look at HasFailure themselves.
        ASSERT_TRUE(one.refusal.empty()) << what << ": " << one.refusal;
        const SZoneRunResult ranks = DecideOnMpiRanks(model.system, model.text, options);
        const std::string label = what + (depthFirst ? " depth-first" : "") + Ranks();
        ExpectSameVerdicts(one, ranks, label);
        EXPECT_EQ(ranks.stats.ranks, CMpiGraph::Ranks()) << label;
        // Traces are replayed rather than compared with the single-threaded ones: another search
        // order may reach the same verdict by another path.
        test::ExpectTracesReplay(model.system, ranks);
    }
}

TEST(MpiRanks, RandomModelsGiveTheSingleThreadedVerdictsAndTracesThatReplay) {
    test::CTempDir dir;
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        SModel model;
        // All models share one folder, so the seed in the name keeps their files apart.
        const std::string name = "m" + std::to_string(seed);
        test::ReadObjText(dir.path(), name, test::CRandomClosedModel(seed).ObjText(), model.system);
        // Reads the file that the call above leaves in the folder, so the text and the system
        // describe the same model.
        model.text = test::ReadFile(dir.File(name + ".obj"));
        ExpectRanksAgree(model, "seed " + std::to_string(seed));
        // Stops at the first seed that fails, be it by EXPECT or ASSERT, so the messages concern
        // one model instead of up to 40.
        if (HasFailure()) break;
    }
}

TEST(MpiRanks, CorpusModelsGiveTheirStatedVerdicts) {
    struct SCase {
        const char* file;  // under the corpus folder
        const char* properties;
        // One entry for each property, in the order of the properties text; true means that it
        // holds.
        std::vector<bool> expected;
    };
    const SCase cases[] = {
        {"tchecker/fischer_3_10_10.tck",
         "A[] !(cs1 && cs2) && !(cs1 && cs3) && !(cs2 && cs3)\n",
         {true}},
        {"tchecker/ad94.txt", "E<> green\n", {true}},
        {"tchecker/dining-philosophers_3_3_10_0.tck",
         "E<> eating1 && eating2 && eating3\n",
         {false}},
        {"xml/ticktac-benchmarks/fischer-TY.xml",
         "A[] !(P(1).critical && P(2).critical) && !(P(1).critical && P(3).critical) && "
         "!(P(2).critical && P(3).critical)\n",
         {false}},
    };
    const std::string root = test::CorpusPath("");
    TEMPA_REQUIRE_CORPUS(root);
    for (const SCase& c : cases) {
        test::CTempDir dir;
        std::string diagnostics;
        const std::string obj = test::CompileFile(dir, root + c.file, c.properties, &diagnostics);
        ASSERT_FALSE(obj.empty()) << c.file << ": " << diagnostics;
        SModel model;
        Load(obj, model);
        // The ranks are first held to the stated verdicts. Agreement with the single-threaded
        // search alone would also pass if both were wrong in the same way.
        const SZoneRunResult r = DecideOnMpiRanks(model.system, model.text, {});
        ASSERT_EQ(r.verdicts.size(), c.expected.size()) << c.file;
        for (size_t k = 0; k < c.expected.size(); ++k) {
            // Checked apart from holds, so that an undecided property cannot pass where false is
            // expected, as for the dining philosophers.
            EXPECT_TRUE(r.verdicts[k].decided) << c.file;
            EXPECT_EQ(r.verdicts[k].holds, c.expected[k]) << c.file << Ranks();
        }
        ExpectRanksAgree(model, c.file);
    }
}

// The discrete parts of the live states after a search.
template <class Visit>
std::set<std::vector<int32_t>> StoredDiscreteParts(const Visit& visitStates, int size) {
    // A set, so states with equal discrete parts and different zones count once; the zone passed
    // to the visitor is ignored.
    std::set<std::vector<int32_t>> parts;
    visitStates([&](const int32_t* d, const zones::Bound*) {
        parts.insert(std::vector<int32_t>(d, d + size));
    });
    return parts;
}

// The single-threaded search supplies the reference set, then one rank graph is run ten times
// against it. Which zones survive may depend on the order of arrival, so only discrete parts are
// compared.
TEST(MpiRanks, RunAfterRunStoresTheSingleThreadedDiscretePartsWithPathsHome) {
    test::CTempDir dir;
    SModel m;
    CompileFischer(dir, 5, "A[] !(cs1 && cs2)\n", m);
    const zones::CZoneModel model(m.system);
    ASSERT_TRUE(model.Refusal().empty()) << model.Refusal();
    zones::CZoneGraph single(model);
    ASSERT_EQ(single.Run({}), zones::ESearchEnd::Complete);
    std::set<std::vector<int32_t>> expected;
    for (uint32_t id = 0; id < single.StateCount(); ++id) {
        // Ids run over retired states too; only the live ones belong in the reference.
        if (single.IsRetired(id)) continue;
        const int32_t* d = single.Discrete(id);
        expected.insert(std::vector<int32_t>(d, d + model.DiscreteSize()));
    }
    // Keeps the comparison from passing on an empty or tiny set.
    ASSERT_GT(expected.size(), 100u);

    // Built once, outside the loop: anything a run left behind would show in the next run's parts
    // or stored count.
    zones::CMpiGraph graph(model, m.text);
    for (int run = 0; run < 10; ++run) {
        ASSERT_EQ(graph.Run({}), zones::ESearchEnd::Complete) << "run " << run << Ranks();
        // The only property is an A[], so a hit would be a state that refutes it; a complete
        // search without one means it holds.
        EXPECT_FALSE(graph.Hits()[0].hit);
        const auto parts = StoredDiscreteParts([&](const auto& visit) { graph.VisitStates(visit); },
                                               model.DiscreteSize());
        ASSERT_EQ(parts, expected) << "run " << run << Ranks();
        // The set hides how many zones share a discrete part; the count reveals a state stored too
        // often.
        EXPECT_EQ(graph.Statistics().stored, single.Statistics().stored) << "run " << run;
        // The last state of every rank leads back to the initial state.
        EXPECT_FALSE(graph.PathTo(graph.StateCount() - 1).empty()) << "run " << run;
        EXPECT_GT(graph.SentBytes(), 0u);
    }
}

TEST(MpiRanks, AHitStopsEveryRankWithATraceThatReplays) {
    test::CTempDir dir;
    SModel m;
    // E<> cs1 and A[] !cs3 are decided early; the 7-process graph is far larger.
    CompileFischer(dir, 7, "E<> cs1\nA[] !cs3\n", m);
    const SZoneRunResult whole = DecideOnZoneGraph(m.system, {});
    ASSERT_EQ(whole.outcome, EZoneOutcome::AllDecided);
    for (const bool depthFirst : {false, true}) {
        SZoneRunOptions options;
        options.depthFirst = depthFirst;
        const SZoneRunResult r = DecideOnMpiRanks(m.system, m.text, options);
        ASSERT_EQ(r.outcome, EZoneOutcome::AllDecided) << Ranks();
        ExpectSameVerdicts(whole, r, "hit" + Ranks());
        test::ExpectTracesReplay(m.system, r);
        // An upper bound, not an exact count, since the ranks need not stop at the same moment. A
        // search that ran through the whole graph would exceed it.
        EXPECT_LT(r.stats.stored, 20000u) << Ranks();
    }
}

TEST(MpiRanks, LimitsAndCancelStopEveryRank) {
    test::CTempDir dir;
    SModel m;
    CompileFischer(dir, 9, "A[] !(cs1 && cs2)\n", m);
    struct SCase {
        const char* what;
        uint64_t maxStates;
        uint64_t maxMemoryBytes;  // per rank
        double maxSeconds;
        bool cancel;
        EZoneOutcome outcome;
    };
    // Each case sets one limit and leaves the others at 0, so only that limit can end the search.
    // The memory limit is 2 MiB and the time limit one millisecond; the 9-process model must be
    // large enough to outlast both.
    const SCase cases[] = {
        {"state limit", 2000, 0, 0, false, EZoneOutcome::StoppedStates},
        {"memory limit", 0, 2u << 20, 0, false, EZoneOutcome::StoppedMemory},
        {"time limit", 0, 0, 0.001, false, EZoneOutcome::StoppedTime},
        {"cancel", 0, 0, 0, true, EZoneOutcome::Cancelled},
    };
    for (const SCase& c : cases) {
        SZoneRunOptions options;
        options.maxStates = c.maxStates;
        options.maxMemoryBytes = c.maxMemoryBytes;
        options.maxSeconds = c.maxSeconds;
        // The callback returns false at its first call, which asks the search to stop.
        if (c.cancel) options.progress = [](uint64_t, uint64_t) { return false; };
        const SZoneRunResult r = DecideOnMpiRanks(m.system, m.text, options);
        EXPECT_EQ(r.outcome, c.outcome) << c.what << Ranks();
        // Not decided: a stopped search decides no A[] that it did not refute.
        ASSERT_EQ(r.verdicts.size(), 1u);
        EXPECT_FALSE(r.verdicts[0].decided) << c.what;
        // Only the state limit case has a bound to check. The factor leaves room for states stored
        // before every rank has stopped: with a limit of 2000, fewer than 8000 may be stored.
        if (c.maxStates) {
            EXPECT_LT(r.stats.stored, 4 * c.maxStates) << c.what;
        }
    }
}

TEST(MpiRanks, CheckRunWritesTheThreadsRunsCheckFileAndRanksInTheStateFile) {
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj =
        test::CompileSource(dir, "f", "tck", FischerText(4),
                            "A[] !(cs1 && cs2)\nE<> cs3\nE<> cs1 && cs2\n", &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    const std::string document = dir.File("f.tck");
    struct SRun {
        bool mpi;
        std::string check, state, trace;
        SZoneRunResult result;
    };
    // The order matters: the checks below take index 0 as the run without MPI and index 1 as the
    // run over the ranks.
    SRun runs[] = {{false, {}, {}, {}, {}}, {true, {}, {}, {}, {}}};
    for (SRun& run : runs) {
        CRecordingMessageBox boxes;
        boxes.answers.push_back(EAnswer::Yes);  // the whole state space
        SZoneRunOptions options;
        options.mpi = run.mpi;
        run.result = CZoneCheckRun().RunCheck(document, options);
        // Both runs write to the same names beside obj, so the texts must be read before the next
        // run replaces them.
        run.check = test::ReadFile(obj + "--check.txt");
        run.state = test::ReadFile(obj + "--state.txt");
        run.trace = test::ReadFile(obj + "--trace.txt");
    }
    EXPECT_EQ(runs[0].check, runs[1].check);
    EXPECT_EQ(runs[1].result.filesWritten.size(), runs[0].result.filesWritten.size());
    // The line breaks on both sides make this match a whole line, so ranks=4 is not found in
    // ranks=40.
    EXPECT_NE(runs[1].state.find("\nranks=" + std::to_string(CMpiGraph::Ranks()) + "\n"),
              std::string::npos)
        << runs[1].state;
    EXPECT_EQ(runs[0].state.find("ranks="), std::string::npos);
    // Every state written once: as many as the single search stores, the same discrete
    // parts (states of one discrete part may differ by subsumption order).
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        // The search resumes one character after each match, and the text searched for may be just
        // the start of a header, as "[State" is.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(runs[1].state, "[State"), runs[1].result.stats.stored);
    EXPECT_EQ(count(runs[1].state, "location="), count(runs[1].state, "zone="));
    // Only the number of traces must agree; their steps may differ, so the ranks' traces are
    // replayed below.
    EXPECT_EQ(count(runs[0].trace, "[Trace"), count(runs[1].trace, "[Trace"));
    CSystem system;
    test::LoadSystem(obj, system);
    test::ExpectTracesReplay(system, runs[1].result);
}

}  // namespace
}  // namespace tempa
