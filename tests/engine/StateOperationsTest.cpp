// CState delay operations, period, priority renumbering, delay bounds and clock comparison.

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <vector>

#include "model/GlobalCounters.h"
#include "model/State.h"
#include "platform/RecordingMessageBox.h"

namespace tempa {
namespace {

// Checks CState's clock arithmetic on small states with hand-computed results. One delay step
// lowers a moving clock's priority by one; a clock at priority 0 instead gains 1 in value and goes
// to the last class, period - 1. The length queries invert this: (Max - value) * period + priority
// steps bring a clock to its Max. The helpers Clocks, Identity and Maxes build the state, the
// id-to-slot map and the ceilings, and they must agree on which clock sits where. Delay forms that
// fill another state and forms that work in place are given the same input and must give the same
// result.
constexpr const char* kOutOfRange =
    "ERROR.计算MaxLength越界。函数CState::GetDelayLengthInState()\n";

// A state with one slot per clock; clock k (1-based) lives in slot k - 1.
CState Clocks(ClockValueVector values, PriorityVector priorities) {
    // Locations and values are arbitrary but not empty, so a delay that fails to carry them over
    // shows up. Both clock arrays should have the same length, since a slot indexes both.
    CState s;
    s.locations = {2, 1};
    s.values = {7};
    s.clockValues = std::move(values);
    s.priorities = std::move(priorities);
    return s;
}

// Maps clock ids 1..n to slots 0..n - 1, the layout that Clocks assumes. Tests of missing or stray
// slots write their map by hand instead.
ClockMap Identity(size_t n) {
    ClockMap m;
    for (size_t i = 0; i < n; ++i) m[static_cast<int>(i) + 1] = static_cast<int>(i);
    return m;
}

// Entry i holds the Max of the clock with id i + 1, so the ceilings are found by clock id and not
// by slot.
std::vector<CVariable> Maxes(std::vector<int> maxes) {
    std::vector<CVariable> v(maxes.size());
    for (size_t i = 0; i < maxes.size(); ++i) {
        v[i].Type = 1;
        v[i].Max = maxes[i];
    }
    return v;
}

// One row for the plain delay. Leaving maxes empty picks the overload without a ceiling, which is
// how the wrap past INT_MAX can be seen at all.
struct DelayCase {
    const char* name;
    ClockValueVector values;
    PriorityVector priorities;
    int steps;
    int period;
    std::optional<std::vector<int>> maxes;  // ceiling when present
    std::vector<int> wantValues;
    std::vector<unsigned char> wantPriorities;
};

// In the first row the clock at priority 0 passes through classes 2, 1, 0, 2, 1 in five steps and
// gains 1 on each entry to class 2, so it ends at value 2, priority 1. In the ceiling row ten
// steps of period 2 would add 5 to 4, and Max 5 cuts that to 5. A zero period returns the clocks
// as they were, even with value 3 above Max 1.
TEST(State, NextByDelayMovesClassesAndCapsAtMax) {
    const std::vector<DelayCase> cases = {
        {"five steps period three", {0, 0, 0}, {0, 1, 2}, 5, 3, std::nullopt, {2, 2, 1}, {1, 2, 0}},
        {"ceiling", {4}, {0}, 10, 2, std::vector<int>{5}, {5}, {0}},
        {"below the ceiling", {1}, {1}, 3, 2, std::vector<int>{9}, {2}, {0}},
        {"zero steps", {3, 4}, {1, 0}, 0, 2, std::nullopt, {3, 4}, {1, 0}},
        {"zero period", {3}, {0}, 4, 0, std::vector<int>{1}, {3}, {0}},
        {"wraps in 32 bits", {INT_MAX}, {0}, 1, 1, std::nullopt, {INT_MIN}, {0}},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CState from = Clocks(c.values, c.priorities);
        const ClockMap clocks = Identity(c.values.size());
        CState to;
        // Stale contents of another length prove that the target's locations are replaced, not
        // merged or kept.
        to.locations = {9, 9, 9};
        if (c.maxes) {
            const auto vars = Maxes(*c.maxes);
            to.NextByDelay(from, c.steps, c.period, clocks, vars);
            // The in-place form reads the values it overwrites, so it runs on a copy and has to
            // match the two-state form.
            CState inPlace = from;
            inPlace.NextByDelay(c.steps, c.period, clocks, vars);
            EXPECT_EQ(inPlace.clockValues, c.wantValues);
            EXPECT_EQ(inPlace.priorities, c.wantPriorities);
        } else {
            to.NextByDelay(from, c.steps, c.period, clocks);
        }
        EXPECT_EQ(to.locations, from.locations);
        EXPECT_EQ(to.values, from.values);
        EXPECT_EQ(to.clockValues, c.wantValues);
        EXPECT_EQ(to.priorities, c.wantPriorities);
    }
}

// The map decides which slots move. Slot 2 has no clock mapped to it and keeps value 5 and
// priority 1, while id 9 points past the arrays and has to be skipped without a read or write
// there.
TEST(State, NextByDelayLeavesUnmappedSlots) {
    CState s = Clocks({0, 0, 5}, {0, 1, 1});
    const ClockMap clocks = {{1, 0}, {2, 1}, {9, 7}};  // slot 7 lies outside the arrays
    s.NextByDelay(2, 2, clocks, Maxes({10, 10}));
    EXPECT_EQ(s.clockValues, (std::vector<int>{1, 1, 5}));
    EXPECT_EQ(s.priorities, (std::vector<unsigned char>{0, 1, 1}));
}

// One row for the delay with held clocks; the start state and the ceilings are shared by all rows,
// so a row varies just the held ids, the steps and the period.
struct HeldCase {
    const char* name;
    ClockIds held;
    int steps;
    int period;
    std::vector<int> wantValues;
    std::vector<unsigned char> wantPriorities;
};

// A held clock that is mapped keeps its value and priority, and the others cycle through one class
// fewer. In the first row the divisor is 2, so three steps take clock 1 from value 0, priority 0
// to value 2, priority 1. Held id 4 has no slot, so the full period 3 applies and clock 2 moves as
// well. With period 1 and a held clock the divisor would be 0, and nothing moves.
TEST(State, NextByDelayAAHoldsResetClocks) {
    // Clock 1 moves, clock 2 (priority 2: period 3) may be held.
    const std::vector<HeldCase> cases = {
        {"held clock present: divisor period - 1", {2}, 3, 3, {2, 5}, {1, 2}},
        {"held clock not active: full period", {4}, 3, 3, {1, 6}, {0, 2}},
        {"no held clocks", {}, 4, 3, {2, 6}, {2, 1}},
        {"period 1 with a held clock moves nothing", {2}, 4, 1, {0, 5}, {0, 2}},
        {"ceiling on moving clocks", {2}, 40, 3, {6, 5}, {0, 2}},
    };
    const CState from = Clocks({0, 5}, {0, 2});
    const ClockMap clocks = Identity(2);
    const auto vars = Maxes({6, 100});
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        CState to;
        to.NextByDelay_AA(from, c.steps, c.held, c.period, clocks, vars);
        EXPECT_EQ(to.clockValues, c.wantValues);
        EXPECT_EQ(to.priorities, c.wantPriorities);
        EXPECT_EQ(to.locations, from.locations);
        CState inPlace = from;
        inPlace.NextByDelay_AA(c.steps, c.held, c.period, clocks, vars);
        EXPECT_EQ(inPlace.clockValues, c.wantValues);
        EXPECT_EQ(inPlace.priorities, c.wantPriorities);
    }
}

// The results for such input are left open; what is fixed is that the locations survive and the
// number of clocks stays 2.
TEST(State, ExtremeStepsAndPeriodsStayDefined) {
    // Nothing here may overflow or divide by zero (the sanitizer build checks it).
    const CState from = Clocks({INT_MAX, INT_MIN}, {0, 255});
    const ClockMap clocks = Identity(2);
    const auto vars = Maxes({INT_MAX, INT_MIN});
    const std::vector<std::pair<int, int>> cases = {
        {INT_MIN, -1}, {INT_MAX, INT_MIN}, {INT_MIN, 1}, {-5, 3}, {INT_MAX, 1}};
    for (const auto& [steps, period] : cases) {
        CState to;
        to.NextByDelay(from, steps, period, clocks);
        to.NextByDelay(from, steps, period, clocks, vars);
        // The in-place calls start from the previous call's result, so extreme values already
        // produced are fed in again.
        to.NextByDelay(steps, period, clocks, vars);
        to.NextByDelay_AA(from, steps, {2}, period, clocks, vars);
        to.NextByDelay_AA(steps, {}, period, clocks, vars);
        EXPECT_EQ(to.locations, from.locations);
        EXPECT_EQ(to.clockValues.size(), 2u);
    }
}

// The period is the highest priority plus one, and 0 for a state without clocks. Priority 255
// gives 256, which no longer fits the priority's own type. NormPrior closes the gaps but keeps
// order and ties: 3, 1, 3, 7 becomes 1, 0, 1, 2.
TEST(State, GetPeriodAndNormPrior) {
    EXPECT_EQ(Clocks({}, {}).GetPeriod(), 0);
    EXPECT_EQ(Clocks({0, 0}, {0, 0}).GetPeriod(), 1);
    EXPECT_EQ(Clocks({0, 0, 0}, {1, 0, 3}).GetPeriod(), 4);
    EXPECT_EQ(Clocks({0}, {255}).GetPeriod(), 256);

    const std::vector<std::pair<PriorityVector, PriorityVector>> cases = {
        {{3, 1, 3, 7}, {1, 0, 1, 2}},
        {{0, 1, 2}, {0, 1, 2}},
        {{}, {}},
        {{255, 0, 255}, {1, 0, 1}},
        {{4}, {0}},
        // Already dense in any order, a gap at 0, and values on both sides of 63/64.
        {{2, 0, 1}, {2, 0, 1}},
        {{2, 1}, {1, 0}},
        {{63, 0, 63}, {1, 0, 1}},
        {{64, 2, 63}, {2, 0, 1}},
        {{200, 64, 128}, {2, 0, 1}},
    };
    for (const auto& [in, want] : cases) {
        CState s = Clocks(ClockValueVector(in.size(), 0), in);
        s.NormPrior();
        EXPECT_EQ(s.priorities, want);
    }
}

// With value 3, priority 1, Max 5 and period 2 the length is (5 - 3) * 2 + 1 = 5. One step more
// would carry the clock past its Max.
TEST(State, GetDelayLengthInStateIsTheSmallestUpperLength) {
    CRecordingMessageBox box;
    const ClockMap one = Identity(1);
    CState s = Clocks({3}, {1});
    EXPECT_EQ(s.GetDelayLengthInState(Maxes({5}), 2, one), 5);
    // After that many steps the clock stands at its Max in the first class.
    s.NextByDelay(5, 2, one, Maxes({5}));
    EXPECT_EQ(s.clockValues, std::vector<int>{5});
    EXPECT_EQ(s.priorities, std::vector<unsigned char>{0});

    // The smallest over several clocks; every length counts, 65535 and more too (a start
    // value of 65535 once made such a clock look unbounded).
    EXPECT_EQ(Clocks({0, 2}, {0, 1}).GetDelayLengthInState(Maxes({10, 4}), 2, Identity(2)), 5);
    EXPECT_EQ(Clocks({0}, {0}).GetDelayLengthInState(Maxes({40000}), 2, one), 80000);
    EXPECT_EQ(Clocks({0}, {1}).GetDelayLengthInState(Maxes({32767}), 2, one), 65535);
    EXPECT_EQ(Clocks({0, 0}, {0, 0}).GetDelayLengthInState(Maxes({100000000, 3}), 1, Identity(2)),
              3);
    EXPECT_TRUE(box.infos.empty());
}

// A clock already above its Max gives no length: it is reported and left out of the minimum. When
// no other clock is left the result is -1; otherwise the rest decide, here (3 - 1) * 2 + 0 = 4.
TEST(State, GetDelayLengthInStateReportsAClockBeyondItsMax) {
    CRecordingMessageBox box;
    EXPECT_EQ(Clocks({6}, {0}).GetDelayLengthInState(Maxes({5}), 2, Identity(1)), -1);
    ASSERT_EQ(box.infos.size(), 1u);
    EXPECT_EQ(box.infos[0], kOutOfRange);
    // The other clocks still count.
    EXPECT_EQ(Clocks({6, 1}, {0, 0}).GetDelayLengthInState(Maxes({5, 3}), 2, Identity(2)), 4);
    // A length beyond the int range is computed in 64 bits and taken as INT_MAX - 1 steps.
    EXPECT_EQ(Clocks({INT_MIN}, {0}).GetDelayLengthInState(Maxes({INT_MAX}), 2, Identity(1)),
              INT_MAX - 1);
    // One report came from each of the two calls with value 6 above Max 5; the clamped length adds
    // none.
    EXPECT_EQ(box.infos.size(), 2u);
}

// This form takes no period argument and derives it from the state's own priorities, held clocks
// included. Its multiplier is one less than that period whether or not clocks are held, unlike the
// divisor of NextByDelay_AA, which shrinks just for a held clock that has a slot.
TEST(State, GetDelayLenAASkipsHeldClocks) {
    CRecordingMessageBox box;
    // Clock 1 is not held: value 1, Max 3, priority 1; clock 2 is held, far beyond its Max,
    // and makes the period 3: (3 - 1) * 2 + 1 = 5.
    const CState s = Clocks({1, 50}, {1, 2});
    EXPECT_EQ(s.GetDelayLen_AA(Maxes({3, 4}), {2}, Identity(2)), 5);
    EXPECT_TRUE(box.infos.empty());
    // Without the held clock the multiplier stays period - 1 and clock 2 is reported.
    EXPECT_EQ(s.GetDelayLen_AA(Maxes({3, 4}), {}, Identity(2)), 5);
    EXPECT_EQ(box.infos.size(), 1u);
}

// The comparison is not symmetric: it runs over the entries of the state it is called on. Extra
// entries in the other state are ignored, while missing ones make the result 0, so swapping the
// two states can change the answer.
TEST(State, IsSameClockComparesThisStatesEntries) {
    struct Case {
        const char* name;
        CState other;
        int want;
    };
    const CState s = Clocks({1, 2}, {0, 1});
    const std::vector<Case> cases = {
        {"equal", Clocks({1, 2}, {0, 1}), 1},
        {"extra trailing entries", Clocks({1, 2, 9}, {0, 1, 0}), 1},
        {"value differs", Clocks({1, 3}, {0, 1}), 0},
        {"priority differs", Clocks({1, 2}, {1, 1}), 0},
        {"fewer entries", Clocks({1}, {0}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.IsSameClock(c.other), c.want);
    }
}

TEST(State, OperationsBumpTheirCounters) {
    CState s = Clocks({0, 0}, {0, 1});
    // The counters are global, so the reset must come after s is built; otherwise its construction
    // and the calls of earlier tests would be in the totals.
    ResetGlobalCounters();
    const ClockMap clocks = Identity(2);
    const auto vars = Maxes({5, 5});
    CState t;  // one ns0_State
    t.NextByDelay(s, 1, 2, clocks);
    t.NextByDelay(s, 1, 2, clocks, vars);
    t.NextByDelay(0, 2, clocks, vars);  // zero steps still counts
    t.NextByDelay_AA(s, 1, {1}, 2, clocks, vars);
    t.NextByDelay_AA(1, {}, 2, clocks, vars);
    t.GetDelayLengthInState(vars, 2, clocks);  // not counted
    t.GetDelayLen_AA(vars, {}, clocks);        // counts its GetPeriod as well
    t.GetPeriod();
    CState empty;  // one more ns0_State
    // A call on a state without clocks still counts, which makes two NormPrior calls with the next
    // line.
    empty.NormPrior();
    t.NormPrior();
    t.IsSameClock(s);
    const CState copy = t;  // copies count nothing
    EXPECT_EQ(CounterValue(gc::ns0_State), 2);
    EXPECT_EQ(CounterValue(gc::ns1_NByDelay), 3);
    EXPECT_EQ(CounterValue(gc::ns2_NByDelay_AA), 2);
    // One of the two comes from inside GetDelayLen_AA, the other from the direct call.
    EXPECT_EQ(CounterValue(gc::ns3_GetPeriod), 2);
    EXPECT_EQ(CounterValue(gc::ns4_NormPrior), 2);
    EXPECT_EQ(CounterValue(gc::ns5_GetDelayLen_AA), 1);
    EXPECT_EQ(CounterValue(gc::ns6_IsSameClock), 1);
    EXPECT_EQ(copy.clockValues, t.clockValues);
}

}  // namespace
}  // namespace tempa
