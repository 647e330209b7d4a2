// tempa-check with the zone graph: --engine zones, and the cross-check that follows the
// delay-line check by default. The fixtures are small models on which the delay-line
// generation has been wrong (K1: a clock held at its ceiling; K2: clocks known equal;
// K3: two jumps at one moment after a wait; K4: a jump inside 0 < x < 1; K5: time that
// cannot pass) and the train-gate model, with their dense-time verdicts. (K6, constants
// of 32768, is left out: its delay-line generation takes half a minute.)

#include <cstdlib>
#include <string>
#include <vector>

#include "CliTest.h"
#include "reliability/ProcessRunner.h"

namespace tempa {
namespace {

using test::Contains;
using test::Occurrences;
using test::SRun;

class ZoneCommand : public test::CliTest {
  protected:
    std::string Model(const std::string& name) const { return Copy(name, true, "crosscheck"); }
};

struct SFixture {
    const char* name;
    std::vector<bool> zoneVerdicts;  // dense-time truth, by property
    std::vector<int> types;          // 0 E<>, 1 A[]
};

const SFixture kFixtures[] = {
    {"k1.obj", {false}, {0}}, {"k2.obj", {false}, {0}},
    {"k3.obj", {true}, {0}},  {"k4.obj", {true, true, false}, {0, 0, 1}},
    {"k5.obj", {false}, {0}}, {"traingate.obj", {true, true}, {1, 0}},
};

std::string VerdictLines(const std::vector<bool>& verdicts) {
    std::string lines;
    for (size_t i = 0; i < verdicts.size(); ++i)
        lines += "OK,Property No." + std::to_string(i + 1) + (verdicts[i] ? "-TRUE\n" : "-FALSE\n");
    return lines;
}

// The verdicts of the stdout lines, in order.
std::vector<bool> Verdicts(const std::string& out) {
    std::vector<bool> verdicts;
    for (size_t at = out.find("-TRUE\n"), f = out.find("-FALSE\n");
         at != std::string::npos || f != std::string::npos;) {
        if (f == std::string::npos || (at != std::string::npos && at < f)) {
            verdicts.push_back(true);
            at = out.find("-TRUE\n", at + 1);
        } else {
            verdicts.push_back(false);
            f = out.find("-FALSE\n", f + 1);
        }
    }
    return verdicts;
}

TEST_F(ZoneCommand, VerdictsExitStatusAndFiles) {
    for (const SFixture& f : kFixtures) {
        for (const bool depthFirst : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (depthFirst ? " depth-first" : ""));
            const std::string model = Model(f.name);
            std::vector<std::string> args = {"--engine", "zones", model};
            if (depthFirst) args.insert(args.begin(), "--depth-first");
            const SRun r = Run(args);
            bool allTrue = true;
            for (bool v : f.zoneVerdicts) allTrue = allTrue && v;
            EXPECT_EQ(r.status, allTrue ? 0 : 1) << r.err;
            EXPECT_EQ(r.out, VerdictLines(f.zoneVerdicts));
            EXPECT_TRUE(Contains(r.err, depthFirst ? "(zone graph, depth-first), search time: "
                                                   : "(zone graph, breadth-first), search time: "))
                << r.err;
            EXPECT_TRUE(Contains(r.err, "files written:\n  " + model + "--out.txt\n")) << r.err;
            const std::string check = test::ReadFile(model + "--check.txt");
            for (size_t i = 0; i < f.zoneVerdicts.size(); ++i)
                EXPECT_TRUE(Contains(check, "PropResult" + std::to_string(i + 1) + "=" +
                                                (f.zoneVerdicts[i] ? "TRUE" : "FALSE")))
                    << check;
            // Every E<> TRUE and every A[] FALSE has a trace; without one the file is empty.
            bool traced = false;
            for (size_t i = 0; i < f.types.size(); ++i)
                traced = traced || (f.types[i] == 0) == f.zoneVerdicts[i];
            EXPECT_TRUE(Contains(r.err, "\n  " + model + "--trace.txt\n")) << r.err;
            EXPECT_EQ(Contains(test::ReadFile(model + "--trace.txt"), "[Trace"), traced);
            // No cross-check after a zone-graph check.
            EXPECT_FALSE(Contains(r.err, "Cross-check")) << r.err;
            EXPECT_FALSE(Contains(r.err, "the delay-line generation says")) << r.err;
        }
    }
}

TEST_F(ZoneCommand, ThreadsGiveTheSameVerdictsAndSayHowManySearched) {
    for (const SFixture& f : kFixtures) {
        for (const char* threads : {"1", "4"}) {
            SCOPED_TRACE(std::string(f.name) + " on " + threads + " threads");
            const std::string model = Model(f.name);
            const SRun r = Run({"--engine", "zones", "--threads", threads, model});
            EXPECT_EQ(r.out, VerdictLines(f.zoneVerdicts));
            // One thread is the single-threaded search, whose state file names no threads.
            const std::string state = test::ReadFile(model + "--state.txt");
            EXPECT_EQ(Contains(state, "\nthreads=4\n"), std::string(threads) == "4") << state;
            EXPECT_FALSE(Contains(state, "\nthreads=1\n")) << state;
        }
    }
}

TEST_F(ZoneCommand, UnreadableInvalidAndStoppedRuns) {
    SRun r = Run({"--engine", "zones", work.File("absent.xml")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, "Cannot open the compiled model file " + work.File("absent.obj")))
        << r.err;

    r = Run({"--engine=zones", Copy("invalid.obj", true)});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "");

