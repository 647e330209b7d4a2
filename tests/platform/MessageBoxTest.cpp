/*
 * Checks that a scoped message box recorder captures texts and plays back scripted answers, and
 * that a scoped timer adds its elapsed time to a counter unless cancelled.
 */
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "platform/RecordingMessageBox.h"
#include "platform/Ticks.h"

namespace tempa {
namespace {

TEST(MessageBox, RecordingHandlerKeepsTextsAndAnswersFromScript) {
    CMessageBoxHandler* before = CurrentMessageBoxHandler();
    {
        CRecordingMessageBox boxes;
        boxes.answers = {EAnswer::Yes};
        InformationBox("first");
        EXPECT_EQ(QuestionBox("q1", true), EAnswer::Yes);
        EXPECT_EQ(QuestionBox("q2"), EAnswer::No);  // the script is used up
        EXPECT_EQ(boxes.infos, std::vector<std::string>{"first"});
        EXPECT_EQ(boxes.questions, (std::vector<std::string>{"q1", "q2"}));
        EXPECT_EQ(boxes.questionIcons, (std::vector<bool>{true, false}));
    }
    // Leaving the block destroys the recorder, which must put the previous handler back.
    EXPECT_EQ(CurrentMessageBoxHandler(), before);
}

TEST(Ticks, ScopedTimerAddsElapsedUnlessCancelled) {
    uint32_t timer = 5;
    { CScopedTimer t(timer); }
    // The short scope may add 0, so only the lower bound is certain.
    EXPECT_GE(timer, 5u);
    uint32_t cancelled = 7;
    {
        CScopedTimer t(cancelled);
        t.Cancel();
    }
    EXPECT_EQ(cancelled, 7u);
}

}  // namespace
}  // namespace tempa
