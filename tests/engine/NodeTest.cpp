// CNode construction, copying, clearing, reset masks and the node section of the
// state-space file.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "TimingTestModel.h"
#include "engine/Node.h"
#include "engine/StateSpace.h"
#include "model/GlobalCounters.h"
#include "model/Profile.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

using test::Jump;
using test::MakeModel;
using test::MakeState;

// Exercises single nodes built by hand: what the constructors fill in, how copies behave, what
// equality compares, what clearing leaves, and what a node contributes to a reset mask and to the
// text file. The counting tests share the global counters, so each zeroes them just before the
// constructions it measures. The output tests write sections under a path inside a temporary
// directory, flush that path and then compare the whole file, so a stray or missing line fails
// them.
TEST(Node, DefaultNodeIsEmptyAndCounted) {
    ResetGlobalCounters();
    const CNode node;
    EXPECT_EQ(node.theta, 0);
    EXPECT_EQ(node.next_at, -1);
    EXPECT_TRUE(node.resets.empty());
    EXPECT_TRUE(node.state.locations.empty() && node.state.values.empty() &&
                node.state.clockValues.empty() && node.state.priorities.empty());
    EXPECT_EQ(CounterValue(gc::nd0_Node), 1);
    EXPECT_EQ(CounterValue(gc::ns0_State), 1);
}

TEST(Node, ConstructorsCopyStateAndCollectResets) {
    // The lists are locations, clock values, priorities and integer values, in that order.
    const CState s = MakeState({2, 1}, {3, 4}, {0, 1}, {9});
    const CJump j1 = Jump(1, 2, {4, 3});
    const CJump j2 = Jump(1, 1, {3});
    // Zeroed only after s and the jumps exist, so the counts below cover the nodes alone.
    ResetGlobalCounters();

    const CNode one(s, 5, j1);
    EXPECT_EQ(one.state.locations, s.locations);
    EXPECT_EQ(one.state.values, s.values);
    EXPECT_EQ(one.state.clockValues, s.clockValues);
    EXPECT_EQ(one.state.priorities, s.priorities);
    EXPECT_EQ(one.theta, 5);
    EXPECT_EQ(one.next_at, -1);
    // The ids keep the order of the jump's list; they are not sorted.
    EXPECT_EQ(one.resets, (std::vector<int>{4, 3}));

    const CNode pair(s, -1, j1, j2);
    EXPECT_EQ(pair.theta, -1);
    // The second jump's resets follow the first's, and the repeated 3 stays: the reset mask adds a
    // term per entry, so dropping it would change the mask.
    EXPECT_EQ(pair.resets, (std::vector<int>{4, 3, 3}));

    // Each construction counts one node and the member state's construction.
    EXPECT_EQ(CounterValue(gc::nd0_Node), 2);
    EXPECT_EQ(CounterValue(gc::ns0_State), 2);

    // Copies into both lists, and the copies read back, count nothing and are
    // independent.
    NodeStore passed{one};
    CNodeQueue waiting;
    waiting.push_back(one);
    CNode assigned;
    assigned = pair;
    CNode changed = passed[0];
    changed.theta = 9;
    changed.state.clockValues[0] = 0;
    // If the queue shared data with the store, its front node would now show theta 9 and clock
    // value 0 instead of 5 and 3.
    passed.Set(0, changed);
    EXPECT_EQ(waiting.front().theta, 5);
    EXPECT_EQ(waiting.front().state.clockValues[0], 3);
    EXPECT_EQ(passed[0].theta, 9);
    EXPECT_EQ(assigned.resets, pair.resets);
    EXPECT_EQ(CounterValue(gc::nd0_Node), 3);  // only `assigned`'s default construction
    EXPECT_EQ(CounterValue(gc::ns0_State), 3);
}

TEST(Node, EqualityLooksAtEveryField) {
    CNode base(kNoCount);
    base.state = MakeState({2, 1}, {3, 4}, {0, 1}, {9});
    base.theta = 5;
    base.next_at = 7;
    base.resets = {3};
    struct Change {
        const char* name;
        // True if the change lies within the state, so that comparing the states alone must notice
        // it too.
        bool inState;
        void (*apply)(CNode&);
    };
    const Change changes[] = {
        {"location", true, [](CNode& n) { n.state.locations[1] = 2; }},
        {"value", true, [](CNode& n) { n.state.values[0] = 4; }},
        {"clock value", true, [](CNode& n) { n.state.clockValues[1] = 0; }},
        {"priority", true, [](CNode& n) { n.state.priorities[0] = 1; }},
        {"one more clock", true,
         [](CNode& n) {
             // Clock values and priorities run in parallel, so both grow. The new entries are 0,
             // which makes the length the only difference to find.
             n.state.clockValues.push_back(0);
             n.state.priorities.push_back(0);
         }},
        {"theta", false, [](CNode& n) { n.theta = 6; }},
        {"next_at", false, [](CNode& n) { n.next_at = -1; }},
        {"resets", false, [](CNode& n) { n.resets.push_back(4); }},
    };
    const CNode copy = base;
    EXPECT_TRUE(copy == base);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // A fresh copy per row keeps changes from adding up, so each row tests one field alone.
        CNode other = base;
        c.apply(other);
        EXPECT_FALSE(other == base);
        EXPECT_EQ(other.state == base.state, !c.inState);
    }
}

