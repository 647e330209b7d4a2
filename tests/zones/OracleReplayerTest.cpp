// The trace replayer: a hand-made run accepted, and each way of breaking it named at the
// step where it breaks.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "zones/RandomClosedModel.h"
#include "zones/TraceReplayer.h"

namespace tempa::test {
namespace {

using zones::MakeRational;
using zones::SRational;
using zones::STrace;
using zones::STraceJump;
using zones::STraceStep;

// v (id 1, 0..3), clocks x (id 2) and y (id 3).
// P1: l1 {x <= 3} -c1!, x >= 1, x := 0-> l2 -c2? (broadcast), x == 0-> l3
// P2: l1 {y != 2} -c1?, v := v + 1-> l2 -c2?-> l3 --> l1
// P3: l1 -c2! (broadcast), v := 5-> l2
// Properties: 1 E<> P1.l2 && P2.l2 && v == 1; 2 E<> P3.l2; 3 A[] v <= 1.
const char* const kModel =
    "[General]\nProcessNumber=3\n"
    "[Variable]\nName1=v\nInitValue1=0\nMax1=3\nMin1=0\nType1=0\n"
    "Name2=x\nInitValue2=0\nMax2=3\nMin2=0\nType2=1\nName3=y\nInitValue3=0\nMax3=2\nMin3=0\nType3="
    "1\n"
    "[Process1]\nProcessName=P1\nInitLocation=1\n"
    "[Location1]\nName1=l1\nActiveClock1-1=2\nInvariable1=1\nName2=l2\nActiveClock2-1=2\n"
    "Name3=l3\nActiveClock3-1=2\n"
    "[Jump1]\nFrom1=1\nTo1=2\nGuard1=2\nSyn1=1\nSynType1=1\nBroadcast1=0\nAssign1-1=2\nReset1-1="
    "2\nC1-1=0\n"
    "From2=2\nTo2=3\nGuard2=3\nSyn2=2\nSynType2=0\nBroadcast2=1\n"
    "[Process2]\nProcessName=P2\nInitLocation=1\n"
    "[Location2]\nName1=l1\nActiveClock1-1=3\nInvariable1=4\nName2=l2\nActiveClock2-1=3\nName3=l3\n"
    "[Jump2]\nFrom1=1\nTo1=2\nSyn1=1\nSynType1=0\nBroadcast1=0\nAssign1-1=1\nC1-1=1\nK1-1-1=1\nV1-"
    "1-1=1\n"
    "From2=2\nTo2=3\nSyn2=2\nSynType2=0\nBroadcast2=1\nFrom3=3\nTo3=1\n"
    "[Process3]\nProcessName=P3\nInitLocation=1\n[Location3]\nName1=l1\nName2=l2\n"
    "[Jump3]\nFrom1=1\nTo1=2\nSyn1=2\nSynType1=1\nBroadcast1=1\nAssign1-1=1\nC1-1=5\n"
    "[Constraint1]\nR1-1=3\nB1-1=3\nK1-1-1=1\nV1-1-1=2\n"
    "[Constraint2]\nR1-1=5\nB1-1=1\nK1-1-1=1\nV1-1-1=2\n"
    "[Constraint3]\nR1-1=1\nB1-1=0\nK1-1-1=1\nV1-1-1=2\n"
    "[Constraint4]\nR1-1=6\nB1-1=2\nK1-1-1=1\nV1-1-1=3\n"
    "[Property]\nPropertyNum=3\n"
    "[Property1]\nType1=0\nK1-1-1=1\nN1-1-1=0\nV1-1-1=-1\nB1-1-1=2\nK1-1-2=1\nN1-1-2=0\nV1-1-2=-2\n"
    "B1-1-2=2\nK1-1-3=1\nN1-1-3=0\nV1-1-3=1\nB1-1-3=1\nR1-1-3=1\n"
    "[Property2]\nType2=0\nK2-1-1=1\nN2-1-1=0\nV2-1-1=-3\nB2-1-1=2\n"
    "[Property3]\nType3=1\nK3-1-1=1\nN3-1-1=0\nV3-1-1=1\nB3-1-1=1\nR3-1-1=5\n";

// The arguments follow the member order of STraceStep, which is filled by position. A jump is
// {process, location, jump}, all counted from 0, so {0, 1, 0} is the first jump leaving P1.l2.
// Clocks are listed x, then y, and a rational is {numerator, denominator}.
STraceStep Step(SRational delay, std::vector<STraceJump> jumps, std::vector<int> locations,
                std::vector<int> values, std::vector<SRational> clocks) {
    // The vectors are taken by value and moved on, so a caller can pass braced lists without a
    // second copy.
    return {delay, std::move(jumps), std::move(locations), std::move(values), std::move(clocks)};
}

// The pair after 3/2, then the broadcast at once.
STrace GoodTrace(int property) {
    // The length depends on the property: two steps for property 1, three for 2 and 3. Code that
    // touches t.steps[2] must therefore ask for property 2 or 3.
    STrace t;
    t.property = property;
    // The initial state: no delay, no jumps, P1, P2 and P3 in l1, and v, x and y at 0.
    t.steps.push_back(Step({0, 1}, {}, {0, 0, 0}, {0}, {{0, 1}, {0, 1}}));
    // After 3/2 the guard x >= 1 holds, x <= 3 is kept and y has not reached 2. P1 sends and P2
    // receives, so x is reset to 0, y stays at 3/2 and v becomes 1, which is the state property 1
    // asks for.
    t.steps.push_back(Step({3, 2}, {{0, 0, 0}, {1, 0, 0}}, {1, 1, 0}, {1}, {{0, 1}, {3, 2}}));
    // Properties 2 and 3 need the broadcast too: it takes P3 to l2 and sets v to 5, which violates
    // v <= 1. Its delay must be 0, as P1 receives only while x == 0.
    if (property != 1)
        t.steps.push_back(
            Step({0, 1}, {{2, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {2, 2, 1}, {5}, {{0, 1}, {3, 2}}));
    return t;
}

// Gives each test its own copy of kModel, read into m_system, against which the traces are
// replayed.
class OracleReplayer : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::string> messages;
        ReadObjText(m_dir.path(), "replay", kModel, m_system, &messages);
        // A message here means that the model text was not read as intended. The fatal assertion
        // in SetUp keeps the test body from running on such a model.
        ASSERT_EQ(messages, std::vector<std::string>{});
        ASSERT_EQ(m_system.properties.size(), 3u);
    }
    // Returns the replayer's message itself, for the tests that check which step and reason it
    // names.
    std::string Replay(const STrace& trace) const { return CTraceReplayer(m_system).Replay(trace); }

    CTempDir m_dir;
    CSystem m_system;
};

TEST_F(OracleReplayer, AcceptsARealRunForEachProperty) {
    for (int property : {1, 2, 3})
        EXPECT_TRUE(TraceReplays(m_system, GoodTrace(property))) << property;
    // Broadcast receivers may be listed in any order; a last step may only let time pass.
    STrace t = GoodTrace(2);
    // Only the two receivers change places. The sender stays at index 0, because a receiving jump
    // cannot start a step.
    std::swap(t.steps[2].jumps[1], t.steps[2].jumps[2]);
    // With no jumps both clocks just grow by 7/3: x from 0 to 7/3, y from 3/2 to 9/6 + 14/6 =
    // 23/6.
    t.steps.push_back(Step({7, 3}, {}, {2, 2, 1}, {5}, {{7, 3}, {23, 6}}));
    EXPECT_TRUE(TraceReplays(m_system, t));
}

// One way to break a good trace, together with the complaint it must cause.
struct SBrokenTrace {
    const char* what;
    // Chooses the GoodTrace to start from, and with it how many steps the change can reach.
    int property;
    // Edits the trace in place; each case gets a fresh one, so changes do not add up.
    std::function<void(STrace&)> change;
    const char* message;  // what the replayer's message must contain
};

// Messages count steps, locations and jumps from 1, the trace from 0: t.steps[1] is "Step 2".
// Where a case alters a delay that is otherwise well formed, it also alters the recorded clocks to
// match, so that the state comparison is not what fails.
const SBrokenTrace kBroken[] = {
    {"unknown property", 1, [](STrace& t) { t.property = 7; },
     "names property 7, which does not exist"},
    {"no steps", 1, [](STrace& t) { t.steps.clear(); }, "no steps"},
    {"first step delays", 1,
     [](STrace& t) {
         t.steps[0].delay = {1, 1};
     },
     "Step 1: the first step must be the initial state"},
    {"initial clock not 0", 1,
     [](STrace& t) {
         t.steps[0].clocks[1] = {1, 2};
     },
     "Step 1: the recorded value of clock y is 1/2, the replayed one 0"},
    {"negative delay", 1,
     [](STrace& t) {
         t.steps[1].delay = {-1, 2};
     },
     "Step 2: the delay -1/2 is negative"},
    {"delay beyond an invariant", 1,
     [](STrace& t) {
         // Before the reset x would reach 7/2, beyond 3. y passes 2 on the way as well, yet the
         // expected message names the invariant of P1, the earlier process.
         t.steps[1].delay = {7, 2};
         t.steps[1].clocks[1] = {7, 2};
     },
     "Step 2: the invariant x <= 3 of P1.l1 fails during the delay 7/2"},
    {"delay across a != invariant", 1,
     [](STrace& t) {
         // y ends at 5/2, where y != 2 holds again, so testing only the end of the delay would
         // miss the moment it equals 2. x stays within its bound of 3.
         t.steps[1].delay = {5, 2};
         t.steps[1].clocks[1] = {5, 2};
     },
     "Step 2: the invariant y != 2 of P2.l1 fails during the delay 5/2"},
    {"guard false at the jump", 1,
     [](STrace& t) {
         // x is only 1/2 when the jump is taken, while both invariants still hold.
         t.steps[1].delay = {1, 2};
         t.steps[1].clocks[1] = {1, 2};
     },
     "Step 2: the guard x >= 1 of jump 1 of P1.l1 is false at the jump"},
    {"receiver starts the pair", 1,
     [](STrace& t) { std::swap(t.steps[1].jumps[0], t.steps[1].jumps[1]); },
     "Step 2: jump 1 of P2.l1 only receives and cannot start a step"},
    {"sender without partner", 1, [](STrace& t) { t.steps[1].jumps.pop_back(); },
     "Step 2: binary jump 1 of P1.l1 is taken with 0 partners"},
    {"jump from another location", 1, [](STrace& t) { t.steps[1].jumps[1].location = 1; },
     "Step 2: a jump of P2 leaves location 2, but the process is in P2.l1"},
    {"process jumps twice", 1, [](STrace& t) { t.steps[1].jumps[1] = t.steps[1].jumps[0]; },
     "Step 2: P1 jumps twice"},
    {"reset not applied", 1,
     [](STrace& t) {
         t.steps[1].clocks[0] = {3, 2};
     },
     "Step 2: the recorded value of clock x is 3/2, the replayed one 0"},
    {"assignment not applied", 1, [](STrace& t) { t.steps[1].values[0] = 0; },
     "Step 2: the recorded value of v is 0, the replayed one 1"},
    {"wrong location recorded", 1, [](STrace& t) { t.steps[1].locations[2] = 1; },
     "Step 2: the recorded location of P3 is 2, the replayed one P3.l1"},
    {"state of the wrong size", 1, [](STrace& t) { t.steps[1].clocks.pop_back(); },
     "Step 2: the recorded state has 3 locations, 1 values and 1 clocks"},
    {"jumpless step in the middle", 2,
     [](STrace& t) {
         // The inserted step repeats the initial state exactly, so its position before other steps
         // is the only thing wrong with it.
         t.steps.insert(t.steps.begin() + 1, Step({0, 1}, {}, {0, 0, 0}, {0}, {{0, 1}, {0, 1}}));
     },
     "Step 2: no jumps (only the last step may be a delay alone)"},
    {"broadcast without a receiver", 2, [](STrace& t) { t.steps[2].jumps.pop_back(); },
     "Step 3: broadcast jump 1 of P3.l1 is taken with other jumps than its 2 receivers"},
    {"broadcast before its receiver is ready", 2,
     [](STrace& t) {
         // Without the pair step P1 and P2 are still in l1 when P3 broadcasts. The jumps listed
         // for them leave l1, so they match the current locations but are not the receivers of
         // this broadcast.
         t.steps.erase(t.steps.begin() + 1);
         t.steps[1].jumps = {{2, 0, 0}, {0, 0, 0}, {1, 0, 0}};
     },
     "Step 2: broadcast jump 1 of P3.l1 is not enabled: its receiver process P1 is in P1.l1, not "
     "in P1.l2"},
    {"receiver guard false after a delay", 2,
     [](STrace& t) {
         // Waiting 1/3 in P1.l2 moves x from 0 to 1/3 and y from 3/2 to 11/6. No invariant forbids
         // the wait, but the receiver's guard x == 0 no longer holds.
         t.steps[2].delay = {1, 3};
         t.steps[2].clocks = {{1, 3}, {11, 6}};
     },
     "Step 3: the guard x == 0 of jump 2 of P1.l2 is false at the jump"},
    {"property not shown", 1, [](STrace& t) { t.steps.pop_back(); },
     "Step 1: the last state does not satisfy E<> property 1"},
    {"A[] property not violated", 3, [](STrace& t) { t.steps.pop_back(); },
     "Step 2: the last state does not violate A[] property 3"},
};

TEST_F(OracleReplayer, NamesTheFirstFailingStep) {
    for (const SBrokenTrace& c : kBroken) {
        STrace t = GoodTrace(c.property);
        c.change(t);
        const std::string message = Replay(t);
        // Searches for a part of the message, so a case may leave out the rest of the wording. The
        // whole message is printed on failure.
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
}

// A clock active in no current location is not part of the state: its recorded value is
// taken over, whatever it is, also in the step that makes it active again; from then on it
// is compared.
TEST_F(OracleReplayer, TakesOverClocksActiveNowhere) {
    STrace t = GoodTrace(2);
    t.steps[2].clocks[1] = {100, 1};  // y is active in none of P1.l3, P2.l3, P3.l2
    // Goes on from the recorded 100: y becomes 100 + 1/2 = 201/2, and x becomes 1/2.
    t.steps.push_back(Step({1, 2}, {}, {2, 2, 1}, {5}, {{1, 2}, {201, 2}}));
    EXPECT_TRUE(TraceReplays(m_system, t));
    // x is still active in P1.l3, so a wrong value for it must be noticed even though y's was
    // accepted.
    t.steps.back().clocks[0] = {1, 1};
    EXPECT_NE(Replay(t).find("Step 4: the recorded value of clock x is 1, the replayed one 1/2"),
              std::string::npos);

    t = GoodTrace(2);
    // P2 back to l1, where y is active: it starts at 0 (as the generation starts it).
    t.steps.push_back(Step({1, 2}, {{1, 2, 0}}, {2, 0, 1}, {5}, {{1, 2}, {0, 1}}));
    // Both clocks are active now and advance by 1 from the step before: x from 1/2 to 3/2, y from
    // 0 to 1.
    t.steps.push_back(Step({1, 1}, {}, {2, 0, 1}, {5}, {{3, 2}, {1, 1}}));
    EXPECT_TRUE(TraceReplays(m_system, t));
    // y has been active since the previous step, so the replayed 0 + 1 = 1 counts and a recorded 2
    // is refused.
    t.steps.back().clocks[1] = {2, 1};
    EXPECT_NE(Replay(t).find("Step 5: the recorded value of clock y is 2, the replayed one 1"),
              std::string::npos);
}

}  // namespace
}  // namespace tempa::test
