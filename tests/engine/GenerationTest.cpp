// The generation loop on models built in code: refusals, the expansion into delay
// states, the successor steps' branches and counters, and bounded generation.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/GenerationTestModel.h"
#include "engine/StateSpace.h"
#include "model/GlobalCounters.h"
#include "platform/RecordingMessageBox.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

using gentest::AddJump;
using gentest::AddProcess;
using gentest::Loc;
using gentest::MakeNode;
using gentest::MakeState;

// Shared by the tests in which no initial state can be built: with no model bound, with a clock
// active in two initial locations, and with an InitLocation outside its process. The line break at
// the end is part of the compared text.
constexpr const char* kInitStateError = "Error when InitState\n";

// Generate has no model to read here, so it has to answer 0 with one message and leave both node
// lists empty.
TEST(Generation, BeforeSetSystemReportsInitState) {
    CRecordingMessageBox boxes;
    CStateSpace space;
    EXPECT_EQ(space.Generate(), 0);
    EXPECT_EQ(boxes.infos, (std::vector<std::string>{kInitStateError}));
    EXPECT_TRUE(space.passed.empty());
    EXPECT_TRUE(space.waiting.empty());
}

// Each case takes the same valid model and breaks one thing in it through spoil. Generate must
// then return 0, show just the listed messages and store no node.
TEST(Generation, RefusesModelsItCannotGenerate) {
    struct SCase {
        const char* name;
        std::function<void(CSystem&)> spoil;
        std::vector<std::string> messages;
    };
    // The two limits are crossed by the smallest step: 65 clocks against 64, and 63 processes of
    // two locations each, which give 2^63 location vectors against 2^62.
    const SCase cases[] = {
        {"clock active in two initial locations",
         [](CSystem& m) { Loc(m, 2, 1).activeClocks = {2}; },
         {kInitStateError}},
        {"InitLocation outside its process",
         [](CSystem& m) { m.processes[1].InitLocation = 3; },
         {kInitStateError}},
        {"more than 64 clocks",
         [](CSystem& m) { m.ClockNumber = 65; },
         {"Error.Generate(). The model has 65 clocks; at most 64 are supported."}},
        {"more than 2^62 location vectors",
         [](CSystem& m) {
             while (m.processes.size() < 63) AddProcess(m, 2);
         },
         {"Error.Generate(). The model has more than 2^62 location vectors."}},
        // The reader has already said why.
        {"marked invalid by the reader", [](CSystem& m) { m.invalid = true; }, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSystem m = gentest::MakeModel({0}, {5});
        AddProcess(m, 2);
        AddProcess(m, 2);
        // The integer variable has id 1, so the model's one clock has id 2. With process 1
        // starting in a location that lists it, the first case creates its clash by listing it in
        // process 2's initial location too.
        Loc(m, 1, 1).activeClocks = {2};
        c.spoil(m);
        CRecordingMessageBox boxes;
        CStateSpace space;
        // 77 is a marker. A refused generation must leave GenTime as it was, so the value has to
        // be found again after the call.
        space.GenTime = 77;
        space.SetSystem(&m);
        EXPECT_EQ(space.Generate(), 0);
        EXPECT_EQ(boxes.infos, c.messages);
        EXPECT_TRUE(space.passed.empty());
        EXPECT_EQ(space.GenTime, 77);
    }
}

// The integer starts at 3 and the guard asks for 4. Delays change clocks but not integers, so the
// jump stays disabled at every delay. The checks then pin down the form of an initial node: clock
// at 0, theta 1, no resets and next_at -1.
TEST(Generation, ModelWithoutEnabledJumpHasOnlyTheInitialNode) {
    CSystem m = gentest::MakeModel({3}, {5});
    AddProcess(m, 2);
    Loc(m, 1, 1).activeClocks = {2};
    AddJump(m, 1, 1, 2).guard = gentest::All({gentest::Equals(1, 4)});
    CStateSpace space;
    space.SetSystem(&m);
    ASSERT_EQ(space.Generate(), 1);
    ASSERT_EQ(space.passed.size(), 1u);
    const CNode& n = space.passed[0];
    EXPECT_EQ(n.state.locations, (std::vector<int>{1}));
    EXPECT_EQ(n.state.values, (std::vector<int>{3}));
    EXPECT_EQ(n.state.clockValues, (std::vector<int>{0}));
    EXPECT_EQ(n.theta, 1);
    EXPECT_TRUE(n.resets.empty());
    EXPECT_EQ(n.next_at, -1);
    EXPECT_TRUE(space.waiting.empty());
    EXPECT_TRUE(space.delayStates.empty());
    gentest::ExpectListIdentities(space);
}

TEST(Generation, ReceivingJumpIsNeverTriedAlone) {
    CSystem m = gentest::MakeModel({}, {});
    AddProcess(m, 2);
    gentest::OnChannel(AddJump(m, 1, 1, 2), 1, 0, 0);
    m.BuildMatches();
    CStateSpace space;
    space.SetSystem(&m);
    ASSERT_EQ(space.Generate(), 1);
    EXPECT_EQ(space.passed.size(), 1u);
    // The counter tells "not tried" from "tried and failed". The node count alone would be 1 in
    // both cases.
    EXPECT_EQ(space.Counter(sc::n8_NextStateByJump), 0);
}

// Calls ExpandW_Node directly and reads the result from delayStates. A positive theta is the
// number of delay states, the node's own state included: theta 4 from y = 95 gives 95, 96, 97, 98.
// With theta -1 the line runs to y's Max, here 95 to 100, six states. Theta 0, an empty reset list
// and the two error cases still yield the node's own state, so the result is not empty in any
// case.
TEST(Generation, ExpandsNodeIntoItsDelayStates) {
    struct SCase {
        const char* name;
        CNode node;
        std::vector<int> yValues;  // y of every delay state, x staying at (0, 1)
        std::vector<std::string> messages;
    };
    // x (id 2) reset and held, y (id 3, Max 100) at 95: held delays move y alone.
    const auto reset = [](int theta) {
        // Clock values and priorities are indexed by slot, not by clock id. Slot 0 is x with value
        // 0 and priority 1, and slot 1 is y with 95 and 0. The reset list at the end holds ids, so
        // {2} means x.
        return MakeNode(MakeState({1}, {0, 95}, {1, 0}, {0}), theta, {2});
    };
    const SCase cases[] = {
        {"theta 4", reset(4), {95, 96, 97, 98}, {}},
        {"theta 1", reset(1), {95}, {}},
        {"theta 0", reset(0), {95}, {}},
        {"theta -1: up to y's Max", reset(-1), {95, 96, 97, 98, 99, 100}, {}},
        {"no reset clocks", MakeNode(MakeState({1}, {0, 95}, {1, 0}, {0}), 4), {95}, {}},
        {"theta -2", reset(-2), {95}, {"error: when theta==-2,出错.ExpandW_Node()a.\n"}},
        {"theta -1 without reset clocks",
         MakeNode(MakeState({1}, {0, 95}, {1, 0}, {0}), -1),
         {95},
         {"error: 这条路径不出现。when theta==无穷,重置时钟为空是不可能的.ExpandW_Node()b.\n"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CSystem m = gentest::MakeModel({0}, {100, 100});
        AddProcess(m, 1);
        Loc(m, 1, 1).activeClocks = {2, 3};
        // The state space is new for each case because ExpandW_Node leaves its states in
        // delayStates, and a shared one could mix the lines of several cases.
        CStateSpace space;
        space.SetSystem(&m);
        CRecordingMessageBox boxes;
        // Maps clock id to slot and must agree with the order of the values in the node's state: x
        // (id 2) in slot 0, y (id 3) in slot 1.
        const ClockMap clocks = {{2, 0}, {3, 1}};
        space.ExpandW_Node(c.node, c.node.state.GetPeriod(), clocks);
        std::vector<int> ys;
        for (const CState& s : space.delayStates) {
            ys.push_back(s.clockValues[1]);
            EXPECT_EQ(s.clockValues[0], 0);
            EXPECT_EQ(s.priorities[0], 1);
        }
        EXPECT_EQ(ys, c.yValues);
        EXPECT_EQ(boxes.infos, c.messages);
    }
}

TEST(Generation, NodeWithoutClocksExpandsIntoItsOwnStateOnly) {
    CSystem m = gentest::MakeModel({0}, {});
    AddProcess(m, 1);
    CStateSpace space;
    space.SetSystem(&m);
    // Theta 4 and a reset list would give four states if there were a clock to move. With an empty
    // clock map and period 0 the delays would all be equal, so one state is expected.
    space.ExpandW_Node(MakeNode(MakeState({1}, {}, {}, {0}), 4, {2}), 0, {});
    EXPECT_EQ(space.delayStates.size(), 1u);
}

// One process whose jump from location 1 to 2 has no clock bound; x (id 1) and y (id 2)
// are active in both locations.
CSystem UnboundedJumpModel(std::vector<int> resets, bool integerGuardFails) {
    // The integer takes id 1, so the two clocks are ids 2 and 3, and resets must use those ids.
    // Passing {2} resets the first clock and keeps the second.
    CSystem m = gentest::MakeModel({0}, {3, 3});
    AddProcess(m, 2);
    Loc(m, 1, 1).activeClocks = {2, 3};
    Loc(m, 1, 2).activeClocks = {2, 3};
    CJump& j = AddJump(m, 1, 1, 2, std::move(resets));
    // The integer is 0 and the guard asks for 1. Since no delay can change that, the jump fails at
    // the earliest delay and at later ones alike.
    if (integerGuardFails) j.guard = gentest::All({gentest::Equals(1, 1)});
    return m;
}

// None of these jumps has a latest delay, and each case ends in a different branch, recognised by
// its own counter. A success at the earliest delay needs one try. A failure there is followed by
// one more try at a later delay, hence two tries and no second node in the last case, whose
// successorTheta is therefore not compared.
TEST(Generation, UnboundedLatestDelayBranches) {
    struct SCase {
        const char* name;
        CSystem model;
        sc::Id counted;
        int tries;  // calls of NextStateByJump
        int nodes;
        int successorTheta;
    };
    const SCase cases[] = {
        // A jump from a location without clocks has empty reset flags: theta 1.
        {"no reset flags",
         [] {
             CSystem m = gentest::MakeModel({}, {3});
             AddProcess(m, 2);
             AddProcess(m, 1);
             Loc(m, 2, 1).activeClocks = {1};
             AddJump(m, 1, 1, 2);
             return m;
         }(),
         sc::n5_GetNewW_P_List22, 1, 2, 1},
        // x reset, y kept: theta unbounded.
        {"reset flags", UnboundedJumpModel({2}, false), sc::n5_GetNewW_P_List22aa, 1, 2, -1},
        {"no successor at the earliest delay nor one later", UnboundedJumpModel({}, true),
         sc::n5_GetNewW_P_List22bb, 2, 1, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const while SetSystem takes a pointer to a model it may change, so each
        // run works on a copy. The space keeps that pointer, so the copy has to live as long as
        // the space is used.
        CSystem m = c.model;
        CStateSpace space;
        space.SetSystem(&m);
        ASSERT_EQ(space.Generate(), 1);
        EXPECT_EQ(space.Counter(c.counted), 1);
        EXPECT_EQ(space.Counter(sc::n8_NextStateByJump), c.tries);
        ASSERT_EQ(static_cast<int>(space.passed.size()), c.nodes);
        if (c.nodes > 1) {
            EXPECT_EQ(space.passed[1].theta, c.successorTheta);
        }
        gentest::ExpectListIdentities(space);
    }
}

TEST(Generation, EarliestDelayErrorSkipsTheDelayState) {
    // x (id 1) guards process 1's jump; y (id 2) bounds process 2's location when
    // bounded. The clock map lacks x, so the earliest delay is an error.
    for (bool bounded : {true, false}) {
        SCOPED_TRACE(bounded ? "bounded" : "unbounded");
        CSystem m = gentest::MakeModel({}, {5, 5});
        AddProcess(m, 2);
        AddProcess(m, 1);
        Loc(m, 1, 1).activeClocks = {1};
        Loc(m, 2, 1).activeClocks = {2};
        if (bounded) Loc(m, 2, 1).invariant = gentest::All({gentest::AtMost(2, 5)});
        AddJump(m, 1, 1, 2).guard = gentest::All({gentest::AtLeast(1, 1, 5)});
        CStateSpace space;
        space.SetSystem(&m);
        CRecordingMessageBox boxes;
        // Two delay states, so that the error message is expected twice: the first error skips its
        // own state and does not end the loop over the rest.
        const std::vector<CState> states = {MakeState({1, 1}, {0}, {0}),
                                            MakeState({1, 1}, {1}, {0})};
        space.GetNewW_P_List_Jump(states, 1, Loc(m, 1, 1).jumps[0], 1, {{2, 0}});
        EXPECT_EQ(boxes.infos,
                  std::vector<std::string>(2, "Error: GetLowLength().2 活动时钟没有添加。\n"));
        // No try was made, and the branch counters below are zero as well, so the error is left
        // before any of the delay branches is chosen.
        EXPECT_EQ(space.Counter(sc::n8_NextStateByJump), 0);
        for (sc::Id id : {sc::n5_GetNewW_P_List22bb, sc::n5_GetNewW_P_List33,
                          sc::n5_GetNewW_P_List44aa, sc::n5_GetNewW_P_List55})
            EXPECT_EQ(space.Counter(id), 0) << id;
        EXPECT_TRUE(space.passed.empty());
    }
}

TEST(Generation, SuccessorStepBuildsThreeLocalStatesPerCall) {
    CSystem m = gentest::MakeModel({}, {});
    AddProcess(m, 2);
    AddJump(m, 1, 1, 2);
    CStateSpace space;
    space.SetSystem(&m);
    // Built before the counter is read, so that the state made here is not part of the difference.
    const std::vector<CState> states = {MakeState({1}, {}, {})};
    // The counter is global and other tests raise it too, so only the difference over the call has
    // a meaning.
    const int before = CounterValue(gc::ns0_State);
    space.GetNewW_P_List_Jump(states, 1, Loc(m, 1, 1).jumps[0], 0, {});
    // A, B and C, and the member state of the successor node.
    EXPECT_EQ(CounterValue(gc::ns0_State) - before, 4);
    EXPECT_EQ(space.passed.size(), 1u);
}

// v1 := v1 + 1 for ever, no clocks: every node is new.
CSystem EndlessCounter() {
    CSystem m = gentest::MakeModel({0}, {});
    AddProcess(m, 1);
    AddJump(m, 1, 1, 1).assigns = {gentest::Assign(1, 1, {1}, {1})};
    return m;
}

std::string StoppedText(int nodes) {
    return "Generation stopped after " + std::to_string(nodes) +
           " nodes; the verdicts cover only these nodes.";
}

// Unlike a refusal, a stop keeps its result. With limit 5 the nodes for v1 = 0, 1, 2, 3, 4 stay in
// passed in the order found, although Generate returns 0 and leaves GenTime untouched.
TEST(Generation, NodeLimitStopsAndKeepsTheNodes) {
    CSystem m = EndlessCounter();
    CStateSpace space;
    space.SetSystem(&m);
    space.SetNodeLimit(5);
    space.GenTime = 77;
    CRecordingMessageBox boxes;
    EXPECT_EQ(space.Generate(), 0);
    EXPECT_TRUE(space.WasStopped());
    ASSERT_EQ(space.passed.size(), 5u);
    for (int v = 0; v < 5; ++v) EXPECT_EQ(space.passed[v].state.values, (std::vector<int>{v}));
    EXPECT_EQ(boxes.infos, (std::vector<std::string>{StoppedText(5)}));
    EXPECT_EQ(space.GenTime, 77);
    gentest::ExpectListIdentities(space);
}

// A box that keeps the user for a second: the generation's time leaves that second out.
class CSlowBoxes : public CMessageBoxHandler {
  public:
    // Installs itself as the message box handler and remembers the one it replaces, which the
    // destructor puts back. Objects of this kind must therefore be destroyed in reverse order of
    // creation. Copying is deleted because a copy's destructor would reset the handler as well.
    CSlowBoxes() : m_previous(SetMessageBoxHandler(this)) {}
    ~CSlowBoxes() override { SetMessageBoxHandler(m_previous); }
    CSlowBoxes(const CSlowBoxes&) = delete;
    CSlowBoxes& operator=(const CSlowBoxes&) = delete;
    void Information(const std::string&) override {
        // The wait happens at the first box alone, while infos counts each one. The test thus has
        // one known second to look for, however many messages follow.
        if (infos++ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs));
    }
    EAnswer Question(const std::string&, bool) override { return EAnswer::No; }
    static constexpr int kWaitMs = 1000;
    int infos = 0;

  private:
    CMessageBoxHandler* m_previous;
};

TEST(Generation, TimeLeavesOutWhatABoxWaitsForTheUser) {
    // The counter leaves its range at 1001: that box waits; the node limit stops later.
    CSystem m = EndlessCounter();
    CStateSpace space;
    space.SetSystem(&m);
    // The nodes up to this limit take v1 from 0 to 1099, well past 1001, so the range warning is
    // certain to appear before the stop.
    space.SetNodeLimit(1100);
    CSlowBoxes boxes;
    EXPECT_EQ(space.Generate(), 0);
    EXPECT_GE(boxes.infos, 2);
    // The sleep lasts at least kWaitMs, so a run time that included it could not be below this
    // bound. The generation of 1100 nodes itself has to stay under a second.
    EXPECT_LT(space.RunTime(), CSlowBoxes::kWaitMs);
}

TEST(Generation, ProgressCallbackCanStop) {
    CSystem m = EndlessCounter();
    CStateSpace space;
    space.SetSystem(&m);
    int calls = 0;
    SGenerationProgress seen;
    size_t storedThen = 0;
    size_t waitingThen = 0;
    // The list sizes are taken inside the callback, because they are to be compared with the
    // progress numbers of that same moment. Returning false asks for the stop.
    space.SetProgressCallback([&](const SGenerationProgress& p) {
        ++calls;
        seen = p;
        storedThen = space.passed.size();
        waitingThen = space.waiting.size();
        return false;
    });
    CRecordingMessageBox boxes;
    EXPECT_EQ(space.Generate(), 0);
    EXPECT_TRUE(space.WasStopped());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(static_cast<size_t>(seen.stored), storedThen);
    EXPECT_EQ(static_cast<size_t>(seen.waiting), waitingThen);
    // Nothing may be stored between the callback's refusal and the end of Generate.
    EXPECT_EQ(space.passed.size(), storedThen);
    // Once the counter has left its range 0..1000 it is told once and summed up at the
    // end; how far the generation gets within the report interval depends on the machine.
    size_t warnings = 0;
    // Searching backwards from position 0 can match at the very start only, so this counts the
    // messages that begin with the warning text.
    for (const std::string& info : boxes.infos)
        if (info.rfind("Warning: an integer variable left its declared range", 0) == 0) ++warnings;
    ASSERT_TRUE(warnings == 0 || warnings == 2) << warnings;
    ASSERT_EQ(boxes.infos.size(), 1 + warnings);
    // With warnings the order is first warning, stop text, summary, so the stop text has index 1
    // of three. Without them it is the single message, at index 0.
    EXPECT_EQ(boxes.infos[warnings == 0 ? 0 : 1], StoppedText(seen.stored));
}

// A delay line of 10^8 steps (two clocks compared with 10^8, no invariant): the callback
// must be able to stop inside the expansion, before its states fill the memory.
TEST(Generation, ProgressCallbackStopsInsideALongDelayLine) {
    test::CTempDir dir;
    const std::string path = dir.File("long.obj");
    // The unguarded jump from l0 to l1 resets clock 2 and keeps clock 1. In l1 clock 2 can
    // therefore be held at its reset value while clock 1 runs on towards its maximum, which makes
    // the long line. The guard of the second jump compares both clocks with 10^8, and this keeps
    // that range in play.
    test::WriteFile(path,
                    "[General]\n"
                    "ProcessNumber=1\n"
                    "SystemName=long\n"
                    "[Variable]\n"
                    "Name1=x\n"
                    "InitValue1=0\n"
                    "Max1=100000001\n"
                    "Min1=0\n"
                    "Type1=1\n"
                    "ModelMax1=100000000\n"
                    "Name2=y\n"
                    "InitValue2=0\n"
                    "Max2=100000001\n"
                    "Min2=0\n"
                    "Type2=1\n"
                    "ModelMax2=100000000\n"
                    "[Process1]\n"
                    "ProcessName=P\n"
                    "InitLocation=1\n"
                    "[Location1]\n"
                    "Name1=l0\n"
                    "ActiveClock1-1=1\n"
                    "ActiveClock1-2=2\n"
                    "Invariable1=0\n"
                    "Name2=l1\n"
                    "ActiveClock2-1=1\n"
                    "ActiveClock2-2=2\n"
                    "Invariable2=0\n"
                    "Name3=l2\n"
                    "ActiveClock3-1=1\n"
                    "ActiveClock3-2=2\n"
                    "Invariable3=0\n"
                    "Label3-1=goal\n"
                    "[Jump1]\n"
                    "From1=1\n"
                    "To1=2\n"
                    "Guard1=0\n"
                    "Syn1=-1\n"
                    "SynType1=-1\n"
                    "Broadcast1=0\n"
                    "Assign1-1=2\n"
                    "Reset1-1=2\n"
                    "C1-1=0\n"
                    "From2=2\n"
                    "To2=3\n"
                    "Guard2=1\n"
                    "Syn2=-1\n"
                    "SynType2=-1\n"
                    "Broadcast2=0\n"
                    "[Constraint1]\n"
                    "R1-1=2\n"
                    "B1-1=100000000\n"
                    "K1-1-1=1\n"
                    "V1-1-1=1\n"
                    "R1-2=2\n"
                    "B1-2=100000000\n"
                    "K1-2-1=1\n"
                    "V1-2-1=2\n");
    CSystem m;
    m.ImportSystem(path);
    // An invalid model would also make Generate return 0. Checking here makes sure that the 0
    // below comes from the stop.
    ASSERT_FALSE(m.invalid);
    CStateSpace space;
    space.SetSystem(&m);
    int calls = 0;
    space.SetProgressCallback([&](const SGenerationProgress&) {
        ++calls;
        return false;
    });
    CRecordingMessageBox boxes;
    EXPECT_EQ(space.Generate(), 0);
    EXPECT_TRUE(space.WasStopped());
    EXPECT_EQ(calls, 1);
    // When the callback is first asked depends on the machine, so the number of nodes is bounded
    // by the three locations and not fixed. The expected message takes its count from passed for
    // the same reason.
    EXPECT_LE(space.passed.size(), 3u);
    // The partly built delay line must be dropped on a stop, or its states would go on holding
    // memory.
    EXPECT_TRUE(space.delayStates.empty());
    EXPECT_EQ(boxes.infos,
              (std::vector<std::string>{StoppedText(static_cast<int>(space.passed.size()))}));
}

// The guard lets v1 rise from 0 to 3, which makes four nodes, one below the limit of 5. The
// callback returns true and so lets the search go on. Generate must return 1 as if neither bound
// had been set.
TEST(Generation, BoundsThatAreNotReachedChangeNothing) {
    CSystem m = gentest::MakeModel({0}, {});
    AddProcess(m, 1);
    CJump& j = AddJump(m, 1, 1, 1);
    j.guard = gentest::All({gentest::Term(1, 2, 3, 0, 2)});  // v1 < 3
    j.assigns = {gentest::Assign(1, 1, {1}, {1})};
    CStateSpace space;
    space.SetSystem(&m);
    space.SetNodeLimit(5);
    space.SetProgressCallback([](const SGenerationProgress&) { return true; });
    EXPECT_EQ(space.Generate(), 1);
    EXPECT_FALSE(space.WasStopped());
    EXPECT_EQ(space.passed.size(), 4u);
}

// The first run ends with work still waiting, and its fifth node has v1 = 4 in location 1. If that
// node survived into the second run, it would enable the gated jump and produce a second node.
TEST(Generation, StoppedGenerationLeavesNothingForTheNext) {
    CSystem endless = EndlessCounter();
    // The second model's only jump needs v1 >= 4, which a fresh generation never has.
    CSystem gated = gentest::MakeModel({0}, {});
    AddProcess(gated, 2);
    AddJump(gated, 1, 1, 2).guard = gentest::All({gentest::Term(1, 5, 4, 4, 1000)});
    CRecordingMessageBox boxes;
    CStateSpace space;
    space.SetSystem(&endless);
    space.SetNodeLimit(5);
    ASSERT_EQ(space.Generate(), 0);
    // Without leftovers the rest of the test would prove nothing, so it first makes sure that
    // there are some.
    ASSERT_FALSE(space.waiting.empty());

    space.SetSystem(&gated);
    // Zero turns the limit off. The limit belongs to the space and not to the model, so binding
    // another model is not relied on to clear it.
    space.SetNodeLimit(0);
    EXPECT_EQ(space.Generate(), 1);
    // The stop flag describes the latest generation and has to be cleared when a new one starts.
    EXPECT_FALSE(space.WasStopped());
    EXPECT_EQ(space.passed.size(), 1u);
    EXPECT_TRUE(space.waiting.empty());
}

}  // namespace
}  // namespace tempa
