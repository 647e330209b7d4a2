// Jump successors: the successor state of one jump, a pair and a broadcast, their clock
// maps, assignments and guards, and the successor nodes handed to the lists.

#include <gtest/gtest.h>

#include <vector>

#include "engine/GenerationTestModel.h"
#include "engine/StateSpace.h"
#include "platform/RecordingMessageBox.h"

namespace tempa {
namespace {

using gentest::AddJump;
using gentest::AddProcess;
using gentest::Loc;
using gentest::MakeState;

// Builds small models by hand and checks the step from one state to the next, first through the
// NextStateByJump calls and then through whole generations. Each model is finished before it is
// bound to a space, and the source state comes with the clock map that tells which array slot
// holds which clock. The space keeps one clock map per set of locations and shares it between
// successors, so several tests watch when a map is built, reused or dropped. The broadcast tests
// go on to the stored nodes and their clock resets.
TEST(Successors, JumpIntoMoreClocksBuildsThenReusesTheClockMap) {
    // Integers v1, v2 (ids 1, 2), clocks 3 and 4.
    CSystem m = gentest::MakeModel({0, 0}, {100, 100});
    AddProcess(m, 2);
    Loc(m, 1, 1).activeClocks = {3};
    Loc(m, 1, 2).activeClocks = {3, 4};
    AddJump(m, 1, 1, 2).assigns = {gentest::Assign(4, 0)};
    const CJump& jump = Loc(m, 1, 1).jumps[0];
    CStateSpace space;
    space.SetSystem(&m);
    // Clock 4 has no slot here although the target location needs it, and that forces a new map.
    // Clock 3 stays in slot 0 with value 5 and priority 0; clock 4 gets slot 1 with value 0 and
    // priority 1.
    const ClockMap srcMap = {{3, 0}};
    const CState src = MakeState({1}, {5}, {0}, {0, 0});

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // A fresh target in each round keeps the second round from passing on arrays left over
        // from the first.
        CState dst;
        ASSERT_EQ(space.NextStateByJump(src, dst, jump, 1, 1, srcMap), 1);
        EXPECT_EQ(dst.locations, (std::vector<int>{2}));
        EXPECT_EQ(dst.values, (std::vector<int>{0, 0}));
        EXPECT_EQ(dst.clockValues, (std::vector<int>{5, 0}));
        EXPECT_EQ(dst.priorities, (std::vector<unsigned char>{0, 1}));
        ASSERT_EQ(space.clockMaps.count(1), 1u);
        EXPECT_EQ(space.clockMaps[1], (ClockMap{{3, 0}, {4, 1}}));
    }
    // The map is built once; the second successor only fills its clock arrays.
    EXPECT_EQ(space.Counter(sc::n21_GetNewClockMap), 1);
    EXPECT_EQ(space.Counter(sc::n22_GetNewClockValue), 1);
    EXPECT_EQ(space.Counter(sc::n8_NextStateByJump), 2);
}

TEST(Successors, ClockMapLookupAfterAGenerationSeesTheClearedSpace) {
    CRecordingMessageBox box;
    CSystem m = gentest::MakeModel({0, 0}, {100, 100});
    AddProcess(m, 2);
    Loc(m, 1, 1).activeClocks = {3};
    Loc(m, 1, 2).activeClocks = {3, 4};
    AddJump(m, 1, 1, 2).assigns = {gentest::Assign(4, 0)};
    CStateSpace space;
    space.SetSystem(&m);
    ASSERT_EQ(space.Generate(), 1);
    // Without an entry at this point the rebuild checked below would prove nothing.
    ASSERT_EQ(space.clockMaps.count(1), 1u);
    // The entries the generation found are gone: the next successor builds its map anew.
    space.ClearSpace();
    // Clearing the space leaves the counters alone, so the test compares against the count reached
    // by the generation instead of against zero.
    const int built = space.Counter(sc::n21_GetNewClockMap);
    CState dst;
    ASSERT_EQ(space.NextStateByJump(MakeState({1}, {5}, {0}, {0, 0}), dst, Loc(m, 1, 1).jumps[0], 1,
                                    1, ClockMap{{3, 0}}),
              1);
    EXPECT_EQ(space.Counter(sc::n21_GetNewClockMap), built + 1);
    EXPECT_EQ(space.clockMaps[1], (ClockMap{{3, 0}, {4, 1}}));
}

TEST(Successors, GuardDecidesOnIntegerTermsOnly) {
    struct SCase {
        const char* name;
        CConstraint guard;
        int expected;
    };
    // v1 = 0, x (id 2) at 0.
    const SCase cases[] = {
        {"v1 == 1 fails", gentest::Equals(1, 1), 0},
        {"v1 == 0 holds", gentest::Equals(1, 0), 1},
        {"x >= 50 is left to the delays", gentest::AtLeast(2, 50, 100), 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSystem m = gentest::MakeModel({0}, {100});
        AddProcess(m, 2);
        Loc(m, 1, 1).activeClocks = {2};
        Loc(m, 1, 2).activeClocks = {2};
        AddJump(m, 1, 1, 2).guard = gentest::All({c.guard});
        CStateSpace space;
        space.SetSystem(&m);
        const CState src = MakeState({1}, {0}, {0}, {0});
        // Location 9 does not exist in a process of two locations. Finding it again after a failed
        // guard shows that the target was left untouched, while a taken jump overwrites it with 2.
        CState dst = MakeState({9}, {}, {});
        EXPECT_EQ(space.NextStateByJump(src, dst, Loc(m, 1, 1).jumps[0], 1, 1, {{2, 0}}),
                  c.expected);
        EXPECT_EQ(dst.locations, (std::vector<int>{c.expected ? 2 : 9}));
        // The call is counted before its outcome matters: a jump stopped by its guard counts like
        // one that is taken.
        EXPECT_EQ(space.Counter(sc::n8_NextStateByJump), 1);
    }
}

TEST(Successors, PairAppliesPartnerAssignmentsAfterSender) {
    CSystem m = gentest::MakeModel({0, 0}, {});
    AddProcess(m, 2);
    AddProcess(m, 2);
    AddJump(m, 1, 1, 2).assigns = {gentest::Assign(1, 1)};            // v1 := 1
    // The order shows in v2. The sender sets v1 from 0 to 1 first, so the partner copies 1; if the
    // partner ran first, or read the source state, v2 would end as 0.
    AddJump(m, 2, 1, 2).assigns = {gentest::Assign(2, 0, {1}, {1})};  // v2 := v1
    CStateSpace space;
    space.SetSystem(&m);
    CState dst;
    ASSERT_EQ(space.NextStateByJump_Syn(MakeState({1, 1}, {}, {}, {0, 0}), dst,
                                        Loc(m, 1, 1).jumps[0], 1, Loc(m, 2, 1).jumps[0], 2, 0, {}),
              1);
    EXPECT_EQ(dst.locations, (std::vector<int>{2, 2}));
    EXPECT_EQ(dst.values, (std::vector<int>{1, 1}));
}

// A sender in process 1 on channel 1 with receivers in processes 2 and 3, all without
// clocks; the receiver of process 3 is guarded by v1 == guardValue (v1 is 0).
CSystem BroadcastModel(int broadcast, int guardValue) {
    CSystem m = gentest::MakeModel({0}, {});
    for (int p = 0; p < 3; ++p) AddProcess(m, 2);
    gentest::OnChannel(AddJump(m, 1, 1, 2), 1, 1, broadcast);
    gentest::OnChannel(AddJump(m, 2, 1, 2), 1, 0, broadcast);
    CJump& third = AddJump(m, 3, 1, 2);
    gentest::OnChannel(third, 1, 0, broadcast);
    third.guard = gentest::All({gentest::Equals(1, guardValue)});
    // Matching has to come last, because it works on the jumps and channels the model holds at
    // that moment.
    m.BuildMatches();
    return m;
}

// Copies the locations of the stored nodes into plain vectors so that they compare with the case
// tables. The order of the nodes is kept, which makes the tables depend on the order in which
// generation finds them.
std::vector<std::vector<int>> LocationsOf(const CStateSpace& space) {
    std::vector<std::vector<int>> v;
    for (const CNode& n : space.passed)
        v.emplace_back(n.state.locations.begin(), n.state.locations.end());
    return v;
}

TEST(Successors, BroadcastMovesEveryReceiverOrNothing) {
    struct SCase {
        const char* name;
        int broadcast, guardValue;
        std::vector<std::vector<int>> nodes;
    };
    // The first entry of each list is the initial node. When v1 == 1 fails in process 3, process 2
    // does not move alone and the sender stays too, so no second node appears. In the binary case
    // the sender reaches location 2 with the first partner, which leaves the other one waiting
    // there for good.
    const SCase cases[] = {
        {"broadcast", 1, 0, {{1, 1, 1}, {2, 2, 2}}},
        {"second receiver's guard fails", 1, 1, {{1, 1, 1}}},
        // Only Broadcast 1 is a broadcast: any other value pairs the sender with each
        // receiver in turn.
        {"Broadcast 2 is binary", 2, 0, {{1, 1, 1}, {2, 2, 1}, {2, 1, 2}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSystem m = BroadcastModel(c.broadcast, c.guardValue);
        CStateSpace space;
        space.SetSystem(&m);
        ASSERT_EQ(space.Generate(), 1);
        EXPECT_EQ(LocationsOf(space), c.nodes);
        gentest::ExpectListIdentities(space);
    }
}

TEST(Successors, BroadcastNodeResetsSenderThenReceiverClocks) {
    // Clocks 1, 2, 3, one per process, each reset by that process's jump.
    CSystem m = gentest::MakeModel({}, {10, 10, 10});
    for (int p = 1; p <= 3; ++p) {
        AddProcess(m, 2);
        Loc(m, p, 1).activeClocks = {p};
        Loc(m, p, 2).activeClocks = {p};
        // Process 1 sends and the other two receive, all on channel 1.
        gentest::OnChannel(AddJump(m, p, 1, 2, {p}), 1, p == 1 ? 1 : 0, 1);
    }
    m.BuildMatches();
    CStateSpace space;
    space.SetSystem(&m);
    const CState src = MakeState({1, 1, 1}, {0, 0, 0}, {0, 0, 0});
    const ClockMap srcMap = {{1, 0}, {2, 1}, {3, 2}};
    const CJump& sender = Loc(m, 1, 1).jumps[0];
    CState dst;
    ASSERT_EQ(space.NextStateByJump_Brd(src, dst, sender, 1, 1, srcMap), 1);
    EXPECT_EQ(dst.locations, (std::vector<int>{2, 2, 2}));
    // The target state must already be complete here: this call stores it as a node and gathers
    // the resets from the sender and its matches.
    EXPECT_EQ(space.AddSuccessor_Brd(dst, 1, sender), 10);
    ASSERT_EQ(space.passed.size(), 1u);
    // The sender's clock comes first and the receivers follow in process order.
    EXPECT_EQ(space.passed[0].resets, (std::vector<int>{1, 2, 3}));
    // Three reset clocks give three low bits, 1 + 2 + 4 = 7.
    EXPECT_EQ(space.GetResetMask(space.passed[0]), 7u);
}

}  // namespace
}  // namespace tempa
