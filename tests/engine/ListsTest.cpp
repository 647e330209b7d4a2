// The waiting and passed lists on hand-made nodes: new, covered and merged nodes, every
// outcome of the delay-line merge, and the bookkeeping identities of the counters.

#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "engine/GenerationTestModel.h"
#include "engine/StateSpace.h"

namespace tempa {
namespace {

using gentest::MakeNode;
using gentest::MakeState;

constexpr int kX = 2;  // clock ids: v1 is id 1
constexpr int kY = 3;

// One process with location 1 (clocks x and y active) and location 2 (no clocks), one
// integer variable, clock maps entered as the successor operations would.
class CListBench {
  public:
    CListBench() {
        model = gentest::MakeModel({0}, {100, 100});
        gentest::AddProcess(model, 2);
        gentest::Loc(model, 1, 1).activeClocks = {kX, kY};
        space.SetSystem(&model);
        space.clockMaps[0] = {{kX, 0}, {kY, 1}};
        space.clockMaps[1] = {};
    }

    // Stores node by hand, as an earlier generation step would have; returns its number.
    int Store(const CNode& node) {
        space.passed.push_back(node);
        const int n = static_cast<int>(space.passed.size()) - 1;
        space.passedIndex[space.GetHashIndex(node.state)].emplace(space.GetResetMask(node), n);
        return n;
    }
    int Add(CNode node) { return space.AddNodeW_P_List(node, space.waiting, space.passed); }

