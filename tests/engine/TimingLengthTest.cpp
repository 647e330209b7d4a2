// Earliest and latest delays of jumps, pairs and broadcasts, and the invariant bound.

#include <gtest/gtest.h>

#include <optional>

#include "TimingTestModel.h"
#include "engine/StateSpace.h"
#include "platform/RecordingMessageBox.h"

namespace tempa {
namespace {

using test::AddProcess;
using test::Jump;
using test::Loc;
using test::MakeModel;
using test::MakeState;
using test::Term;

// Checks how long a state may or must wait before a jump, from hand-made states, guards and
// invariants. The tests first fix the bound of a single jump, then combine bounds over pairs,
// broadcast receivers and the invariants of the current locations, and end with call counts, bad
// references and wrapping arithmetic. Earliest delays combine by taking the largest, latest delays
// by taking the smallest. Two results are markers and not lengths: -1 stands for no upper bound,
// or for an error in an earliest delay, and -2 for an upper bound already passed.
constexpr const char* kLowSource = "Error: GetLowLength().2 活动时钟没有添加。\n";
constexpr const char* kLowTarget =
    "Error:3.GetLowLength().错误：非重置时钟，变成new状态下的活动时钟。\n";
constexpr const char* kMaxSource = "Error: GetMaxLengthConstraint_L().2 活动时钟没有添加。\n";
constexpr const char* kDelayViolated =
    "ERROR.GetDelayLength(),生成新状态的程序出错。生成新状态不符合不变量约束。\n";

// Clocks x1, x2, x3 (ids 1..3). Process 1: location 1 {1}, location 2 {1, 2}.
// Process 2: location 1 {2}, location 2 {2}. The state sits at (1, 1) with x1 and x2
// mapped.
class Timing : public ::testing::Test {
  protected:
    void SetUp() override {
        m = MakeModel(0, {20, 20, 20});
        AddProcess(m, 2);
        AddProcess(m, 2);
        Loc(m, 1, 1).activeClocks = {1};
        Loc(m, 1, 2).activeClocks = {1, 2};
        Loc(m, 2, 1).activeClocks = {2};
        Loc(m, 2, 2).activeClocks = {2};
        space.SetSystem(&m);
    }
    // The space holds a pointer to this model, so the model is declared first and destroyed last.
    // Tests may go on changing locations after SetUp, and the space sees the changes.
    CSystem m;
    CStateSpace space;
    CRecordingMessageBox box;
    // Clock x3 belongs to the model but has no slot here.
    const ClockMap clocks = {{1, 0}, {2, 1}};
};

struct LowCase {
    const char* name;
    std::vector<int> x1;  // value, priority
    std::vector<CConstraint> guardLower;
    std::vector<CConstraint> targetLower;  // invariant of process 1, location 2
    std::vector<int> resets;
    ClockMap clocks;
    int want;
    const char* message;  // nullptr: none
};

// For a clock with value v and priority p the earliest delay is (min - v - 1) * period + p + 1,
// and a result below zero counts as 0. With v = 1, p = 0 and period 2, x1 >= 3 gives (3 - 1 - 1) *
// 2 + 0 + 1 = 3, while x1 >= 1 gives -1 and so 0.
TEST_F(Timing, GetLowLengthIsTheLatestFirstReachOfALowerBound) {
    const ClockMap both = {{1, 0}, {2, 1}};
    const ClockMap onlyX1 = {{1, 0}};
    const ClockMap onlyX2 = {{2, 1}};
    // In the largest-of-both case the guard gives 1 and the target invariant on x2 gives 3, so 3
    // wins. The missing target slot is found through the active clocks of location 2: the
    // invariant names x1, which has a slot, but x2 has none and the call fails. Once the jump
    // resets x2, its slot is no longer needed.
    const std::vector<LowCase> cases = {
        {"no lower bounds", {1, 0}, {}, {}, {}, both, 0, nullptr},
        {"x1 >= 3: L(3)", {1, 0}, {Term(1, 3, 99)}, {}, {}, both, 3, nullptr},
        {"already reached", {1, 0}, {Term(1, 1, 99)}, {}, {}, both, 0, nullptr},
        {"largest of guard and target",
         {1, 0},
         {Term(1, 2, 99)},
         {Term(2, 2, 99)},
         {},
         both,
         3,
         nullptr},
        {"reset target clock ignored", {1, 0}, {}, {Term(2, 2, 99)}, {2}, both, 0, nullptr},
        {"source clock without slot", {1, 0}, {Term(1, 3, 99)}, {}, {}, onlyX2, -1, kLowSource},
        {"target clock without slot", {1, 0}, {}, {Term(1, 2, 99)}, {}, onlyX1, -1, kLowTarget},
        {"reset target clock without slot", {1, 0}, {Term(1, 3, 99)}, {}, {2}, onlyX1, 3, nullptr},
    };
    for (const LowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages pile up in the box, so each case starts with an empty one to have its own
        // message counted.
        box.infos.clear();
        Loc(m, 1, 2).invariant.lower = c.targetLower;
        CJump j = Jump(1, 2, c.resets);
        j.guard.lower = c.guardLower;
        // x2 has value 0, priority 0; the period is 2.
        const CState s = MakeState({1, 1}, {c.x1[0], 0}, {static_cast<unsigned char>(c.x1[1]), 0});
        EXPECT_EQ(space.GetLowLength(s, j, 1, 2, c.clocks), c.want);
        if (c.message) {
            ASSERT_EQ(box.infos.size(), 1u);
            EXPECT_EQ(box.infos[0], c.message);
        } else {
            EXPECT_TRUE(box.infos.empty());
        }
    }
}

TEST_F(Timing, GetMaxLengthConstraintLIsTheEarliestUpperBound) {
    // x1: value 1, priority 1, period 2; x2 value 0, priority 0.
    const CState s = MakeState({1, 1}, {1, 0}, {1, 0});
    struct Case {
        const char* name;
        std::vector<CConstraint> guardUpper;
        std::vector<CConstraint> targetUpper;
        std::vector<int> resets;
        ClockMap clocks;
        int want;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"no upper bounds", {}, {}, {}, clocks, -1, nullptr},
        {"x1 <= 4: U(4)", {Term(1, 0, 4)}, {}, {}, clocks, 7, nullptr},
        {"x1 <= 0 already exceeded", {Term(1, 0, 0)}, {}, {}, clocks, -2, nullptr},
        {"smaller target bound", {Term(1, 0, 4)}, {Term(2, 0, 2)}, {}, clocks, 4, nullptr},
        {"65535 or more counts too", {Term(1, 0, 40000)}, {}, {}, clocks, 79999, nullptr},
        {"source clock without slot", {Term(1, 0, 4)}, {}, {}, ClockMap{{2, 1}}, -1, kMaxSource},
        {"target clock without slot",
         {Term(1, 0, 4)},
         {Term(1, 0, 9)},
         {},
         ClockMap{{1, 0}},
         -1,
         nullptr},
        {"reset target clock ignored",
         {Term(1, 0, 4)},
         {Term(2, 0, 1)},
         {2},
         ClockMap{{1, 0}},
         7,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.infos.clear();
        Loc(m, 1, 2).invariant.upper = c.targetUpper;
        CJump j = Jump(1, 2, c.resets);
        j.guard.upper = c.guardUpper;
        EXPECT_EQ(space.GetMaxLengthConstraint_L(s, j, 1, 2, c.clocks), c.want);
        EXPECT_EQ(box.infos.size(), c.message ? 1u : 0u);
        if (c.message && !box.infos.empty()) {
            EXPECT_EQ(box.infos[0], c.message);
        }
    }
    // With value 5 the guard x1 <= 4 is already exceeded.
    CJump j = Jump(1, 2);
    j.guard.upper = {Term(1, 0, 4)};
    EXPECT_EQ(space.GetMaxLengthConstraint_L(MakeState({1, 1}, {5, 0}, {1, 0}), j, 1, 2, clocks),
              -2);
}

// Period 3; x1 value 0 priority 1 gives U(1) = 4, U(2) = 7; x2 value 0 priority 0 gives
// U(3) = 9.
TEST_F(Timing, GetMaxLengthCombinesGuardsAndInvariants) {
    const CState s = MakeState({1, 1}, {0, 0}, {1, 0});
    const std::optional<CConstraint> none;
    struct Case {
        const char* name;
        std::optional<CConstraint> guard1, guard2, invariant;  // invariant of (1, location 1)
        int single, pair;
    };
    // A bound of -1 must not win the minimum: with no first guard, 9 and the invariant's 4 give 4.
    // An exceeded guard wins over everything else. For the second guard the formula gives (-1 - 0)
    // * 3 + 0 = -3, and the answer is still the marker -2.
    const std::vector<Case> cases = {
        {"guard 7, no invariant", Term(1, 0, 2), none, none, 7, 7},
        {"no guard, invariant 4", none, none, Term(1, 0, 1), 4, 4},
        {"nothing bounds", none, none, none, -1, -1},
        {"guard 7, invariant 4", Term(1, 0, 2), none, Term(1, 0, 1), 4, 4},
        {"pair 7 and 9", Term(1, 0, 2), Term(2, 0, 3), none, 7, 7},
        {"pair -1 and 9, invariant 4", none, Term(2, 0, 3), Term(1, 0, 1), 4, 4},
        {"first guard exceeded", Term(1, 0, -1), Term(2, 0, 3), none, -2, -2},
        {"second guard exceeded", Term(1, 0, 2), Term(2, 0, -1), none, 7, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CJump j1 = Jump(1, 1);
        CJump j2 = Jump(1, 2);
        if (c.guard1) j1.guard.upper = {*c.guard1};
        if (c.guard2) j2.guard.upper = {*c.guard2};
        // The model is shared by all cases, so the invariant of the previous one has to go before
        // the next is set.
        Loc(m, 1, 1).invariant.upper.clear();
        if (c.invariant) Loc(m, 1, 1).invariant.upper = {*c.invariant};
        // The single form knows nothing of the second jump, which is why it still answers 7 when
        // the second guard is exceeded.
        EXPECT_EQ(space.GetMaxLength(s, j1, 1, 3, clocks), c.single);
        EXPECT_EQ(space.GetMaxLength_Syn(s, j1, 1, j2, 2, 3, clocks), c.pair);
    }
    EXPECT_TRUE(box.infos.empty());
}

TEST_F(Timing, GetDelayLengthReportsAViolatedInvariant) {
    // Process 1 sits in location 1 and process 2 in location 2, so the two invariants set below
    // are the ones that apply.
    const CState s = MakeState({1, 2}, {3, 0}, {0, 0});
    Loc(m, 1, 1).invariant.upper = {Term(1, 0, 5)};  // U(5) = 4
    Loc(m, 2, 2).invariant.upper = {Term(2, 0, 1)};  // U(1) = 2
    // The smaller of 4 and 2 limits the whole state.
    EXPECT_EQ(space.GetDelayLength(s, 2, clocks), 2);
    EXPECT_EQ(space.GetMaxLengthInLoc(s, Loc(m, 1, 1), 2, clocks), 4);
    EXPECT_EQ(space.GetMaxLengthInLoc(s, Loc(m, 1, 2), 2, clocks), -1);  // no invariant
    // A location clock without a slot ends the location's scan with no bound.
    Loc(m, 1, 2).invariant.upper = {Term(1, 0, 9)};
    // The invariant is on x1, which has a slot and would allow (9 - 3) * 2 = 12. The location also
    // has x2 active, and its missing slot takes that bound away.
    EXPECT_EQ(space.GetMaxLengthInLoc(s, Loc(m, 1, 2), 2, ClockMap{{1, 0}}), -1);
    EXPECT_TRUE(box.infos.empty());

    Loc(m, 1, 1).invariant.upper = {Term(1, 0, 2)};  // value 3 already beyond
    EXPECT_EQ(space.GetMaxLengthInLoc(s, Loc(m, 1, 1), 2, clocks), -2);
    // The location scan only returns its -2; the message comes from the call that goes over the
    // whole state.
    EXPECT_EQ(space.GetDelayLength(s, 2, clocks), -2);
    ASSERT_EQ(box.infos.size(), 1u);
    EXPECT_EQ(box.infos[0], kDelayViolated);
    CJump j = Jump(1, 1);
    EXPECT_EQ(space.GetMaxLength(s, j, 1, 2, clocks), -2);
}

// Receiver jumps of process 2, location 1, and a broadcast sender of process 1.
TEST_F(Timing, BroadcastFormsTakeEveryReceiver) {
    // The two receivers limit different ends: the first sets the earliest delay, the second the
    // latest.
    CJump r0 = Jump(1, 2);
    r0.guard.lower = {Term(2, 2, 99)};  // L(2) = 3 for x2 at 0, priority 0, period 2
    r0.guard.upper = {Term(2, 0, 3)};   // U(3) = 6
    CJump r1 = Jump(1, 2);
    r1.guard.upper = {Term(2, 0, 1)};  // U(1) = 2
    Loc(m, 2, 1).jumps = {r0, r1};
    CJump sender = Jump(1, 1);
    sender.guard.lower = {Term(1, 2, 99)};  // L(2) = 1 for x1 at 1
    sender.guard.upper = {Term(1, 0, 5)};   // U(5) = 8
    // Positions count from 0 within the jumps of a location, edges from 1.
    auto match = [](int position) {
        CMatch mt;
        mt.process = 2;
        mt.location = 1;
        mt.count = 1;
        mt.positions = {position};
        mt.edges = {position + 1};
        return mt;
    };
    const CState s = MakeState({1, 1}, {1, 0}, {0, 0});

    EXPECT_EQ(space.GetLowLength_Brd(s, sender, 1, 2, clocks), 1);  // no receivers
    EXPECT_EQ(space.GetMaxLength_Brd(s, sender, 1, 2, clocks), 8);
    sender.matches = {match(0), match(1), match(7)};  // position 7 names no jump
    sender.MatchNum = 3;
    // The sender alone could go after 1, but the first receiver is not ready before 3.
    EXPECT_EQ(space.GetLowLength_Brd(s, sender, 1, 2, clocks), 3);
    // The smallest of 8, 6 and 2 is taken, and the match at position 7 changes nothing. That the
    // earliest delay of 3 lies beyond this is not checked by either call; the caller has to
    // compare the two.
    EXPECT_EQ(space.GetMaxLength_Brd(s, sender, 1, 2, clocks), 2);
    // MatchNum below 1 leaves the receivers out of the latest delay only.
    sender.MatchNum = 0;
    EXPECT_EQ(space.GetMaxLength_Brd(s, sender, 1, 2, clocks), 8);
    sender.MatchNum = 3;

    // An error of any side's earliest delay makes the pair and broadcast forms 0.
    const ClockMap noX2 = {{1, 0}};
    // Without a slot for x2 the receiver's side fails, and the result is 0 even though the sender
    // on its own needs 1. A caller of these forms cannot tell an error from no waiting time.
    EXPECT_EQ(space.GetLowLength_Brd(s, sender, 1, 2, noX2), 0);
    CJump other = Jump(1, 2);
    other.guard.lower = {Term(2, 1, 99)};
    // The sender's clock still has its slot here, so the error comes from the partner alone.
    EXPECT_EQ(space.GetLowLength_Syn(s, sender, 1, other, 2, 2, noX2), 0);
    EXPECT_EQ(space.GetLowLength_Syn(s, sender, 1, r0, 2, 2, clocks), 3);
    // A receiver's exceeded guard makes the broadcast -2.
    Loc(m, 2, 1).jumps[1].guard.upper = {Term(2, 0, -1)};
    // The formula gives (-1 - 0) * 2 + 0 = -2, so one receiver is enough to rule out the whole
    // broadcast.
    EXPECT_EQ(space.GetMaxLength_Brd(s, sender, 1, 2, clocks), -2);
}

TEST_F(Timing, LengthFormsCountTheirCalls) {
    const CState s = MakeState({1, 1}, {1, 0}, {0, 0});
    CJump sender = Jump(1, 1);
    CMatch mt;
    mt.process = 2;
    mt.location = 1;
    mt.positions = {0};
    Loc(m, 2, 1).jumps = {Jump(1, 2)};
    // The same receiver is listed twice on purpose: duplicates are not merged, and each entry is
    // counted.
    sender.matches = {mt, mt};
    sender.MatchNum = 2;
    Loc(m, 1, 1).invariant.upper = {Term(1, 0, 9)};

    space.GetMaxLength_Brd(s, sender, 1, 2, clocks);
    EXPECT_EQ(space.Counter(sc::n16_GetMaxLength), 2);
    // One constraint scan for the sender and one for each of the two matches.
    EXPECT_EQ(space.Counter(sc::n17_GetMaxLengthCons_L), 3);
    // The invariants belong to the state and not to a jump, so they are scanned once per
    // broadcast, with one location scan for each of the two processes.
    EXPECT_EQ(space.Counter(sc::n18_GetDelayLength), 1);
    EXPECT_EQ(space.Counter(sc::n23_GetMaxLengthInLoc), 2);

    space.GetMaxLength_Syn(s, sender, 1, Jump(1, 2), 2, 2, clocks);
    // The pair form leaves this counter alone and adds two constraint scans and one invariant scan
    // instead.
    EXPECT_EQ(space.Counter(sc::n16_GetMaxLength), 2);
    EXPECT_EQ(space.Counter(sc::n17_GetMaxLengthCons_L), 5);
    EXPECT_EQ(space.Counter(sc::n18_GetDelayLength), 2);

    space.GetMaxLength(s, sender, 1, 2, clocks);
    EXPECT_EQ(space.Counter(sc::n16_GetMaxLength), 3);

    space.GetLowLength_Syn(s, sender, 1, Jump(1, 2), 2, 2, clocks);
    space.GetLowLength_Brd(s, sender, 1, 2, clocks);
    // The pair asks for two earliest delays, the broadcast for the sender's and both receivers'.
    EXPECT_EQ(space.Counter(sc::n15_GetLowLength), 2 + 3);
}

TEST_F(Timing, ReferencesOutsideTheModelReadNothing) {
    const CState s = MakeState({1, 1}, {1, 0}, {0, 0});
    CJump wild = Jump(0, 99);
    wild.guard.lower = {Term(1, 3, 99)};
    wild.guard.upper = {Term(1, 0, 4)};
    // No source location: no clock is judged, so no bound is found.
    EXPECT_EQ(space.GetLowLength(s, wild, 1, 2, clocks), 0);
    EXPECT_EQ(space.GetMaxLengthConstraint_L(s, wild, 1, 2, clocks), -1);
    // Process 7 does not exist either, and the guard on x1 is still passed over.
    EXPECT_EQ(space.GetLowLength(s, wild, 7, 2, clocks), 0);
    // A state with fewer locations than processes, or a location outside its process.
    Loc(m, 2, 1).invariant.upper = {Term(2, 0, 1)};
    // The invariant set above would give 2 if it were read. Process 2 has no usable location in
    // these two states, so it adds no bound.
    EXPECT_EQ(space.GetDelayLength(MakeState({1}, {1, 0}, {0, 0}), 2, clocks), -1);
    EXPECT_EQ(space.GetDelayLength(MakeState({1, 5}, {1, 0}, {0, 0}), 2, clocks), -1);
    // A clock map whose slot lies outside the state's arrays counts as a missing slot.
    CJump j = Jump(1, 1);
    j.guard.upper = {Term(1, 0, 4)};
    EXPECT_EQ(space.GetMaxLengthConstraint_L(s, j, 1, 2, ClockMap{{1, 9}, {2, 1}}), -1);
    // The box was never emptied in this test, so a count of one also shows that the earlier calls
    // stayed silent.
    EXPECT_EQ(box.infos.size(), 1u);
    // A term with fewer bounds than ids is read only as far as both lists go.
    CConstraint ragged = Term(1, 0, 4);
    // Clock x1, the one active at the source, now stands second in the term, where no maximum
    // belongs to it. Its bound is therefore not found, and the result is -1 instead of 8 - 2 = 6.
    ragged.VarId = {2, 1};
    j.guard.upper = {ragged};
    EXPECT_EQ(space.GetMaxLengthConstraint_L(s, j, 1, 2, clocks), -1);
}

TEST_F(Timing, LengthsBeyondTheIntRangeAreClampedNotWrapped) {
    // (2^31 - 1 - 0) * 2 + 0 is a far bound, taken as 2^31 - 2 steps (wrapped to 32 bits it
    // was -2: a bound already exceeded).
    CJump j = Jump(1, 1);
    j.guard.upper = {Term(1, 0, 2147483647)};
    const CState s = MakeState({1, 1}, {0, 0}, {0, 0});
    EXPECT_EQ(space.GetMaxLengthConstraint_L(s, j, 1, 2, clocks), 2147483646);
    // (-2^31 - (2^31 - 1) - 1) * 3 + 0 + 1 lies far below 1: no lower bound (wrapped, 1).
    j.guard.lower = {Term(1, -2147483647 - 1, 0)};
    EXPECT_EQ(space.GetLowLength(MakeState({1, 1}, {2147483647, 0}, {0, 0}), j, 1, 3, clocks), 0);
}

}  // namespace
}  // namespace tempa
