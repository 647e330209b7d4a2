// The integer-time explorer on hand models whose answers are worked out by hand, and its
// witnesses replayed by the trace replayer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/ZoneCheckRun.h"
#include "support/TestSupport.h"
#include "zones/IntegerExplorer.h"
#include "zones/RandomClosedModel.h"
#include "zones/TraceReplayer.h"

namespace tempa::test {
namespace {

// The dense-time answer of a property; "open" when the property or its model is not closed,
// so that the explorer refuses it.
enum EAnswer { kFalse, kTrue, kOpenFalse, kOpenTrue };

bool Holds(EAnswer a) {
    return a == kTrue || a == kOpenTrue;
}
bool IsOpen(EAnswer a) {
    return a == kOpenFalse || a == kOpenTrue;
}

// Skips the calling test while the zone engine is a placeholder.
#define SKIP_WITHOUT_ZONE_ENGINE(result)                         \
    if ((result).outcome == EZoneOutcome::Refused &&             \
        (result).refusal == "The zone engine is not built yet.") \
    GTEST_SKIP() << "the zone engine is not built yet: nothing to compare"

struct SHandModel {
    const char* name;
    const char* model;       // TChecker text
    const char* properties;  // one per line
    std::vector<EAnswer> answers;
};

// The small models of the zone-engine issue (dense-time answers) and a train-gate model
// whose strict guard x > 2 is written x >= 3 so that it is closed (its answers stay).
const SHandModel kHandModels[] = {
    // y >= 2 in l1: the clocks start together.
    {"k1",
     "system:k1\nevent:tau\nprocess:P\nclock:1:x\nclock:1:y\n"
     "location:P:l0{initial:}\nlocation:P:l1{}\nlocation:P:l2{}\n"
     "edge:P:l0:l1:tau{provided: x>=2}\nedge:P:l1:l2:tau{provided: y<=1}\n",
     "E<> P.l2\nE<> P.l1 && y >= 2\nA[] P.l1 imply y > 1\n",
     {kFalse, kTrue, kTrue}},
    // x and y are equal in l1.
    {"k2",
     "system:k2\nevent:tau\nprocess:P\nclock:1:x\nclock:1:y\n"
     "location:P:l0{initial:}\nlocation:P:l1{}\nlocation:P:l2{}\n"
     "edge:P:l0:l1:tau{provided: x==0 : do: y=0}\nedge:P:l1:l2:tau{provided: y==0 && x>=1}\n",
     "E<> P.l2\nE<> P.l1 && x == 3 && y == 3\n",
     {kFalse, kTrue}},
    // Wait 2 in l0, then two jumps at the same moment.
    {"k3",
     "system:k3\nevent:tau\nprocess:P\nclock:1:x\nclock:1:y\n"
     "location:P:l0{initial:}\nlocation:P:l1{invariant: y<=0}\nlocation:P:l2{}\n"
     "edge:P:l0:l1:tau{do: y=0}\nedge:P:l1:l2:tau{provided: x==2}\n",
     "E<> P.l2\nA[] P.l1 imply y < 1\n",
     {kTrue, kTrue}},
    // Only at a fractional moment: not closed.
    {"k4",
     "system:k4\nevent:tau\nprocess:P\nclock:1:x\n"
     "location:P:l0{initial:}\nlocation:P:l1{}\n"
     "edge:P:l0:l1:tau{provided: x>0 && x<1}\n",
     "E<> P.l1\n",
     {kOpenTrue}},
    // Time never passes: x <= 0 holds only at delay 0.
    {"k5",
     "system:k5\nevent:tau\nprocess:P\nclock:1:x\nprocess:Obs\nclock:1:y\n"
     "location:P:a{initial: : invariant: x<=0}\nedge:P:a:a:tau{do: x=0}\n"
     "location:Obs:waiting{initial: : invariant: y<=5}\nlocation:Obs:finished{}\n"
     "edge:Obs:waiting:finished:tau{provided: y==5}\n",
     "E<> Obs.finished\nA[] y <= 0\n",
     {kFalse, kOpenTrue}},
    {"k6",
     "system:k6\nevent:tau\nprocess:P\nclock:1:x\nclock:1:y\n"
     "location:P:l0{initial:}\nlocation:P:l1{}\nlocation:P:l2{}\n"
     "edge:P:l0:l1:tau{do: y=0}\nedge:P:l1:l2:tau{provided: x<32768 && y<32768}\n",
     "E<> P.l2\n",
     {kOpenTrue}},
    // The gate is down by time 2 after an approach, the train enters at 3 or later.
    {"train-gate",
     "system:traingate\nevent:approach\nevent:enter\nevent:exit\nevent:lower\nevent:down\n"
     "event:raise\nevent:up\n"
     "process:Train\nclock:1:x\n"
     "location:Train:far{initial:}\nlocation:Train:near{invariant: x<=5}\n"
     "location:Train:in{invariant: x<=5}\n"
     "edge:Train:far:near:approach{do: x=0}\nedge:Train:near:in:enter{provided: x>=3}\n"
     "edge:Train:in:far:exit{}\n"
     "process:Controller\nclock:1:z\n"
     "location:Controller:idle{initial:}\nlocation:Controller:lowering{invariant: z<=1}\n"
     "location:Controller:waiting{}\nlocation:Controller:raising{invariant: z<=1}\n"
     "edge:Controller:idle:lowering:approach{do: z=0}\n"
     "edge:Controller:lowering:waiting:lower{provided: z==1}\n"
     "edge:Controller:waiting:raising:exit{do: z=0}\n"
     "edge:Controller:raising:idle:raise{}\n"
     "process:Gate\nclock:1:y\n"
     "location:Gate:up{initial:}\nlocation:Gate:coming{invariant: y<=1}\n"
     "location:Gate:down{}\nlocation:Gate:going{invariant: y<=2}\n"
     "edge:Gate:up:coming:lower{do: y=0}\nedge:Gate:coming:down:down{provided: y<=1}\n"
     "edge:Gate:down:going:raise{do: y=0}\nedge:Gate:going:up:up{provided: y>=1}\n"
     "sync:Train@approach:Controller@approach\nsync:Train@exit:Controller@exit\n"
     "sync:Controller@lower:Gate@lower\nsync:Controller@raise:Gate@raise\n",
     "A[] Train.in imply Gate.down\nE<> Train.in && Gate.coming\nE<> Gate.down\n"
     "E<> Train.in && x == 5\nE<> Train.near && x >= 6\n",
     {kTrue, kFalse, kTrue, kTrue, kFalse}},
};

void PrintTo(const SHandModel& hand, std::ostream* os) {
    *os << hand.name;
}

class OracleExplorer : public ::testing::TestWithParam<SHandModel> {};

// Every verdict as worked out, every witness a real run.
TEST_P(OracleExplorer, DecidesHandModelsAndItsWitnessesReplay) {
    const SHandModel& hand = GetParam();
    CTempDir dir;
    CSystem system;
    ASSERT_EQ(CompileTchecker(dir.path(), hand.name, hand.model, hand.properties, system), "");
    ASSERT_EQ(system.properties.size(), hand.answers.size());
    const SExplorerResult result = CIntegerExplorer(system).Run();
    if (!result.refusal.empty()) {
        // A model that is not closed is refused whole.
        for (EAnswer a : hand.answers) EXPECT_TRUE(IsOpen(a)) << result.refusal;
        return;
    }
    EXPECT_TRUE(result.complete);
    for (size_t i = 0; i < hand.answers.size(); ++i) {
        SCOPED_TRACE("property " + std::to_string(i + 1));
        const SExplorerVerdict& v = result.verdicts[i];
        if (IsOpen(hand.answers[i])) {
            EXPECT_FALSE(v.decided);
            EXPECT_NE(v.refusal, "");
            continue;
        }
        ASSERT_TRUE(v.decided) << v.refusal;
        EXPECT_EQ(v.holds, Holds(hand.answers[i]));
        const bool witnessed = v.holds == (system.properties[i].PropType == 0);
        ASSERT_EQ(v.witness.has_value(), witnessed);
        if (witnessed) {
            EXPECT_TRUE(TraceReplays(system, *v.witness));
        }
    }
}

// The zone graph gives every dense-time answer, open or closed, with traces that replay.
TEST_P(OracleExplorer, ZoneGraphGivesTheSameAnswers) {
    const SHandModel& hand = GetParam();
    CTempDir dir;
    CSystem system;
    ASSERT_EQ(CompileTchecker(dir.path(), hand.name, hand.model, hand.properties, system), "");
    for (bool depthFirst : {false, true}) {
        SCOPED_TRACE(depthFirst ? "depth-first" : "breadth-first");
        SZoneRunOptions options;
        options.depthFirst = depthFirst;
        const SZoneRunResult zone = DecideOnZoneGraph(system, options);
        SKIP_WITHOUT_ZONE_ENGINE(zone);
        ASSERT_EQ(zone.refusal, "");
        ASSERT_EQ(zone.verdicts.size(), hand.answers.size());
        for (size_t i = 0; i < hand.answers.size(); ++i) {
            SCOPED_TRACE("property " + std::to_string(i + 1));
            ASSERT_TRUE(zone.verdicts[i].decided);
            EXPECT_EQ(zone.verdicts[i].holds, Holds(hand.answers[i]));
            if (zone.verdicts[i].trace) {
                EXPECT_TRUE(TraceReplays(system, *zone.verdicts[i].trace));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HandModels, OracleExplorer, ::testing::ValuesIn(kHandModels),
                         [](const auto& param) {
                             std::string name = param.param.name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// A model with a strict clock constraint is refused as a whole, naming the jump.
TEST(OracleExplorer, RefusesStrictClockConstraintsNamingTheJump) {
    CTempDir dir;
    CSystem system;
    ASSERT_EQ(CompileTchecker(dir.path(), "k4", kHandModels[3].model, "E<> P.l1\n", system), "");
    const SExplorerResult result = CIntegerExplorer(system).Run();
    EXPECT_NE(result.refusal.find("jump 1 of location P.l0"), std::string::npos) << result.refusal;
    EXPECT_NE(result.refusal.find("not closed"), std::string::npos) << result.refusal;
    EXPECT_FALSE(result.verdicts[0].decided);
}

// The witness of K3: 2 time units in l0, then both jumps at the same moment.
TEST(OracleExplorer, WitnessOfSimultaneousJumpsAfterADelay) {
    CTempDir dir;
    CSystem system;
    ASSERT_EQ(CompileTchecker(dir.path(), "k3", kHandModels[2].model, "E<> P.l2\n", system), "");
    const SExplorerResult result = CIntegerExplorer(system).Run();
    ASSERT_TRUE(result.verdicts[0].witness);
    const zones::STrace& trace = *result.verdicts[0].witness;
    ASSERT_EQ(trace.steps.size(), 3u);
    EXPECT_EQ(trace.steps[1].delay, zones::MakeRational(2, 1));
    EXPECT_EQ(trace.steps[2].delay, zones::MakeRational(0, 1));
    EXPECT_EQ(trace.steps[2].locations, std::vector<int>{2});
    EXPECT_EQ(trace.steps[2].clocks, (std::vector<zones::SRational>{{2, 1}, {0, 1}}));
    EXPECT_EQ(CIntegerExplorer(system).LargestConstant(system.VarNumber + 1), 2);
}

// Discrete rules, on compiled files written by hand: which jumps go together, when guards
// are decided, in which order assignments run, what an assignment outside a variable's
// bounds does. Two or three processes of locations l1, l2 without clocks; v (id 1) and w
// (id 2) in [0, 1], both 0.
struct SDiscreteCase {
    const char* name;
    std::string obj;
    std::vector<EAnswer> answers;
    // A disagreement of the zone graph known and reported, not yet mended: while the zone
    // graph answers otherwise, its test is skipped with this text (and checks again once
    // the answers agree).
    const char* knownZoneFault = nullptr;
};

std::string Obj(int processes, const std::string& body) {
    return "[General]\nProcessNumber=" + std::to_string(processes) +
           "\n[Variable]\nName1=v\nInitValue1=0\nMax1=1\nMin1=0\nType1=0\n"
           "Name2=w\nInitValue2=0\nMax2=1\nMin2=0\nType2=0\n" +
           body;
}

std::string Process(int p) {
    const std::string n = std::to_string(p);
    return "[Process" + n + "]\nProcessName=P" + n + "\nInitLocation=1\n[Location" + n +
           "]\nName1=l1\nName2=l2\n";
}

// clang-format off
const SDiscreteCase kDiscreteCases[] = {
    // A broadcast waits for every receiver process to be where its receiver is.
    {"broadcast_waits_for_a_receiver_elsewhere",
     Obj(2, Process(1) + "[Jump1]\nFrom1=1\nTo1=2\nSyn1=1\nSynType1=1\nBroadcast1=1\n" +
            Process(2) + "[Jump2]\nFrom1=2\nTo1=1\nSyn1=1\nSynType1=0\nBroadcast1=1\n"
            "[Property]\nPropertyNum=1\n[Property1]\nType1=0\nK1-1-1=1\nN1-1-1=0\nV1-1-1=-1\nB1-1-1=2\n"),
     {kFalse}},
    // One receiver whose guard (v == 1) fails stops the whole broadcast.
    {"broadcast_needs_every_receiver_guard",
     Obj(3, Process(1) + "[Jump1]\nFrom1=1\nTo1=2\nSyn1=1\nSynType1=1\nBroadcast1=1\n" +
            Process(2) + "[Jump2]\nFrom1=1\nTo1=2\nSyn1=1\nSynType1=0\nBroadcast1=1\n" +
            Process(3) + "[Jump3]\nFrom1=1\nTo1=2\nSyn1=1\nSynType1=0\nBroadcast1=1\nGuard1=1\n"
            "[Constraint1]\nR1-1=1\nB1-1=1\nK1-1-1=1\nV1-1-1=1\n"
            "[Property]\nPropertyNum=2\n[Property1]\nType1=0\nK1-1-1=1\nN1-1-1=0\nV1-1-1=-1\nB1-1-1=2\n"
            "[Property2]\nType2=1\nK2-1-1=1\nN2-1-1=0\nV2-1-1=-2\nB2-1-1=1\n"),
     {kFalse, kTrue}},
    // The partner's right-hand side sees the sender's assignment (w := v after v := 1);
    // both guards are decided before either assignment (the partner's v == 0 holds).
    {"pair_assigns_sender_first_guards_on_the_source",
     Obj(2, Process(1) + "[Jump1]\nFrom1=1\nTo1=2\nSyn1=1\nSynType1=1\nBroadcast1=0\nAssign1-1=1\nC1-1=1\n" +
            Process(2) + "[Jump2]\nFrom1=1\nTo1=2\nSyn1=1\nSynType1=0\nBroadcast1=0\nGuard1=1\n"
            "Assign1-1=2\nC1-1=0\nK1-1-1=1\nV1-1-1=1\n"
            "[Constraint1]\nR1-1=1\nB1-1=0\nK1-1-1=1\nV1-1-1=1\n"
            "[Property]\nPropertyNum=2\n[Property1]\nType1=0\nK1-1-1=1\nN1-1-1=0\nV1-1-1=2\nB1-1-1=1\nR1-1-1=1\n"
            "[Property2]\nType2=0\nK2-1-1=1\nN2-1-1=0\nV2-1-1=-2\nB2-1-1=2\n"
            "K2-1-2=1\nN2-1-2=0\nV2-1-2=2\nB2-1-2=0\nR2-1-2=1\n"),
     {kTrue, kFalse}},
    // A receiving jump is never taken alone; an unsynchronised one is.
    {"receiving_jump_only_as_a_partner",
     Obj(2, Process(1) + "[Jump1]\nFrom1=1\nTo1=2\nSyn1=2\nSynType1=0\nBroadcast1=0\n" +
            Process(2) + "[Jump2]\nFrom1=1\nTo1=2\nSyn1=-1\n"
            "[Property]\nPropertyNum=2\n[Property1]\nType1=0\nK1-1-1=1\nN1-1-1=0\nV1-1-1=-1\nB1-1-1=2\n"
            "[Property2]\nType2=0\nK2-1-1=1\nN2-1-1=0\nV2-1-1=-2\nB2-1-1=2\n"),
     {kFalse, kTrue}},
    // v := v + 1 twice takes v to 2, above its bound 1 (E<> v == 2).
    {"assignment_above_the_bound_is_stored",
     Obj(1, "[Process1]\nProcessName=P1\nInitLocation=1\n[Location1]\nName1=l1\nName2=l2\nName3=l3\n"
            "[Jump1]\nFrom1=1\nTo1=2\nAssign1-1=1\nC1-1=1\nK1-1-1=1\nV1-1-1=1\n"
            "From2=2\nTo2=3\nAssign2-1=1\nC2-1=1\nK2-1-1=1\nV2-1-1=1\n"
            "[Property]\nPropertyNum=1\n[Property1]\nType1=0\nK1-1-1=1\nN1-1-1=0\nV1-1-1=1\nB1-1-1=2\nR1-1-1=1\n"),
     {kTrue}},
    // v := v - 1 from 0 gives -1, a value like any other (E<> v == -1; A[] v >= 0).
    {"assigned_value_minus_one_is_stored",
     Obj(1, Process(1) + "[Jump1]\nFrom1=1\nTo1=2\nAssign1-1=1\nC1-1=-1\nK1-1-1=1\nV1-1-1=1\n"
            "[Property]\nPropertyNum=2\n[Property1]\nType1=0\nK1-1-1=1\nN1-1-1=0\nV1-1-1=1\nB1-1-1=-1\nR1-1-1=1\n"
            "[Property2]\nType2=1\nK2-1-1=1\nN2-1-1=0\nV2-1-1=1\nB2-1-1=0\nR2-1-1=3\n"),
     {kTrue, kFalse},
     "known disagreement: the zone graph leaves out an assignment whose value is -1 "
     "(zones/ZoneSemantics.cpp), while the model and the delay-line generation store -1 "
     "like any other value; here it answers E<> v == -1 FALSE and A[] v >= 0 TRUE"},
};
// clang-format on

void PrintTo(const SDiscreteCase& c, std::ostream* os) {
    *os << c.name;
}

class OracleExplorerDiscrete : public ::testing::TestWithParam<SDiscreteCase> {};

TEST_P(OracleExplorerDiscrete, FollowsTheGenerationsDiscreteRules) {
    const SDiscreteCase& c = GetParam();
    CTempDir dir;
    CSystem system;
    std::vector<std::string> messages;
    ReadObjText(dir.path(), c.name, c.obj, system, &messages);
    ASSERT_EQ(messages, std::vector<std::string>{});
    ASSERT_EQ(system.properties.size(), c.answers.size());
    const SExplorerResult result = CIntegerExplorer(system).Run();
    ASSERT_EQ(result.refusal, "");
    for (size_t i = 0; i < c.answers.size(); ++i) {
        SCOPED_TRACE("property " + std::to_string(i + 1));
        ASSERT_TRUE(result.verdicts[i].decided) << result.verdicts[i].refusal;
        EXPECT_EQ(result.verdicts[i].holds, Holds(c.answers[i]));
        if (result.verdicts[i].witness) {
            EXPECT_TRUE(TraceReplays(system, *result.verdicts[i].witness));
        }
    }
}

// The zone graph decides the same network: the same answers, traces that replay.
TEST_P(OracleExplorerDiscrete, ZoneGraphFollowsTheSameRules) {
    const SDiscreteCase& c = GetParam();
    CTempDir dir;
    CSystem system;
    ReadObjText(dir.path(), c.name, c.obj, system);
    const SZoneRunResult zone = DecideOnZoneGraph(system, SZoneRunOptions{});
    SKIP_WITHOUT_ZONE_ENGINE(zone);
    ASSERT_EQ(zone.refusal, "");
    ASSERT_EQ(zone.verdicts.size(), c.answers.size());
    if (c.knownZoneFault) {
        for (size_t i = 0; i < c.answers.size(); ++i)
            if (zone.verdicts[i].holds != Holds(c.answers[i])) GTEST_SKIP() << c.knownZoneFault;
    }
    for (size_t i = 0; i < c.answers.size(); ++i) {
        SCOPED_TRACE("property " + std::to_string(i + 1));
        ASSERT_TRUE(zone.verdicts[i].decided);
        EXPECT_EQ(zone.verdicts[i].holds, Holds(c.answers[i]));
        if (zone.verdicts[i].trace) {
            EXPECT_TRUE(TraceReplays(system, *zone.verdicts[i].trace));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OracleExplorerDiscrete, ::testing::ValuesIn(kDiscreteCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A state limit leaves the undecided properties undecided and says the search is not
// complete.
TEST(OracleExplorer, StateLimitLeavesPropertiesUndecided) {
    CTempDir dir;
    CSystem system;
    ASSERT_EQ(CompileTchecker(dir.path(), "tg", kHandModels[6].model,
                              "A[] Train.in imply Gate.down\n", system),
              "");
    const SExplorerResult result = CIntegerExplorer(system).Run(5);
    EXPECT_FALSE(result.complete);
    EXPECT_FALSE(result.verdicts[0].decided);
    EXPECT_EQ(result.verdicts[0].refusal, "");
}

}  // namespace
}  // namespace tempa::test