    CSystem model;
    CStateSpace space;
};

// A node after a jump that reset x: x stands still at (0, 1) while y runs, so a delay of
// k held steps adds k to y, and the offset of two such nodes is the difference of their y.
CNode ResetNode(int y, int theta, int nextAt = -1) {
    return MakeNode(MakeState({1}, {0, y}, {1, 0}, {0}), theta, {kX}, nextAt);
}

// A node without reset clocks, period 2.
CNode PlainNode(ClockValueVector clocks, PriorityVector priorities, int theta = 1) {
    return MakeNode(MakeState({1}, std::move(clocks), std::move(priorities), {0}), theta);
}

int YOf(const CNode& n) {
    return n.state.clockValues[1];
}

TEST(Lists, FirstNodeOfVectorAndOfMaskIsStoredAndQueued) {
    CListBench b;
    EXPECT_EQ(b.Add(PlainNode({1, 1}, {0, 1})), 10);
    ASSERT_EQ(b.space.passedIndex.count(0), 1u);
    EXPECT_EQ(b.space.passedIndex[0].count(0), 1u);
    EXPECT_EQ(b.Add(ResetNode(4, 2)), 13);
    EXPECT_EQ(b.space.passedIndex[0].count(1), 1u);  // x is clock number 0: mask 1
    EXPECT_EQ(b.space.passed.size(), 2u);
    EXPECT_EQ(b.space.waiting.size(), 2u);
    EXPECT_EQ(b.space.waiting.back().theta, 2);
    gentest::ExpectListIdentities(b.space, 0);
}

TEST(Lists, NodeWithoutClocksIsCoveredByEqualValuesOnly) {
    CListBench b;
    const CNode idle = MakeNode(MakeState({2}, {}, {}, {0}), 1);
    EXPECT_EQ(b.Add(idle), 10);
    EXPECT_EQ(b.Add(idle), 100);
    EXPECT_EQ(b.space.Counter(sc::n2_AddNodeW_P_List14), 1);
    EXPECT_EQ(b.space.Counter(sc::n4_GetInclusionOffset), 0);

    CNode other = idle;
    other.state.values = {1};
    EXPECT_EQ(b.Add(other), 11);
    EXPECT_EQ(b.space.Counter(sc::n2_AddNodeW_P_List15), 1);
    EXPECT_EQ(b.space.passed.size(), 2u);
    gentest::ExpectListIdentities(b.space, 0);
}

TEST(Lists, NodeWithoutResetsAtOrAfterStoredIsCoveredBySlotZeroAlone) {
    CListBench b;
    b.Store(PlainNode({1, 1}, {0, 1}));
    // Two steps after the stored node on slot 0; slot 1 and theta do not matter.
    EXPECT_EQ(b.Add(PlainNode({2, 7}, {0, 1}, 5)), 100);
    EXPECT_EQ(b.Add(PlainNode({1, 1}, {0, 1})), 100);
    EXPECT_EQ(b.space.Counter(sc::n4_GetInclusionOffset2d), 2);
    EXPECT_EQ(b.space.Counter(sc::n2_AddNodeW_P_List18), 2);
    EXPECT_TRUE(b.space.waiting.empty());
    gentest::ExpectListIdentities(b.space, 1);
}

TEST(Lists, NodeWithoutResetsBeforeStoredMovesStoredBack) {
    CListBench b;
    // The stored node is the new one delayed by one step (period 2).
    b.Store(PlainNode({2, 1}, {1, 0}, 3));
    EXPECT_EQ(b.Add(PlainNode({1, 1}, {0, 1})), 102);
    const CNode& stored = b.space.passed[0];
    EXPECT_EQ(stored.state.clockValues, (std::vector<int>{1, 1}));
    EXPECT_EQ(stored.state.priorities, (std::vector<unsigned char>{0, 1}));
    EXPECT_EQ(stored.theta, 3);
    ASSERT_EQ(b.space.waiting.size(), 1u);
    EXPECT_EQ(b.space.waiting[0].state.clockValues, (std::vector<int>{1, 1}));
    EXPECT_EQ(b.space.Counter(sc::n4_GetInclusionOffset2b), 1);
    gentest::ExpectListIdentities(b.space, 1);
}

TEST(Lists, WalkVisitsNewestFirstAndSkipsOtherPeriodsAndUnrelatedNodes) {
    CListBench b;
    b.Store(PlainNode({2, 1}, {1, 0}));  // 0: on the new node's line
    b.Store(PlainNode({2, 1}, {0, 0}));  // 1: period 1
    b.Store(PlainNode({2, 5}, {1, 0}));  // 2: same period, not on the line
    EXPECT_EQ(b.Add(PlainNode({1, 1}, {0, 1})), 102);
    EXPECT_EQ(b.space.Counter(sc::n2_AddNodeW_P_List17), 1);
    EXPECT_EQ(b.space.Counter(sc::n2_AddNodeW_P_List16), 1);
    EXPECT_EQ(b.space.Counter(sc::n2_AddNodeW_P_List18), 1);
    EXPECT_EQ(b.space.Counter(sc::n4_GetInclusionOffset2a), 1);
    EXPECT_EQ(b.space.passed[0].state.clockValues, (std::vector<int>{1, 1}));
    EXPECT_EQ(b.space.passed[2].state.clockValues, (std::vector<int>{2, 5}));
    gentest::ExpectListIdentities(b.space, 3);
}

TEST(Lists, UnrelatedNodeIsStoredAsNew) {
    CListBench b;
    b.Store(ResetNode(5, 1));
    CNode skew = ResetNode(7, 1);
    skew.state.clockValues[0] = 3;  // x differs: no held delay of either reaches the other
    EXPECT_EQ(b.Add(skew), 11);
    EXPECT_EQ(b.space.Counter(sc::n4_GetInclusionOffset3c), 1);
    EXPECT_EQ(b.space.passed.size(), 2u);
    EXPECT_EQ(b.space.passed[1].next_at, -1);
    gentest::ExpectListIdentities(b.space, 1);
}

// A node with reset clocks against one stored node on its delay line.
struct SMergeCase {
    const char* name;
    int storedY, storedTheta;
    int newY, newTheta;
    int code;
    int storedYAfter, storedThetaAfter;
    std::vector<std::pair<int, int>> queued;  // (y, theta) of the queued nodes, in order
    bool storesNew;                           // the new node becomes node 1, linked to 0
};

TEST(Lists, ResetNodeMergesIntoStoredNodeByTableRow) {
    const std::vector<SMergeCase> cases = {
        {"covered (20)", 5, 6, 7, 3, 20, 5, 6, {}, false},
        {"extends the end (21)", 5, 6, 7, 5, 21, 5, 7, {{11, 1}}, false},
        {"beyond the end (22)", 5, 1, 7, 3, 22, 5, 1, {{7, 3}}, true},
        {"reaches back over the start (31)", 5, 3, 3, 4, 31, 3, 5, {{3, 2}}, false},
        {"covers both ends (33)", 5, 3, 3, 10, 33, 3, 10, {{3, 2}, {8, 5}}, false},
        {"ends before the start (32)", 5, 3, 3, 1, 32, 5, 3, {{3, 1}}, true},
        {"both unbounded, after (-20)", 5, -1, 7, -1, -20, 5, -1, {}, false},
        {"both unbounded, before (-21)", 5, -1, 3, -1, -21, 3, -1, {{3, -1}}, false},
        {"after an unbounded node (-30)", 5, -1, 7, 3, -30, 5, -1, {}, false},
        {"reaches an unbounded node (-31)", 5, -1, 3, 4, -31, 3, -1, {{3, 2}}, false},
        {"short of an unbounded node (-32)", 5, -1, 3, 1, -32, 5, -1, {{3, 1}}, true},
    };
    for (const SMergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CListBench b;
        b.Store(ResetNode(c.storedY, c.storedTheta));
        EXPECT_EQ(b.Add(ResetNode(c.newY, c.newTheta)), c.code);

        const CNode& stored = b.space.passed[0];
        EXPECT_EQ(YOf(stored), c.storedYAfter);
        EXPECT_EQ(stored.state.clockValues[0], 0);
        EXPECT_EQ(stored.theta, c.storedThetaAfter);
        EXPECT_EQ(stored.next_at, -1);

        std::vector<std::pair<int, int>> queued;
        for (const CNode& n : b.space.waiting) queued.emplace_back(YOf(n), n.theta);
        EXPECT_EQ(queued, c.queued);

        ASSERT_EQ(b.space.passed.size(), c.storesNew ? 2u : 1u);
        if (c.storesNew) {
            EXPECT_EQ(YOf(b.space.passed[1]), c.newY);
            EXPECT_EQ(b.space.passed[1].theta, c.newTheta);
            EXPECT_EQ(b.space.passed[1].next_at, 0);
            EXPECT_EQ(b.space.waiting.back().next_at, 0);
        }
        EXPECT_EQ(b.space.Counter(sc::n2b_ReAddNodeW_P_List), 1);
        gentest::ExpectListIdentities(b.space, 1);
    }
}

TEST(Lists, MergeFollowsNextAtAlongTheDelayLine) {
    struct SCase {
        const char* name;
        int newY, newTheta, code;
    };
    // Node 0 (y 5, theta 3) is the older end of the line, node 1 (y 10, theta 1) links
    // to it and is met first.
    const SCase cases[] = {
        {"beyond both: stored, linked to the node met first (22)", 12, 1, 22},
        {"before node 1, merged into node 0 (31)", 3, 4, 31},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CListBench b;
        b.Store(ResetNode(5, 3));
        b.Store(ResetNode(10, 1, 0));
        EXPECT_EQ(b.Add(ResetNode(c.newY, c.newTheta)), c.code);
        EXPECT_EQ(b.space.Counter(sc::n2b_ReAddNodeW_P_List), 2);
        EXPECT_EQ(b.space.Counter(sc::n4b_GetInclusionOffset_2), 1);
        gentest::ExpectListIdentities(b.space, 2);
        if (c.code == 22) {
            ASSERT_EQ(b.space.passed.size(), 3u);
            EXPECT_EQ(b.space.passed[2].next_at, 1);
        } else {
            EXPECT_EQ(YOf(b.space.passed[0]), 3);
            EXPECT_EQ(b.space.passed[0].theta, 5);
            EXPECT_EQ(YOf(b.space.passed[1]), 10);
        }
    }
}

TEST(Lists, OffsetWithoutPriorityZeroSlotUsesSlotZero) {
    CListBench b;
    // Reset node whose classes are all above 0: slot 0 and multiplier p - 1 = 1.
    const CNode a = MakeNode(MakeState({1}, {3, 0}, {1, 1}, {0}), 1, {kX});
    const CNode stored = MakeNode(MakeState({1}, {1, 0}, {0, 0}, {0}), 1, {kX});
    EXPECT_EQ(b.space.GetInclusionOffset_2(a, stored, 2, b.space.clockMaps[0]), 1);
}

TEST(Lists, OffsetWrapsInThirtyTwoBits) {
    CListBench b;
    const CNode a = PlainNode({INT_MAX, 0}, {0, 0});
    const CNode stored = PlainNode({-1, 0}, {0, 0});
    // (INT_MAX + 1) * 1 wraps to INT_MIN.
    EXPECT_EQ(b.space.GetInclusionOffset_2(a, stored, 1, b.space.clockMaps[0]), INT_MIN);
}

}  // namespace
}  // namespace tempa
