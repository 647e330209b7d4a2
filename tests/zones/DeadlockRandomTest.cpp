// E<> deadlock on seeded random closed models against a direct search of the integer-time
// explorer for a state without successors (see IntegerExplorer.h for where integer time is
// exact for deadlock: always one way, both ways with a single clock), and every witness
// replayed to a deadlocked last state.

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <string>

#include "support/TestSupport.h"
#include "zones/Deadlock.h"
#include "zones/IntegerExplorer.h"
#include "zones/LassoReplay.h"
#include "zones/RandomClosedModel.h"
#include "zones/TraceBuilder.h"

namespace tempa {
namespace {

constexpr uint64_t kSeeds = 300;
constexpr size_t kMaxIntegerStates = 200'000;

// Whether a state without successors is reachable in integer time; nullopt when the
// model is refused or too large.
std::optional<bool> IntegerDeadlock(const CSystem& system) {
    const test::CIntegerExplorer explorer(system);
    const std::vector<int> initial = explorer.InitialState();
    if (initial.empty()) return std::nullopt;
    std::set<std::vector<int>> seen{initial};
    std::deque<std::vector<int>> waiting{initial};
    while (!waiting.empty()) {
        const std::vector<std::vector<int>> next = explorer.Successors(waiting.front());
        waiting.pop_front();
        if (next.empty()) return true;
        for (const std::vector<int>& s : next)
            if (seen.insert(s).second) waiting.push_back(s);
        if (seen.size() > kMaxIntegerStates) return std::nullopt;
    }
    return false;
}

TEST(DeadlockRandomModels, ReachableDeadlockAgreesWithTheIntegerExplorer) {
    test::CTempDir dir;
    int deadlocked = 0, free = 0, oneClock = 0;
    const zones::SQueryTerm deadlockTerm{zones::SQueryAtom{4, false, 0, 0, 0}};
    for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
        const std::string where = "seed " + std::to_string(seed);
        CSystem system;
        test::ReadObjText(dir.path(), "m" + std::to_string(seed),
                          test::CRandomClosedModel(seed).ObjText(), system);
        const std::optional<bool> integer = IntegerDeadlock(system);
        if (!integer) continue;

        CSystem copy = system;
        copy.properties = {zones::PropertyOfTerms({deadlockTerm})};
        copy.PropNum = 1;
        const zones::CZoneModel model(copy);
        ASSERT_TRUE(model.Refusal().empty()) << where << ": " << model.Refusal();
        zones::CDeadlock search(model);
        const std::vector<zones::SDeadlockGoal> goals{{0, 0, 1}};
        std::vector<bool> hit;
        std::vector<std::vector<int>> paths;
        std::vector<int> goal;
        zones::SQueryStatistics stats;
        ASSERT_TRUE(search.Search(goals, 1, {}, hit, paths, goal, stats)) << where;

        // A deadlocked integer state is a deadlocked valuation; with one clock the
        // converse holds too. (With three clocks, seed 187 deadlocks only where two
        // clocks differ by 1/2: the zone graph finds it, integer time cannot.)
        if (*integer) {
            EXPECT_TRUE(hit[0]) << where;
        }
        if (system.ClockNumber == 1) {
            ++oneClock;
            EXPECT_EQ(hit[0], *integer) << where;
        }
        (hit[0] ? deadlocked : free)++;

        if (!hit[0]) continue;
        const zones::CTraceBuilder builder(model);
        const std::optional<zones::STrace> trace = builder.BuildTo(
            0, paths[0], [&](const int32_t* d, const zones::Bound* z, zones::Bound* piece) {
                return search.GoalHolds(goals[0], d, z, piece);
            });
        ASSERT_TRUE(trace.has_value()) << where;
        EXPECT_TRUE(test::QueryTraceReplays(system, {deadlockTerm}, *trace)) << where;
    }
    EXPECT_GT(deadlocked, 10);
    EXPECT_GT(free, 10);
    EXPECT_GT(oneClock, 10);
}

}  // namespace
}  // namespace tempa