TEST(Node, ClearKeepsNextAt) {
    CNode node(MakeState({1}, {2}, {0}), 3, Jump(1, 1, {2}));
    node.next_at = 4;
    // The link outlives the call: code that reuses a cleared node must set next_at itself.
    node.Clear();
    EXPECT_TRUE(node.state.locations.empty() && node.state.clockValues.empty());
    EXPECT_EQ(node.theta, 0);
    EXPECT_TRUE(node.resets.empty());
    EXPECT_EQ(node.next_at, 4);
}

TEST(Node, ResetMaskSumsOneTermPerResetEntry) {
    // With 70 clocks, id 67 (clock number 64) is a real clock of the model that has no bit in a
    // 64-bit mask.
    CSystem m = MakeModel(2, std::vector<int>(70, 10));  // clocks have ids 3 .. 72
    CStateSpace space;
    space.SetSystem(&m);
    struct Case {
        const char* name;
        ClockIds resets;
        uint64_t want;
    };
    // Clock number = id - 3 here, and each entry adds 2^number: ids 3 and 5 give 1 + 4 = 5. Terms
    // are added, not or-ed, so {5, 5} gives 4 + 4 = 8, the same mask as {6}; different reset lists
    // can share a mask.
    const std::vector<Case> cases = {
        {"no resets", {}, 0},
        {"clocks 3 and 5", {3, 5}, 5},
        {"clock number 2 twice", {5, 5}, 8},
        {"clock number 3 alone", {6}, 8},
        {"clock number 31", {34}, uint64_t{1} << 31},
        {"clock numbers 32 and 40", {35, 43}, (uint64_t{1} << 32) + (uint64_t{1} << 40)},
        {"clock number 63", {66}, uint64_t{1} << 63},
        {"clock number 64 adds nothing", {67, 3}, 1},
        {"integer-variable ids add nothing", {1, 2, 0, -7, 4}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNode node;
        node.resets = c.resets;
        EXPECT_EQ(space.GetResetMask(node), c.want);
    }
}

// A model with integer variables v1, v2 and clocks x1 (id 3), x2 (id 4).
TEST(Node, OutputWritesTheNodeSection) {
    const CSystem m = MakeModel(2, {10, 10});
    test::CTempDir dir;
    const std::string path = dir.File("m.obj--state.txt");

    CNode full(MakeState({1, 3}, {7, 2}, {0, 1}, {5, -2}), 4, Jump(1, 3, {4, 3}));
    full.next_at = 2;
    // Maps a clock id to its slot in the state's arrays: x2 reads slot 0 and prints (7 0), x1
    // reads slot 1 and prints (2 1).
    const ClockMap clocks = {{4, 0}, {3, 1}};
    full.Output(3, path, &clocks, m);

    // With no resets and next_at at -1, the section has no clk_reset or next_at lines.
    CNode bare(MakeState({}, {}, {}), 1, Jump(1, 1));
    bare.state.clockValues = {8};  // without a clock map its entries are not written
    bare.state.priorities = {0};
    bare.Output(0, path, nullptr, m);

    // Output leaves the flush to its caller.
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(FlushProfile(path));
    // Sections follow the order of the calls, not the node numbers. Clocks are listed by id, while
    // the clk_reset lines keep the order of the resets, x2 before x1.
    EXPECT_EQ(test::ReadFile(path),
              "[Node3]\n"
              "location=( 1 3 )\n"
              "+  v1=5\n"
              "+  v2=-2\n"
              "+  ( x1 )=(2 1)\n"
              "+  ( x2 )=(7 0)\n"
              "theta=4\n"
              "clk_reset1=x2 \n"
              "clk_reset2=x1 \n"
              "next_at=2\n"
              "= \n"
              "[Node0]\n"
              "location=( )\n"
              "theta=1\n"
              "= \n");
}

TEST(Node, OutputSkipsEntriesOutsideTheModel) {
    const CSystem m = MakeModel(1, {10});  // v1, x1 (id 2)
    test::CTempDir dir;
    const std::string path = dir.File("s.txt");
    // Reset id 9 names nothing in this model, whose ids end at 2.
    CNode node(MakeState({1}, {3}, {1}, {4}), 2, Jump(1, 1, {9}));
    const ClockMap clocks = {{2, 0}, {5, 7}};  // slot 7 lies outside the arrays
    node.Output(0, path, &clocks, m);
    ASSERT_TRUE(FlushProfile(path));
    // The two kinds of stray entry differ: the clock with slot 7 gets no line, while the unknown
    // reset keeps its numbered line with an empty name.
    EXPECT_EQ(test::ReadFile(path),
              "[Node0]\n"
              "location=( 1 )\n"
              "+  v1=4\n"
              "+  ( x1 )=(3 1)\n"
              "theta=2\n"
              "clk_reset1= \n"
              "= \n");
}

}  // namespace
}  // namespace tempa
