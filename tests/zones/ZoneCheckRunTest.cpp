// The zone check run on a compiled model: echo, statistics and stored states, check file
// in the delay-line run's format, trace file, boxes; and a refused model.

#include <gtest/gtest.h>

#include "check/CheckRun.h"
#include "check/ZoneCheckRun.h"
#include "platform/RecordingMessageBox.h"
#include "zones/ZoneFixture.h"

namespace tempa {
namespace {

// Drives the zone check run from start to end on compiled files and checks what a user would get:
// message boxes, the list of files written and their text. The message box recorder stands in for
// the user, giving queued answers and keeping the questions and messages. The tests cover a full
// run followed by new properties on the kept graph, a search stopped by its state limit, a refused
// model and a model that cannot be opened. In this model l1 lets no time pass, since y is reset on
// entry and must stay at 0, so l2 is reached only when x is 2 on entering l1.
const char* kModel =
    "system:k3\nevent:tau\nprocess:P\nclock:1:x\nclock:1:y\n"
    "location:P:l0{initial:}\nlocation:P:l1{invariant: y<=0}\nlocation:P:l2{}\n"
    "edge:P:l0:l1:tau{do: y=0}\nedge:P:l1:l2:tau{provided: x==2}\n";

TEST(ZoneCheckRun, WritesEchoStatisticsStatesCheckAndTraceFiles) {
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj = test::CompileSource(dir, "k3", "txt", kModel,
                                                "E<> P.l2\nA[] !P.l1\nA[] x <= 5\n", &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    // The recorder is not handed to the run yet collects its boxes, so it has to exist before
    // RunCheck is called. The answer is queued first too, because the question comes up during
    // that call.
    CRecordingMessageBox boxes;
    boxes.answers.push_back(EAnswer::Yes);
    CZoneCheckRun run;
    const SZoneRunResult r = run.RunCheck(dir.File("k3.txt"), {});
    EXPECT_TRUE(run.HasGraph());
    EXPECT_EQ(boxes.questions, std::vector<std::string>{kWholeSpaceQuestion});
    EXPECT_EQ(boxes.infos,
              (std::vector<std::string>{"OK,Property No.1-TRUE", "OK,Property No.2-FALSE",
                                        "OK,Property No.3-FALSE"}));
    EXPECT_EQ(r.filesWritten, (std::vector<std::string>{obj + "--out.txt", obj + "--state.txt",
                                                        obj + "--check.txt", obj + "--trace.txt"}));
    const std::string state = test::ReadFile(obj + "--state.txt");
    // Times, memory and counts can differ between runs, so only the keys are looked for. The line
    // break before a key ties the match to the start of a line.
    for (const char* key : {"[ZoneStatistics]\nvisited=", "\nstored=", "\ncovered=", "\nretired=",
                            "\nlargest-waiting=", "\ntime-ms=", "\npeak-memory-bytes=",
                            "\noutcome=", "[State0]\nlocation=( 1 )\nzone="})
        EXPECT_NE(state.find(key), std::string::npos) << key << "\n" << state;
    const std::string check = test::ReadFile(obj + "--check.txt");
    // PropType is 0 for the E<> property and 1 for the two A[] properties.
    EXPECT_NE(check.find("PropNum=3\nPropType1=0\nPropResult1=TRUE\nPropType2=1\nPropResult2="
                         "FALSE\nPropType3=1\nPropResult3=FALSE"),
              std::string::npos)
        << check;
    const std::string traces = test::ReadFile(obj + "--trace.txt");
    // The full text can be expected because the delays are forced: P must wait 2 in l0, as l1
    // allows no delay and its leaving guard is x==2. Step 1 is the initial state, so two jumps
    // give three steps.
    EXPECT_NE(traces.find("[Trace1]\nproperty=1\ntype=0\nverdict=TRUE\nsteps=3\n"
                          "step1=delay 0 | - | P.l0 | | x=0 y=0\n"
                          "step2=delay 2 | P: l0 -> l1 (jump 1) | P.l1 | | x=2 y=0\n"
                          "step3=delay 0 | P: l1 -> l2 (jump 2) | P.l2 | | x=2 y=0\n"),
              std::string::npos)
        << traces;
    // Many delays violate the two A[] properties (any entry into l1, any x above 5), so only the
    // headings of their traces are checked.
    EXPECT_NE(traces.find("[Trace2]"), std::string::npos);
    EXPECT_NE(traces.find("[Trace3]"), std::string::npos);
    // A true E<> has a witness and a false A[] has a counterexample, so all three verdicts carry a
    // trace.
    for (const SZoneVerdict& v : r.verdicts) EXPECT_TRUE(v.trace.has_value());

    // Deciding new properties over the kept graph: no question, no state file.
    test::WriteFile(dir.File("k3.pro"), "E<> P.l1 && y > 0\n");
    // Compiling again under the same name replaces the compiled file and its properties. The model
    // text stays the same, since the kept graph was built from it.
    std::string again;
    ASSERT_FALSE(
        test::CompileSource(dir, "k3", "txt", kModel, "E<> P.l1 && y > 0\n", &again).empty())
        << again;
    boxes.infos.clear();
    const SZoneRunResult p = run.RunCheckProperties(dir.File("k3.txt"), {});
    // Only infos was cleared, so this one question is still the one from the first run.
    EXPECT_EQ(boxes.questions.size(), 1u);
    EXPECT_EQ(boxes.infos, std::vector<std::string>{"OK,Property No.1-FALSE"});
    EXPECT_EQ(p.filesWritten, (std::vector<std::string>{obj + "--out.txt", obj + "--check.txt",
                                                        obj + "--trace.txt"}));
    // The only property is an E<> that is false, which has no witness. The file is therefore
    // empty, and the three traces of the first run are gone.
    EXPECT_EQ(test::ReadFile(obj + "--trace.txt"), "");
}

TEST(ZoneCheckRun, StoppedSearchMarksItsVerdictsPartial) {
    test::CTempDir dir;
    std::string diagnostics;
    const std::string obj =
        test::CompileSource(dir, "k3", "txt", kModel, "A[] !P.l2\n", &diagnostics);
    ASSERT_FALSE(obj.empty()) << diagnostics;
    CRecordingMessageBox boxes;
    CZoneCheckRun run;
    SZoneRunOptions stop;
    // l2 lies two jumps from the initial location, so a limit of one state ends the search before
    // the property is settled.
    stop.maxStates = 1;
    EXPECT_EQ(run.RunCheck(dir.File("k3.txt"), stop).outcome, EZoneOutcome::StoppedStates);
    // The key must follow its section heading directly; only the value after it differs between
    // the two checks.
    const std::string marked = std::string("[") + kCoverageSection + "]\n" + kCoverageKey + "=";
    EXPECT_NE(test::ReadFile(obj + "--check.txt").find(marked + kCoveragePartial),
              std::string::npos);
    // A complete run over the same files writes its own mark over the partial one.
    EXPECT_EQ(run.RunCheck(dir.File("k3.txt"), {}).outcome, EZoneOutcome::AllDecided);
    EXPECT_NE(test::ReadFile(obj + "--check.txt").find(marked + kCoverageAll), std::string::npos);
}

TEST(ZoneCheckRun, RefusedModelStopsAfterTheEchoWithOneBox) {
    test::CTempDir dir;
    const std::string obj = dir.File("m.obj");
    // Written directly in compiled form, so the model compiler plays no part and the refusal comes
    // from the check run itself.
    test::WriteFile(obj,
                    "[General]\nProcessNumber=1\n"
                    "[Variable]\nName1=x\nInitValue1=0\nMax1=3\nMin1=0\nType1=1\n"
                    "[Process1]\nProcessName=P\nInitLocation=1\n"
                    "[Location1]\nName1=l1\nActiveClock1-1=1\nName2=l2\n"
                    "[Jump1]\nFrom1=1\nTo1=2\nGuard1=1\n"
                    "[Constraint1]\nR1-1=3\nB1-1=3\nK1-1-1=2\nV1-1-1=1\n");
    CRecordingMessageBox boxes;
    CZoneCheckRun run;
    const SZoneRunResult r = run.RunCheck(obj, {});
    EXPECT_EQ(r.outcome, EZoneOutcome::Refused);
    ASSERT_EQ(boxes.infos.size(), 1u);
    EXPECT_NE(boxes.infos[0].find("jump 1 of process P (from l1)"), std::string::npos);
    // The refusal comes before any search, so there is nothing to ask about the state space, and
    // no state, check or trace file follows.
    EXPECT_TRUE(boxes.questions.empty());
    EXPECT_EQ(r.filesWritten, std::vector<std::string>{obj + "--out.txt"});
    EXPECT_FALSE(run.HasGraph());
}

TEST(ZoneCheckRun, UnreadableModelIsNamed) {
    CRecordingMessageBox boxes;
    CZoneCheckRun run;
    // The run is given a source path but looks for the compiled file beside it: m.xml becomes
    // m.obj in the message.
    const SZoneRunResult r = run.RunCheck("/nonexistent/m.xml", {});
    EXPECT_FALSE(r.modelOpened);
    EXPECT_EQ(boxes.infos,
              std::vector<std::string>{"Cannot open the compiled model file /nonexistent/m.obj."});
}

}  // namespace
}  // namespace tempa
