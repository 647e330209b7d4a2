/*
 * Runs whole model checks on files in a scratch folder and compares the returned result, the
 * message box texts and the files left beside the model. The fixture ties one system, one state
 * space and one checked counter to a single CCheckRun, so a second run within a test meets what
 * the first left there. Message boxes are recorded rather than shown, and a question without a
 * scripted answer gets No. Tests that look at the boxes of a later run clear the recorded texts
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "check/CheckRun.h"
#include "check/IniText.h"
#include "platform/ProfileStore.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

using Texts = std::vector<std::string>;

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

size_t NodeSections(const std::string& path) {
    size_t n = 0;
    for (const std::string& name : test::SectionNames(test::ParseIni(test::ReadFile(path))))
        if (name.rfind("Node", 0) == 0) ++n;
    return n;
}

// Members are built from top to bottom and destroyed in reverse. run is handed system, space and
// checked, so it must stay declared after them.
class CheckRun : public ::testing::Test {
  protected:
    // Copies an example or fixture into the scratch folder; returns the copy's path.
    std::string Copy(const std::string& source, const std::string& name) {
        // The run writes its results next to the model, so it works on a copy and the source tree
        // stays as it was.
        const std::string target = dir.File(name);
        test::WriteFile(target, test::ReadFile(source));
        return target;
    }
    std::string Example(const std::string& name) {
        return Copy(std::string(TEMPA_SOURCE_DIR) + "/examples/" + name, name);
    }
    // Picks the verdict messages out of all information texts, in the order they appeared.
    Texts Verdicts() const {
        Texts v;
        for (const std::string& text : boxes.infos)
            if (text.rfind("OK,Property No.", 0) == 0) v.push_back(text);
        return v;
    }

    test::CTempDir dir;
    CRecordingMessageBox boxes;
    CSystem system;
    CStateSpace space;
    int checked = 0;
    CCheckRun run{system, space, checked};
};

// The last dot counts wherever it stands: in "C:\work\a.b\model" it belongs to the folder, so
// "C:\work\a.obj" is expected, and "model" without a dot gives just ".obj".
TEST_F(CheckRun, CompiledModelPathCutsAtTheLastDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\work\\model.xml", "C:\\work\\model.obj"},
        {"C:\\work\\model.pro", "C:\\work\\model.obj"},
        {"C:\\work\\a.b\\model", "C:\\work\\a.obj"},
        {"C:\\work\\100%\\m.xml", "C:\\work\\100%\\m.obj"},
        {"model", ".obj"},
    };
    for (const auto& [document, model] : cases) EXPECT_EQ(CompiledModelPath(document), model);
}

TEST_F(CheckRun, MissingModelIsReportedAndNothingElseHappens) {
    const std::string model = dir.File("absent.obj");
    // A result file from before the run, whose content must survive when the model cannot be
    // opened.
    test::WriteFile(model + "--check.txt", "[Property]\nPropNum=7\n");
    checked = 0;
    const SCheckRunResult result = run.RunCheck(dir.File("absent.xml"));
    EXPECT_EQ(boxes.infos, Texts{"Cannot open the compiled model file " + model + "."});
    EXPECT_TRUE(boxes.questions.empty());
    EXPECT_FALSE(result.modelOpened);
    EXPECT_TRUE(result.filesWritten.empty());
    EXPECT_EQ(checked, 0);
    EXPECT_FALSE(Exists(model + "--out.txt"));
    EXPECT_FALSE(Exists(model + "--state.txt"));
    EXPECT_EQ(test::ReadFile(model + "--check.txt"), "[Property]\nPropNum=7\n");

    boxes.infos.clear();
    EXPECT_FALSE(run.RunCheckProperties(dir.File("absent.pro")).modelOpened);
    EXPECT_EQ(boxes.infos, Texts{"Cannot open the compiled model file " + model + "."});
    // A folder is no model either.
    std::filesystem::create_directory(dir.File("folder.obj"));
    EXPECT_FALSE(run.RunCheck(dir.File("folder.obj")).modelOpened);
}

TEST_F(CheckRun, InvalidModelIsEchoedThenTheRunStops) {
    const std::string model = Copy(test::Fixture("check/invalid.obj"), "invalid.obj");
    const SCheckRunResult result = run.RunCheck(model);
    EXPECT_TRUE(result.modelOpened);
    EXPECT_TRUE(result.modelInvalid);
    EXPECT_FALSE(result.generated);
    EXPECT_FALSE(boxes.infos.empty());  // the reader's report
    EXPECT_TRUE(boxes.questions.empty());
    // The out file is the only one expected, because the run ends before generation: no nodes are
    // passed or expanded and checked stays 0.
    EXPECT_EQ(result.filesWritten, Texts{model + "--out.txt"});
    EXPECT_TRUE(Exists(model + "--out.txt"));
    EXPECT_FALSE(Exists(model + "--state.txt"));
    EXPECT_FALSE(Exists(model + "--check.txt"));
    EXPECT_TRUE(space.passed.empty());
    EXPECT_EQ(space.Counter(sc::n3_ExpandW_Node), 0);
    EXPECT_EQ(checked, 0);
}

TEST_F(CheckRun, AnswerChoosesTheStateSpaceFile) {
    const std::string model = Example("binary-channel.obj");
    const std::string document = dir.File("binary-channel.xml");
    for (EAnswer answer : {EAnswer::No, EAnswer::Yes}) {
        SCOPED_TRACE(answer == EAnswer::Yes ? "Yes" : "No");
        // Emptied before each pass, so Node sections found afterwards come from this run and not
        // from the previous one.
        test::WriteFile(model + "--state.txt", "");
        boxes.infos.clear();
        boxes.questions.clear();
        boxes.answers = {answer};
        checked = 0;
        const SCheckRunResult result = run.RunCheck(document);
        // The text is compared exactly, including the full-width question mark at its end.
        EXPECT_EQ(boxes.questions, Texts{"Do you want to output the whole state space？"});
        EXPECT_EQ(boxes.questionIcons, std::vector<bool>(boxes.questions.size(), false));
        // Needed for the second pass, which would otherwise find two icon entries against one
        // question.
        boxes.questionIcons.clear();
        EXPECT_TRUE(result.generated);
        EXPECT_FALSE(result.stopped);
        EXPECT_EQ(result.nodes, 3);
        EXPECT_EQ(result.filesWritten,
                  (Texts{model + "--out.txt", model + "--state.txt", model + "--check.txt"}));
        // With No the state file is still written and listed but holds no Node section; with Yes
        // it has one for each of the 3 nodes.
        EXPECT_EQ(NodeSections(model + "--state.txt"), answer == EAnswer::Yes ? 3u : 0u);
        EXPECT_EQ(result.verdicts, (std::vector<int>{1, 1, 0, 1, 0}));
        EXPECT_EQ(Verdicts(),
                  (Texts{"OK,Property No.1-TRUE", "OK,Property No.2-TRUE", "OK,Property No.3-FALSE",
                         "OK,Property No.4-TRUE", "OK,Property No.5-FALSE"}));
        EXPECT_EQ(checked, 1);
        const auto check = test::ParseIni(test::ReadFile(model + "--check.txt"));
        EXPECT_EQ(test::Value(check, "Property", "PropResult3"), "FALSE");
        EXPECT_EQ(test::Value(check, "Property", "PropResult4"), "TRUE");
    }
}

TEST_F(CheckRun, PropertiesOnlyRunKeepsTheNodes) {
    const std::string model = Example("binary-channel.obj");
    run.RunCheck(model);
    // Taken after the full run, like the expansion count below. An unchanged count shows that the
    // second run expanded no nodes, and equal text that the state file kept its content.
    const std::string stateText = test::ReadFile(model + "--state.txt");
    const int expands = space.Counter(sc::n3_ExpandW_Node);
    boxes.infos.clear();
    boxes.questions.clear();
    checked = 0;
    const SCheckRunResult result = run.RunCheckProperties(dir.File("binary-channel.pro"));
    EXPECT_TRUE(boxes.questions.empty());
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(space.Counter(sc::n3_ExpandW_Node), expands);
    EXPECT_EQ(result.nodes, 3);
    EXPECT_EQ(result.verdicts, (std::vector<int>{1, 1, 0, 1, 0}));
    EXPECT_EQ(result.filesWritten, (Texts{model + "--out.txt", model + "--check.txt"}));
    EXPECT_EQ(test::ReadFile(model + "--state.txt"), stateText);
}

TEST_F(CheckRun, BroadcastExampleVerdicts) {
    const std::string model = Example("broadcast.obj");
    const SCheckRunResult result = run.RunCheck(model);
    EXPECT_EQ(result.nodes, 3);
    EXPECT_EQ(result.verdicts, (std::vector<int>{1, 0, 1, 0, 1}));
}

TEST_F(CheckRun, StoppedGenerationStillWritesTheResults) {
    const std::string model = Example("broadcast.obj");
    // The unlimited run of this model reaches 3 nodes, so a limit of 1 cuts generation short. All
    // three files and all five verdicts are expected even so.
    space.SetNodeLimit(1);
    const SCheckRunResult result = run.RunCheck(model);
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.generated);
    EXPECT_EQ(result.nodes, 1);
    EXPECT_EQ(result.filesWritten.size(), 3u);
    EXPECT_EQ(result.verdicts.size(), 5u);
    EXPECT_EQ(checked, 1);
}

TEST_F(CheckRun, UnwritableResultsAreReportedAndTheRunGoesOn) {
    const std::string model = Example("binary-channel.obj");
    CProfileStore::Instance().SetFailWrites(true);
    const SCheckRunResult result = run.RunCheck(model);
    // The store is one object for the whole process and outlives this test, so the switch must go
    // back or later tests in the same process could not write through it.
    CProfileStore::Instance().SetFailWrites(false);
    EXPECT_TRUE(result.filesWritten.empty());
    EXPECT_EQ(result.verdicts.size(), 5u);
    EXPECT_EQ(Verdicts().size(), 5u);
    for (const char* suffix : {"--out.txt", "--state.txt", "--check.txt"}) {
        const std::string report = "Cannot write the file " + model + suffix + ".";
        // Exactly one report is expected for each file, so a failed write is neither silent nor
        // announced twice.
        EXPECT_EQ(std::count(boxes.infos.begin(), boxes.infos.end(), report), 1) << report;
        EXPECT_FALSE(Exists(model + suffix));
    }
    EXPECT_EQ(checked, 1);
}

}  // namespace
}  // namespace tempa
