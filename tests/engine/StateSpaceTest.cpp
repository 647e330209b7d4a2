// CStateSpace lifecycle: construction zeroes every counter, binding, resetting the store.

#include <gtest/gtest.h>

#include "TimingTestModel.h"
#include "engine/StateSpace.h"
#include "model/GlobalCounters.h"

namespace tempa {
namespace {

// Checks what a state space holds at three points of its life: after construction, after binding a
// model and after clearing. A new space starts at zero even when the global counters and an
// earlier space do not. Binding stores the caller's pointer, so the model has to outlive the
// space. Clearing drops the stored nodes with their index and clock maps, but leaves the other
// lists, the verdicts and the counts as they were.
TEST(StateSpace, NewSpaceReportsZeroEverywhere) {
    for (int i = 0; i < gc::kCount; ++i) Timer(static_cast<gc::Id>(i)) = 17;
    CStateSpace old;
    old.counters.fill(5);
    old.GenTime = 9;

    const CStateSpace space;
    EXPECT_EQ(space.GenTime, 0);
    for (int i = 0; i < sc::kCount; ++i) EXPECT_EQ(space.Counter(static_cast<sc::Id>(i)), 0) << i;
    // Including the ns0_State of the space's own work state.
    for (int i = 0; i < gc::kCount; ++i) EXPECT_EQ(CounterValue(static_cast<gc::Id>(i)), 0) << i;
    EXPECT_EQ(space.system, nullptr);
    EXPECT_TRUE(space.passed.empty() && space.waiting.empty() && space.passedIndex.empty() &&
                space.clockMaps.empty() && space.delayStates.empty() && space.verdicts.empty());
}

TEST(StateSpace, SetSystemBindsOnlyAModel) {
    CSystem m = test::MakeModel(0, {});
    test::AddProcess(m, 4);
    CStateSpace space;
    EXPECT_EQ(space.SetSystem(&m), 0);
    EXPECT_EQ(space.system, &m);
    // A null model is refused with 1 and the earlier binding stays in place.
    EXPECT_EQ(space.SetSystem(nullptr), 1);
    EXPECT_EQ(space.system, &m);
}

TEST(StateSpace, ClearSpaceEmptiesTheStoreOnly) {
    CStateSpace space;
    CNode node;
    node.state.clockValues = {1};
    space.passed = {node, node};
    space.waiting.push_back(node);
    space.passedIndex[3].emplace(0, 0);
    space.clockMaps[3] = {{1, 0}};
    space.delayStates.push_back(node.state);
    space.verdicts = {1};
    space.work = node.state;
    space.GenTime = 12;
    space.counters[sc::n3_ExpandW_Node] = 4;

    EXPECT_EQ(space.ClearSpace(), 1);
    EXPECT_TRUE(space.passed.empty());
    EXPECT_TRUE(space.passedIndex.empty());
    EXPECT_TRUE(space.clockMaps.empty());
    EXPECT_TRUE(space.work.clockValues.empty());
    // What is checked from here on survives the call, so code that wants an empty waiting list or
    // fresh counts has to reset them itself.
    EXPECT_EQ(space.waiting.size(), 1u);
    EXPECT_EQ(space.delayStates.size(), 1u);
    EXPECT_EQ(space.verdicts.size(), 1u);
    EXPECT_EQ(space.GenTime, 12);
    EXPECT_EQ(space.Counter(sc::n3_ExpandW_Node), 4);
}

}  // namespace
}  // namespace tempa
