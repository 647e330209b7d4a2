// End to end on small compiled models (tests/fixtures/engine/mends): the verdicts that a
// clock ceiling at the largest constant, lengths capped below 65535 steps and a theta
// measured from a held reference clock got wrong, and the invariant boxes of the last.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "check/PropertyChecker.h"
#include "engine/StateSpace.h"
#include "model/System.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

constexpr const char* kInvariantBox =
    "ERROR.GetDelayLength(),生成新状态的程序出错。生成新状态不符合不变量约束。\n";

TEST(VerdictMends, SmallModelsGetTheirVerdictsWithoutInvariantBoxes) {
    struct Case {
        const char* fixture;
        int verdict;
    };
    const Case cases[] = {
        // A clock at its Max stands for a value above every constant it meets.
        {"ceiling-k1.obj", 0},
        {"ceiling-zero.obj", 0},
        // Lengths of 65535 delay steps and more count like shorter ones.
        {"length-32766.obj", 1},
        {"length-32767.obj", 1},
        {"length-1e8.obj", 1},
        // Theta from the unheld value of the reference clock: no delay state beyond an
        // invariant, no jump moment beyond a guard.
        {"theta-boxes.obj", 1},
        {"theta-boxes-old-ceiling.obj", 1},
        {"theta-wrong-true.obj", 0},
        {"theta-wrong-true-old-ceiling.obj", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        CRecordingMessageBox boxes;
        CSystem model;
        const std::string path = test::Fixture(std::string("engine/mends/") + c.fixture);
        model.ImportSystem(path);
        model.ReadProperties(path);
        ASSERT_FALSE(model.invalid);
        ASSERT_EQ(model.PropNum, 1);
        CStateSpace space;
        space.SetSystem(&model);
        ASSERT_EQ(space.Generate(), 1);
        CPropertyChecker checker(space);
        checker.CheckAll();
        ASSERT_EQ(space.verdicts.size(), 1u);
        EXPECT_EQ(space.verdicts[0], c.verdict);
        EXPECT_EQ(std::count(boxes.infos.begin(), boxes.infos.end(), kInvariantBox), 0);
    }
}

}  // namespace
}  // namespace tempa
