// End to end: small compiled models read from fixture files, generated, and every node
// and the telling counters compared with values worked out by hand.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/GenerationTestModel.h"
#include "engine/StateSpace.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

struct SNodeExpect {
    std::vector<int> locations, values, clockValues;
    std::vector<unsigned char> priorities;
    int theta;
    std::vector<int> resets;
    int nextAt;
};

struct SModelCase {
    const char* fixture;
    std::vector<SNodeExpect> nodes;
    std::vector<std::pair<sc::Id, int>> counters;
};

std::vector<SModelCase> Cases() {
    return {
        // x <= 2 in the only location, x >= 1 resets x: the reset node covers itself.
        {"clock_reset.obj",
         {{{1}, {}, {0}, {0}, 1, {}, -1}, {{1}, {}, {0}, {0}, 1, {1}, -1}},
         {{sc::n2_AddNodeW_P_List13, 1},
          {sc::n2b_ReAddNodeW_P_List20, 1},
          {sc::n3_ExpandW_Node, 2},
          {sc::n5_GetNewW_P_List44aa, 2},
          {sc::n5_GetNewW_P_List44bb, 2},
          {sc::n8_NextStateByJump, 4},
          {sc::n9_GetTheta44, 2}}},
        // y <= 2, x >= 1 resets x and keeps y: a window of two jump moments, whose second
        // delay state's jump lies on the stored line and whose latest delay then runs out.
        {"two_clock_window.obj",
         {{{1}, {}, {0, 0}, {0, 0}, 1, {}, -1}, {{1}, {}, {0, 1}, {1, 0}, 2, {1}, -1}},
         {{sc::n2_AddNodeW_P_List13, 1},
          {sc::n2b_ReAddNodeW_P_List20, 1},
          {sc::n4_GetInclusionOffset3d, 1},
          {sc::n5_GetNewW_P_List44aa, 2},
          {sc::n5_GetNewW_P_List44, 2},
          {sc::n5_GetNewW_P_List44bb, 1},
          {sc::n5_GetNewW_P_List33, 1},
          {sc::n9_GetTheta22a, 1},
          {sc::n8_NextStateByJump, 3}}},
        // v < 3 and x >= 1: v := v + 1 and x reset, until v is 3.
        {"counter.obj",
         {{{1}, {0}, {0}, {0}, 1, {}, -1},
          {{1}, {1}, {0}, {0}, 1, {2}, -1},
          {{1}, {2}, {0}, {0}, 1, {2}, -1},
          {{1}, {3}, {0}, {0}, 1, {2}, -1}},
         {{sc::n2_AddNodeW_P_List13, 1},
          {sc::n2b_ReAddNodeW_P_List11, 2},
          {sc::n2_AddNodeW_P_List15, 3},
          {sc::n5_GetNewW_P_List44aa, 4},
          {sc::n5_GetNewW_P_List55, 1}}},
        // The sender pairs with each receiver in turn; pairs count only their own counters.
        {"binary_channel.obj",
         {{{1, 1, 1}, {}, {0}, {0}, 1, {}, -1},
          {{2, 2, 1}, {}, {}, {}, 1, {}, -1},
          {{2, 1, 2}, {}, {}, {}, 1, {}, -1}},
         {{sc::n2b_ReAddNodeW_P_List10, 2},
          {sc::n8_NextStateByJump, 2},
          {sc::n5_GetNewW_P_List44aa, 0}}},
        {"broadcast_channel.obj",
         {{{1, 1, 1}, {}, {0}, {0}, 1, {}, -1}, {{2, 2, 2}, {}, {}, {}, 1, {}, -1}},
         {{sc::n2b_ReAddNodeW_P_List10, 1},
          {sc::n8_NextStateByJump, 1},
          {sc::n5_GetNewW_P_List44aa, 0}}},
    };
}

void ExpectNodes(const CStateSpace& space, const std::vector<SNodeExpect>& nodes) {
    ASSERT_EQ(space.passed.size(), nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        const CNode& n = space.passed[i];
        const SNodeExpect& e = nodes[i];
        EXPECT_EQ(n.state.locations, e.locations);
        EXPECT_EQ(n.state.values, e.values);
        EXPECT_EQ(n.state.clockValues, e.clockValues);
        EXPECT_EQ(n.state.priorities, e.priorities);
        EXPECT_EQ(n.theta, e.theta);
        EXPECT_EQ(n.resets, e.resets);
        EXPECT_EQ(n.next_at, e.nextAt);
    }
}

TEST(Generation, SmallCompiledModelsGiveTheirStateSpaces) {
    for (const SModelCase& c : Cases()) {
        SCOPED_TRACE(c.fixture);
        CRecordingMessageBox boxes;
        CSystem model;
        model.ImportSystem(test::Fixture(std::string("engine/") + c.fixture));
        ASSERT_FALSE(model.invalid);
        CStateSpace space;
        space.SetSystem(&model);
        ASSERT_EQ(space.Generate(), 1);
        EXPECT_TRUE(boxes.infos.empty());
        EXPECT_TRUE(space.waiting.empty());
        EXPECT_TRUE(space.delayStates.empty());
        ExpectNodes(space, c.nodes);
        for (const auto& [id, value] : c.counters) EXPECT_EQ(space.Counter(id), value) << id;
        gentest::ExpectListIdentities(space);

        // A second generation finds the same nodes; the counters keep accumulating.
        const int expanded = space.Counter(sc::n3_ExpandW_Node);
        ASSERT_EQ(space.Generate(), 1);
        ExpectNodes(space, c.nodes);
        EXPECT_EQ(space.Counter(sc::n3_ExpandW_Node), 2 * expanded);
    }
}

}  // namespace
}  // namespace tempa
