/*
 * Checks how assignments are evaluated and applied to a state, and how constraints and
 * conjunctions are decided, using tables of small hand-computed cases. The helpers build a state,
 * an assignment, a constraint or a conjunction; each test passes these to Evaluate, Apply or
 * IsSatisfy and compares results, and some also compare the state left behind. Clock values are
 * reached through one shared map from clock id to slot. Call counters are global, so tests read
 * them before and after and compare the difference.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "model/Assign.h"
#include "model/Conjunction.h"
#include "model/GlobalCounters.h"
#include "model/Relation.h"

namespace tempa {
namespace {

using Ints = std::vector<int>;

// Two integer variables (ids 1, 2) and clocks 3 and 5 in slots 1 and 0; clock 4 inactive.
CState MakeState(int x, int y, int c3, int c5) {
    CState s;
    s.locations = {1};
    s.values = {x, y};
    // Slots run opposite to the ids, so code that ignores the map reads the wrong clock: with c3 =
    // 7 and c5 = 2, 1 * c3 + 10 * c5 is 27 through the map but 72 with the slots swapped.
    s.clockValues = {c5, c3};
    s.priorities = {0, 1};
    return s;
}
const ClockMap kClocks = {{3, 1}, {5, 0}};

// Builds target := sum of coef[i] * variable ids[i], plus constant. The lists are not checked for
// equal length, because some cases need them unequal.
CAssign MakeAssign(int target, Ints coef, Ints ids, int constant) {
    CAssign a;
    a.Target = target;
    a.Coef = std::move(coef);
    a.VarId = std::move(ids);
    a.Const = constant;
    return a;
}

// Builds the constraint sum of coef[i] * ids[i], relation r, bound b. varMin and varMax run
// parallel to ids; the cases fill them where a clock is evaluated in mode 2.
CConstraint MakeConstraint(Ints coef, Ints ids, int r, int b, Ints varMin = {}, Ints varMax = {}) {
    CConstraint c;
    c.Coef = std::move(coef);
    c.VarId = std::move(ids);
    c.R = r;
    c.B = b;
    c.VarMin = std::move(varMin);
    c.VarMax = std::move(varMax);
    return c;
}

CConjunction Filed(std::initializer_list<CConstraint> constraints) {
    CConjunction conj;
    for (const CConstraint& c : constraints) conj.AddConstraint(c);
    // Both flags are derived from the lists, so they are set after the last AddConstraint; set
    // earlier, they could call a list empty that is filled later.
    conj.upperEmpty = conj.upper.empty() ? 1 : 0;
    conj.lowerEmpty = conj.lower.empty() ? 1 : 0;
    return conj;
}

TEST(Evaluation, EvaluatesRightHandSides) {
    struct Case {
        const char* name;
        CAssign assign;
        bool ok;
        int value;
    };
    const CState state = MakeState(4, -3, 7, 2);
    // With x = 4 and y = -3, the second case gives 2 * 4 + 3 + 1 = 12. The last one sums INT_MAX *
    // 4 + INT_MAX; its expected value is computed unsigned, because signed overflow would be
    // undefined in the test itself.
    const Case cases[] = {
        {"constant", MakeAssign(1, {}, {}, 9), true, 9},
        {"variables", MakeAssign(1, {2, -1}, {1, 2}, 1), true, 12},
        {"clocks through the map", MakeAssign(1, {1, 10}, {3, 5}, 0), true, 27},
        {"x - 1 = -1 is a value", MakeAssign(1, {1}, {1}, -5), true, -1},
        {"inactive clock", MakeAssign(1, {1}, {4}, 0), false, 0},
        {"id 0 names nothing", MakeAssign(1, {1}, {0}, 0), false, 0},
        {"two coefficients, one id", MakeAssign(1, {1, 1}, {1}, 0), false, 0},
        {"wraps in 32 bits", MakeAssign(1, {INT_MAX}, {1}, INT_MAX), true,
         static_cast<int>(static_cast<unsigned>(INT_MAX) * 5u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected flag, so the check passes only if Evaluate writes
        // it.
        bool ok = !c.ok;
        EXPECT_EQ(c.assign.Evaluate(state, kClocks, ok), c.value);
        EXPECT_EQ(ok, c.ok);
    }
}

// A value of -1 is assigned; only a real failure leaves the state alone.
TEST(Evaluation, ApplyAssignsMinusOneAndFailsOnlyOnFailure) {
    CState state = MakeState(0, 5, 1, 2);
    const int32_t applies = CounterValue(gc::na1_Apply);
    EXPECT_EQ(MakeAssign(1, {1}, {1}, -1).Apply(state, kClocks, 0), 0);
    EXPECT_EQ(state.values, (Ints{-1, 5}));

    // Taken after the successful Apply, so the three failing calls must leave x at -1.
    const CState before = state;
    EXPECT_EQ(MakeAssign(2, {1, 1}, {1}, 0).Apply(state, kClocks, 0), 1);  // unequal lists
    EXPECT_EQ(MakeAssign(2, {1}, {4}, 0).Apply(state, kClocks, 0), 1);     // no slot for 4
    // The target clock 3 has a slot, but the right-hand side cannot be evaluated: neither its
    // value nor its priority 3 may be stored.
    EXPECT_EQ(MakeAssign(3, {1}, {4}, 0).Apply(state, kClocks, 3), 1);
    EXPECT_EQ(state.values, before.values);
    EXPECT_EQ(state.clockValues, before.clockValues);
    EXPECT_EQ(state.priorities, before.priorities);
    // Failed calls count too: one success and three failures make 4.
    EXPECT_EQ(CounterValue(gc::na1_Apply) - applies, 4);
}

TEST(Evaluation, ApplyToClocksSetsValueAndPriority) {
    CState state = MakeState(4, 0, 1, 2);
    // 1 * 4 + 1 = 5 goes to slot 1, the slot of clock 3, along with priority 7; slot 0 keeps its
    // value 2.
    EXPECT_EQ(MakeAssign(3, {1}, {1}, 1).Apply(state, kClocks, 7), 0);
    EXPECT_EQ(state.clockValues, (Ints{2, 5}));
    EXPECT_EQ(state.priorities, (std::vector<unsigned char>{0, 7}));
    // A clock that is not active is not tracked: nothing changes, and it counts as done.
    const CState before = state;
    EXPECT_EQ(MakeAssign(4, {}, {}, 0).Apply(state, kClocks, 1), 0);
    EXPECT_EQ(MakeAssign(0, {}, {}, 0).Apply(state, kClocks, 1), 0);
    EXPECT_EQ(state.clockValues, before.clockValues);
    EXPECT_EQ(state.values, before.values);
}

TEST(Evaluation, DecidesOneConstraintOnAValuation) {
    struct Case {
        const char* name;
        CConstraint c;
        int mode;
        int want;
    };
    // ids 1, 2 integer variables (n = 2); 3 a clock with value 4.
    const Valuation v = {{1, 3}, {2, -2}, {3, 4}};
    // In the range cases the clock's 4 <= 9 holds by itself, so only VarMin and VarMax can make
    // them fail; the {4}, {4} case shows that both ends are inclusive. With the clock added, 3 + 4
    // = 7 exceeds 3.
    const Case cases[] = {
        {"x == 3", MakeConstraint({1}, {1}, kRelEqual, 3), 1, 1},
        {"x == 4", MakeConstraint({1}, {1}, kRelEqual, 4), 1, 0},
        {"x < 3", MakeConstraint({1}, {1}, kRelLess, 3), 1, 0},
        {"x <= 3", MakeConstraint({1}, {1}, kRelLessEqual, 3), 1, 1},
        {"x > 2", MakeConstraint({1}, {1}, kRelGreater, 2), 1, 1},
        {"x >= 4", MakeConstraint({1}, {1}, kRelGreaterEqual, 4), 1, 0},
        {"x != 3", MakeConstraint({1}, {1}, kRelNotEqual, 3), 1, 0},
        {"2x - y == 8", MakeConstraint({2, -1}, {1, 2}, kRelEqual, 8), 1, 1},
        {"relation 7 holds", MakeConstraint({1}, {1}, 7, 0), 1, 1},
        {"mode 1 skips an id above n", MakeConstraint({1}, {9}, kRelLess, 100), 1, 1},
        {"absent integer id", MakeConstraint({1}, {0}, kRelLess, 100), 1, 0},
        {"mode 1 leaves the clock out", MakeConstraint({1, 1}, {1, 3}, kRelLessEqual, 3), 1, 1},
        {"mode 2 adds the clock", MakeConstraint({1, 1}, {1, 3}, kRelLessEqual, 3, {0, 0}, {0, 9}),
         2, 0},
        {"mode 2 clock below its range", MakeConstraint({1}, {3}, kRelLessEqual, 9, {5}, {9}), 2,
         0},
        {"mode 2 clock above its range", MakeConstraint({1}, {3}, kRelLessEqual, 9, {0}, {3}), 2,
         0},
        {"mode 2 clock inside its range", MakeConstraint({1}, {3}, kRelLessEqual, 9, {4}, {4}), 2,
         1},
        {"mode 2 absent clock", MakeConstraint({1}, {9}, kRelLess, 100, {0}, {9}), 2, 0},
        {"no terms: 0 R B", MakeConstraint({}, {}, kRelLess, 1), 1, 1},
        // 2 * 3 * INT_MAX wraps to -6.
        {"sum wraps in 32 bits", MakeConstraint({INT_MAX, INT_MAX}, {1, 1}, kRelLess, 0), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.c.IsSatisfy(v, 2, c.mode), c.want);
    }
}

TEST(Evaluation, DefaultConjunctionHoldsEverywhere) {
    const CConjunction conj;
    // The empty valuation and the empty state have nothing to look up, so the result cannot depend
    // on any variable being present.
    for (int mode : {0, 1, 2}) {
        EXPECT_EQ(conj.IsSatisfy(Valuation{}, 0, mode), 1);
        EXPECT_EQ(conj.IsSatisfy(MakeState(1, 2, 3, 4), kClocks, mode), 1);
        EXPECT_EQ(conj.IsSatisfy(CState(), ClockMap{}, mode), 1);
    }
}

TEST(Evaluation, DecidesConjunctionsInStates) {
    struct Case {
        const char* name;
        CConjunction conj;
        int mode;
        CState state;
        int want;
    };
    // For x + c <= 3, x = 3 passes alone in mode 1, while mode 2 compares 3 + 8 = 11. The
    // clock-first case would fail as 0 > 100 if its x term were still evaluated, so passing shows
    // that the whole constraint is skipped.
    const Case cases[] = {
        {"x == 5 with x = 5", Filed({MakeConstraint({1}, {1}, kRelEqual, 5)}), 1,
         MakeState(5, 0, 0, 0), 1},
        {"x == 5 with x = 4", Filed({MakeConstraint({1}, {1}, kRelEqual, 5)}), 1,
         MakeState(4, 0, 0, 0), 0},
        {"x + c <= 3 decides x <= 3 in mode 1",
         Filed({MakeConstraint({1, 1}, {1, 3}, kRelLessEqual, 3, {0, 0}, {9, 9})}), 1,
         MakeState(3, 0, 8, 0), 1},
        {"x + c <= 3 with the clock in mode 2",
         Filed({MakeConstraint({1, 1}, {1, 3}, kRelLessEqual, 3, {0, 0}, {9, 9})}), 2,
         MakeState(3, 0, 8, 0), 0},
        {"clock-first constraint skipped in mode 1",
         Filed({MakeConstraint({1, 1}, {5, 1}, kRelGreater, 100, {0, 0}, {9, 9})}), 1,
         MakeState(0, 0, 0, 0), 1},
        {"inactive clock in mode 2",
         Filed({MakeConstraint({1}, {4}, kRelGreaterEqual, 0, {0}, {9})}), 2, MakeState(0, 0, 0, 0),
         0},
        {"both bounds",
         Filed({MakeConstraint({1}, {2}, kRelGreaterEqual, 2),
                MakeConstraint({1}, {2}, kRelLessEqual, 5)}),
         1, MakeState(0, 6, 0, 0), 0},
        {"relation 7 dropped when filed", Filed({MakeConstraint({1}, {1}, 7, 0)}), 1,
         MakeState(0, 0, 0, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t calls = CounterValue(gc::nc1_IsSatisfy);
        EXPECT_EQ(c.conj.IsSatisfy(c.state, kClocks, c.mode), c.want);
        // Must come before the valuation form is called below, so that the difference covers the
        // state form alone.
        EXPECT_EQ(CounterValue(gc::nc1_IsSatisfy) - calls, 1);
        // The state form decides as the valuation that the state stands for would.
        Valuation v;
        // Integer ids start at 1, so values[i] belongs to id i + 1, and the number of values is
        // the n that separates integer ids from clock ids.
        for (size_t i = 0; i < c.state.values.size(); ++i)
            v[static_cast<int>(i) + 1] = c.state.values[i];
        // Only mode 2 needs clocks in the valuation. Clock 4 has no entry in the map and so stays
        // absent, which makes both forms reject the inactive clock.
        if (c.mode == 2)
            for (const auto& [id, slot] : kClocks) v.emplace(id, c.state.clockValues[slot]);
        EXPECT_EQ(c.conj.IsSatisfy(v, static_cast<int>(c.state.values.size()), c.mode), c.want);
    }
}

}  // namespace
}  // namespace tempa