    // The train-gate model's A[] property needs the whole zone graph.
    r = Run({"--engine", "zones", "--max-nodes", "1", Model("traingate.obj")});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(Contains(r.err,
                         "; search stopped at the state limit; the verdicts cover only "
                         "the states found)\n"))
        << r.err;
}

// A sanitizer build keeps freed memory in a quarantine; the limit is about what the
// program holds, so the program under test keeps none.
void NoQuarantine() {
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string all = std::string(options ? options : "") +
                            ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    ::setenv("ASAN_OPTIONS", all.c_str(), 1);
}

TEST_F(ZoneCommand, SearchStaysWithinTheMemoryLimit) {
    // The counter's zone graph has no end.
    const std::string model = Copy("counter.obj", true);
    const std::string program = test::Program("tempa-check");
    const test::SProcessResult small = test::RunProcess(
        program, {"--engine", "zones", "--max-nodes", "1", model}, "", NoQuarantine);
    ASSERT_EQ(small.status, 3) << small.err;
    const long base = small.peakRssKb / 1024 + 1;
    for (const long extra : {16L, 64L}) {
        const long limit = base + extra;
        SCOPED_TRACE("limit " + std::to_string(limit) + " MB");
        const test::SProcessResult r = test::RunProcess(
            program, {"--engine", "zones", "--max-memory", std::to_string(limit), model}, "",
            NoQuarantine);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_LE(r.peakRssKb, limit * 1024);
        EXPECT_TRUE(Contains(r.err, "tempa-check: the zone search stopped at the memory limit of " +
                                        std::to_string(limit) + " MB\n"))
            << r.err;
        EXPECT_TRUE(Contains(r.err, model + "--check.txt")) << r.err;
    }
}

