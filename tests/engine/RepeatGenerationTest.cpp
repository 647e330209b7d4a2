// Generations that repeat themselves forever: the detector ends them with the nodes
// found, where without it the loop only stops at a node limit.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/GenerationTestModel.h"
#include "engine/StateSpace.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

using Texts = std::vector<std::string>;

std::string Note(int nodes) {
    return "Note: generation repeats itself after " + std::to_string(nodes) +
           " nodes and ends there; the nodes found are all it would find.";
}

std::string Stopped(int nodes) {
    return "Generation stopped after " + std::to_string(nodes) +
           " nodes; the verdicts cover only these nodes.";
}

// What never changes in a stored node: its locations, values and resets.
using Discrete = std::tuple<LocationVector, ValueVector, ClockIds>;
std::set<Discrete> DiscreteParts(const CStateSpace& space) {
    std::set<Discrete> parts;
    for (const CNode& n : space.passed) parts.emplace(n.state.locations, n.state.values, n.resets);
    return parts;
}

constexpr int kLimit = 400;

struct SLoopingModel {
    const char* fixture;
    int nodes;  // where the detector ends the run
};

// The smallest model (one location, x1 and x2 with Max 1, x3 with Max 2, x3 <= 2, two
// self-loops resetting x1 and x3), and the same clocks shared out over two processes
// whose x1 reset is a binary or broadcast synchronisation.
const SLoopingModel kLoopingModels[] = {
    {"smallest.obj", 12},
    {"two_process_binary.obj", 12},
    {"two_process_broadcast.obj", 12},
};

TEST(Repeat, LoopingGenerationEndsWithTheNote) {
    for (const SLoopingModel& m : kLoopingModels) {
        SCOPED_TRACE(m.fixture);
        CSystem model;
        model.ImportSystem(test::Fixture(std::string("engine/repeat/") + m.fixture));
        ASSERT_FALSE(model.invalid);

        CRecordingMessageBox withoutBoxes;
        CStateSpace without;
        without.SetSystem(&model);
        without.SetRepeatDetection(false);
        without.SetNodeLimit(kLimit);
        EXPECT_EQ(without.Generate(), 0);
        EXPECT_TRUE(without.WasStopped());
        EXPECT_EQ(withoutBoxes.infos, Texts{Stopped(kLimit)});
        EXPECT_EQ(without.Repeats().Looks(), 0);

        CRecordingMessageBox boxes;
        CStateSpace space;
        space.SetSystem(&model);
        space.SetNodeLimit(kLimit);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            boxes.infos.clear();
            space.GenTime = -7;
            ASSERT_EQ(space.Generate(), 1);
            EXPECT_FALSE(space.WasStopped());
            EXPECT_EQ(boxes.infos, Texts{Note(m.nodes)});
            EXPECT_EQ(static_cast<int>(space.passed.size()), m.nodes);
            EXPECT_TRUE(space.waiting.empty());
            EXPECT_TRUE(space.delayStates.empty());
            EXPECT_GE(space.GenTime, 0) << "the ended run sets GenTime";
            // The counters keep accumulating over the second run.
            if (run == 0) gentest::ExpectListIdentities(space);
        }
        // Everything the unbounded run stored has a locations, values and resets part
        // that the ended run found, and no location vector is missing.
        const std::set<Discrete> found = DiscreteParts(space);
        for (const Discrete& d : DiscreteParts(without)) EXPECT_TRUE(found.count(d));
        EXPECT_EQ(space.clockMaps.size(), without.clockMaps.size());
    }
}

TEST(Repeat, SmallestLoopingModelGivesItsNodes) {
    struct SNode {
        std::vector<int> clockValues;
        std::vector<unsigned char> priorities;
        int theta;
        std::vector<int> resets;
    };
    // x1 (id 1), x2 (id 2), x3 (id 3) in slots 0, 1, 2; no node links to another. Nodes
    // 8, 9 and 10 are the same node stored again in three periods.
    const SNode expected[] = {
        {{0, 0, 0}, {0, 0, 0}, 1, {}},  {{0, 0, 0}, {1, 0, 0}, 3, {1}},
        {{0, 0, 0}, {0, 0, 1}, 5, {3}}, {{0, 1, 2}, {1, 0, 0}, 1, {1}},
        {{0, 0, 0}, {1, 0, 2}, 9, {3}}, {{0, 1, 0}, {1, 0, 2}, 10, {3}},
        {{0, 0, 0}, {2, 0, 1}, 6, {1}}, {{0, 1, 0}, {2, 0, 1}, 6, {1}},
        {{0, 1, 0}, {2, 1, 0}, 5, {1}}, {{0, 1, 0}, {2, 1, 0}, 5, {1}},
        {{0, 1, 0}, {2, 1, 0}, 5, {1}}, {{0, 1, 2}, {2, 0, 1}, 2, {1}},
    };
    CRecordingMessageBox boxes;
    CSystem model;
    model.ImportSystem(test::Fixture("engine/repeat/smallest.obj"));
    CStateSpace space;
    space.SetSystem(&model);
    ASSERT_EQ(space.Generate(), 1);
    ASSERT_EQ(space.passed.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        const CNode& n = space.passed[i];
        EXPECT_EQ(n.state.locations, std::vector<int>{1});
        EXPECT_TRUE(n.state.values.empty());
        EXPECT_EQ(n.state.clockValues, expected[i].clockValues);
        EXPECT_EQ(n.state.priorities, expected[i].priorities);
        EXPECT_EQ(n.theta, expected[i].theta);
        EXPECT_EQ(n.resets, expected[i].resets);
        EXPECT_EQ(n.next_at, -1);
    }
}

}  // namespace
}  // namespace tempa
