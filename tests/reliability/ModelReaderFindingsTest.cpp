// Faults of the compiled model readers found by fuzzing, each with the smallest input
// that showed it.

#include <gtest/gtest.h>

#include <string>

#include "model/System.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

// A file of 30 bytes claims 65,534 processes, none of which has an initial location: one
// modal box each kept the user clicking for hours. Twenty are shown, then a count.
TEST(ModelReader, ManyReferencesOutOfRangeShowTwentyBoxesAndACount) {
    test::CTempDir dir;
    const std::string model = dir.File("m.obj");
    test::WriteFile(model, "[General]\nProcessNumber=65534\n");
    CRecordingMessageBox boxes;
    CSystem system;
    system.ImportSystem(model);
    EXPECT_TRUE(system.invalid);
    ASSERT_EQ(boxes.infos.size(), 21u);
    EXPECT_EQ(boxes.infos[0], "Error.LoadSystem(). [Process1] InitLocation=-1 is out of range.");
    EXPECT_EQ(boxes.infos[19], "Error.LoadSystem(). [Process20] InitLocation=-1 is out of range.");
    EXPECT_EQ(boxes.infos[20], "Error.LoadSystem(). 65514 more references are out of range.");
}

TEST(ModelReader, ManyLocationAtomsOutOfRangeShowTwentyBoxesAndACount) {
    test::CTempDir dir;
    const std::string model = dir.File("m.obj");
    std::string text = "[Property]\nPropertyNum=1\n[Property1]\nType1=0\n";
    for (int c = 1; c <= 30; ++c)
        text += "K1-1-" + std::to_string(c) + "=1\nV1-1-" + std::to_string(c) + "=-9\n";
    test::WriteFile(model, text);
    CRecordingMessageBox boxes;
    CSystem system;
    system.ReadProperties(model);
    ASSERT_EQ(boxes.infos.size(), 21u);
    EXPECT_EQ(boxes.infos[0], "Error.ReadProperties(). [Property1] V1-1-1=-9 is out of range.");
    EXPECT_EQ(boxes.infos[20], "Error.ReadProperties(). 10 more location atoms are out of range.");
    EXPECT_EQ(system.properties.at(0).terms.at(0).atoms.size(), 30u);
}

}  // namespace
}  // namespace tempa