TEST_F(ZoneCommand, CrossCheckNamesEachDisagreementAndExitsFour) {
    int disagreeing = 0;
    for (const SFixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        // The delay-line run alone, then the run with the cross-check on a fresh copy.
        const std::string model = Model(f.name);
        const SRun alone = Run({"--no-cross-check", model});
        const std::string check = test::ReadFile(model + "--check.txt");
        const std::vector<bool> delayLine = Verdicts(alone.out);
        ASSERT_EQ(delayLine.size(), f.zoneVerdicts.size());
        std::filesystem::remove(model + "--check.txt");
        const SRun r = Run({model});

        // The specified run is untouched: its verdict lines and its files.
        EXPECT_EQ(r.out, alone.out);
        EXPECT_EQ(test::ReadFile(model + "--check.txt"), check);
        EXPECT_FALSE(std::filesystem::exists(model + "--trace.txt"));
        size_t differ = 0, traces = 0;
        for (size_t i = 0; i < delayLine.size(); ++i) {
            const std::string line = "Property No." + std::to_string(i + 1) +
                                     ": the delay-line generation says " +
                                     (delayLine[i] ? "TRUE" : "FALSE") + ", the zone graph " +
                                     (f.zoneVerdicts[i] ? "TRUE" : "FALSE") + "\n";
            const bool differs = delayLine[i] != f.zoneVerdicts[i];
            EXPECT_EQ(Occurrences(r.err, line), differs ? 1u : 0u) << r.err;
            if (differs) {
                ++differ;
                if ((f.types[i] == 0) == f.zoneVerdicts[i]) ++traces;
            }
        }
        EXPECT_EQ(Occurrences(r.err, "the delay-line generation says"), differ) << r.err;
        EXPECT_EQ(Occurrences(r.err, "  zone trace ("), traces) << r.err;
        EXPECT_EQ(r.status, differ > 0 ? 4 : alone.status) << r.err;
        EXPECT_TRUE(Contains(r.err, "cross-check: " + std::to_string(f.zoneVerdicts.size()) +
                                        " properties compared with the zone graph, " +
                                        std::to_string(differ) + " disagree\n"))
            << r.err;
        if (differ > 0) ++disagreeing;
    }
    // K3 and K4 at least: the delay-line generation's moments are integer ones.
    EXPECT_GE(disagreeing, 2);
}

TEST_F(ZoneCommand, CrossCheckNamesDisagreementsEvenWhenQuiet) {
    const SRun r = Run({"--quiet", Model("k3.obj")});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "OK,Property No.1-FALSE\n");
    EXPECT_TRUE(
        Contains(r.err,
                 "Property No.1: the delay-line generation says FALSE, the zone graph TRUE\n"
                 "  zone trace ("))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "    0: start; P.l0; x=0, y=0\n")) << r.err;
    EXPECT_FALSE(Contains(r.err, "files written")) << r.err;
}

TEST_F(ZoneCommand, CrossCheckOutOfBudgetSaysSoOnceAndChangesNothingElse) {
    const std::string model = Model("traingate.obj");
    const SRun alone = Run({"--no-cross-check", model});
    // One stored state decides neither the A[] property (it needs the whole zone graph,
    // and the delay-line verdict differs) nor the train's entering (three jumps away).
    const SRun r = Run({"--cross-check-states", "1", model});
    EXPECT_EQ(r.status, alone.status) << r.err;
    EXPECT_EQ(r.out, alone.out);
    EXPECT_EQ(Occurrences(r.err, "Cross-check"), 1u) << r.err;
    EXPECT_TRUE(Contains(r.err,
                         "Cross-check: the zone graph reached its limit of 1 stored "
                         "states before deciding properties No.1, No.2; not compared.\n"))
        << r.err;
    EXPECT_FALSE(Contains(r.err, "the delay-line generation says")) << r.err;
}

TEST_F(ZoneCommand, NoCrossCheckAfterAnIncompleteOrUnwantedRun) {
    // Without the cross-check nothing of it shows and the exit status is the run's.
    const SRun off = Run({"--no-cross-check", Model("k4.obj")});
    EXPECT_EQ(off.status, 1);
    EXPECT_FALSE(Contains(off.err, "ross-check")) << off.err;
    EXPECT_FALSE(Contains(off.err, "the delay-line generation says")) << off.err;

    // A stopped generation's verdicts are not final: nothing to compare them with.
    const SRun stopped = Run({"--max-nodes", "50", Copy("counter.obj", true)});
    EXPECT_EQ(stopped.status, 3);
    EXPECT_EQ(Occurrences(stopped.err, "Cross-check"), 1u) << stopped.err;
    EXPECT_TRUE(
        Contains(stopped.err, "Cross-check not run: the delay-line generation did not complete.\n"))
        << stopped.err;
}

}  // namespace
}  // namespace tempa
