// Difference-bound matrices: bounds, closure operations, inclusion, extrapolation and aLU
// subsumption, with answers worked out by hand.

#include <gtest/gtest.h>

#include <vector>

#include "zones/Dbm.h"

namespace tempa::zones {
namespace {

// A smaller bound is a tighter one, so at equal constants < sorts before <=, and the order runs
// (3, <), (3, <=), (4, <). The ends of the number range are checked too, where results must clamp
// and not wrap around.
TEST(DbmBounds, StrictnessInfinityAndSaturation) {
    struct SCase {
        Bound a, b, sum;
    };
    // A sum is strict as soon as one side is: < 3 plus <= 2 gives < 5. Infinity absorbs whatever
    // is added, even a negative bound. A sum above kMaxConstant becomes kInfinity, while one below
    // -kMaxConstant stays at -kMaxConstant and keeps its strictness.
    const SCase cases[] = {
        {MakeBound(3, true), MakeBound(2, false), MakeBound(5, true)},
        {MakeBound(3, false), MakeBound(-2, false), MakeBound(1, false)},
        {MakeBound(3, true), kInfinity, kInfinity},
        {kInfinity, MakeBound(-7, true), kInfinity},
        {MakeBound(kMaxConstant, false), MakeBound(1, false), kInfinity},
        {MakeBound(-kMaxConstant, false), MakeBound(-kMaxConstant, true),
         MakeBound(-kMaxConstant, true)},
    };
    for (const SCase& c : cases) EXPECT_EQ(AddBounds(c.a, c.b), c.sum);
    EXPECT_LT(MakeBound(3, true), MakeBound(3, false));
    EXPECT_LT(MakeBound(3, false), MakeBound(4, true));
    EXPECT_EQ(MakeBound(INT32_MAX, false), kInfinity);
    // The product is formed in 64 bits, so MakeBound receives a value far below the 32-bit range
    // and has to clamp it.
    EXPECT_EQ(MakeBound(int64_t{INT32_MIN} * 4, false), MakeBound(-kMaxConstant, false));
    // Negating a bound swaps the two clocks and flips the strictness: not (x - y < 3) is y - x <=
    // -3, and not (x - y <= -2) is y - x < 2.
    EXPECT_EQ(NegateBound(MakeBound(3, true)), MakeBound(-3, false));
    EXPECT_EQ(NegateBound(MakeBound(-2, false)), MakeBound(2, true));
}

// One clock x (index 1) and y (index 2): every case starts from "both 0, time elapsed".
struct SConstrainCase {
    const char* name;
    // A tuple (i, j, b) bounds clock i minus clock j by b, with index 0 as the constant zero.
    // Lower bounds are therefore written negated: x >= 4 is 0 - x <= -4, so {0, 1, MakeBound(-4,
    // false)}.
    std::vector<std::tuple<int, int, Bound>> constraints;
    bool empty;
};

TEST(DbmConstrain, EmptinessAfterConstraints) {
    const SConstrainCase cases[] = {
        {"x <= 3 && x >= 4", {{1, 0, MakeBound(3, false)}, {0, 1, MakeBound(-4, false)}}, true},
        {"x <= 3 && x >= 3", {{1, 0, MakeBound(3, false)}, {0, 1, MakeBound(-3, false)}}, false},
        {"x < 3 && x >= 3", {{1, 0, MakeBound(3, true)}, {0, 1, MakeBound(-3, false)}}, true},
        {"x < 3 && x > 2", {{1, 0, MakeBound(3, true)}, {0, 1, MakeBound(-2, true)}}, false},
        // x == y after elapsing: y >= 2 forbids x <= 1.
        {"y >= 2 && x <= 1", {{0, 2, MakeBound(-2, false)}, {1, 0, MakeBound(1, false)}}, true},
        {"x - y < 0", {{1, 2, MakeBound(0, true)}}, true},
        {"x - y <= 0", {{1, 2, MakeBound(0, false)}}, false},
        {"x <= large",
         {{1, 0, MakeBound(kMaxConstant, false)}, {0, 1, MakeBound(-kMaxConstant, false)}},
         false},
    };
    for (const SConstrainCase& c : cases) {
        std::vector<Bound> d(9);
        dbm::InitZero(d.data(), 3);
        dbm::Up(d.data(), 3);
        // Once a constraint empties the zone the remaining ones are skipped. The return value of
        // Constrain and IsEmpty on the matrix must then agree, and canonical form is only asked of
        // a zone that is not empty.
        bool ok = true;
        for (const auto& [i, j, b] : c.constraints)
            if (ok) ok = dbm::Constrain(d.data(), 3, i, j, b);
        EXPECT_EQ(!ok, c.empty) << c.name;
        EXPECT_EQ(dbm::IsEmpty(d.data()), c.empty) << c.name;
        if (ok) {
            EXPECT_TRUE(dbm::IsCanonical(d.data(), 3)) << c.name;
        }
    }
}

// Entry d[i * 3 + j] bounds clock i minus clock j. The operations act on one matrix in turn, so
// each expectation depends on the steps before it.
TEST(DbmOperations, ResetFreeDownKeepCanonicalZones) {
    std::vector<Bound> d(9);
    dbm::InitZero(d.data(), 3);
    dbm::Up(d.data(), 3);
    ASSERT_TRUE(dbm::Constrain(d.data(), 3, 1, 0, MakeBound(5, false)));  // x <= 5, so y <= 5
    EXPECT_EQ(d[2 * 3], MakeBound(5, false));
    // Before the reset x == y with both in [0, 5]. Setting x to 2 cuts that link but leaves y in
    // [0, 5], which gives the two differences checked below: 2 - 0 = 2 and 5 - 2 = 3.
    dbm::Reset(d.data(), 3, 1, 2);  // x := 2
    EXPECT_EQ(d[1 * 3], MakeBound(2, false));
    EXPECT_EQ(d[1], MakeBound(-2, false));
    EXPECT_EQ(d[1 * 3 + 2], MakeBound(2, false));  // x - y <= 2 (y >= 0)
    EXPECT_EQ(d[2 * 3 + 1], MakeBound(3, false));  // y - x <= 3
    EXPECT_TRUE(dbm::IsCanonical(d.data(), 3));
    dbm::Free(d.data(), 3, 2);
    EXPECT_EQ(d[2 * 3], kInfinity);
    EXPECT_EQ(d[2], kLeZero);
    EXPECT_TRUE(dbm::IsCanonical(d.data(), 3));
    // Down adds the valuations from which the zone is reached by waiting, so the lower bound of x
    // falls from 2 to 0 while its upper bound stays.
    dbm::Down(d.data(), 3);
    EXPECT_EQ(d[1], kLeZero);  // x 0..2
    EXPECT_EQ(d[1 * 3], MakeBound(2, false));
    EXPECT_TRUE(dbm::IsCanonical(d.data(), 3));
}

// One clock: the zone lo <= x <= hi (hi -1: unbounded), strictness given.
std::vector<Bound> Interval(int lo, bool loStrict, int hi, bool hiStrict) {
    std::vector<Bound> d(4);
    dbm::InitUniversal(d.data(), 2);
    dbm::Constrain(d.data(), 2, 0, 1, MakeBound(-lo, loStrict));
    // With a negative hi no upper bound is set and hiStrict has no effect. The results of
    // Constrain are dropped here, so callers must ask for an interval that is not empty.
    if (hi >= 0) dbm::Constrain(d.data(), 2, 1, 0, MakeBound(hi, hiStrict));
    return d;
}

// Plain inclusion compares the zones as sets. The aLU test asks whether zp can stand for z as far
// as guards within L and U can tell, so it holds wherever inclusion holds and in some cases beyond
// it.
TEST(DbmInclusion, IntervalsAndALUSubsumption) {
    struct SCase {
        const char* name;
        std::vector<Bound> z, zp;
        int32_t L, U;
        bool included, alu;
    };
    const SCase cases[] = {
        {"[1,2] in [0,3]", Interval(1, false, 2, false), Interval(0, false, 3, false), 5, 5, true,
         true},
        {"[0,3] in [1,2]", Interval(0, false, 3, false), Interval(1, false, 2, false), 5, 5, false,
         false},
        {"(1,2] in [1,2)", Interval(1, true, 2, false), Interval(1, false, 2, true), 5, 5, false,
         false},
        // x = 3 simulated by x = 4 when only bounds up to 2 matter.
        {"3 by 4, L=U=2", Interval(3, false, 3, false), Interval(4, false, 4, false), 2, 2, false,
         true},
        // ... not when x <= 3 is an upper-bound guard: 3 satisfies it, 4 does not.
        {"3 by 4, U=3", Interval(3, false, 3, false), Interval(4, false, 4, false), 2, 3, false,
         false},
        // x = 4 by x = 3: 3 cannot stand for 4 where x > 3 matters (L = 3), it can with L = 2.
        {"4 by 3, L=3", Interval(4, false, 4, false), Interval(3, false, 3, false), 3, kNoBound,
         false, false},
        {"4 by 3, L=2", Interval(4, false, 4, false), Interval(3, false, 3, false), 2, kNoBound,
         false, true},
        // x = 1 by x = 2 with the one guard x < 1 (U = 1, no lower bounds): 1 is on U.
        {"1 by 2, U=1", Interval(1, false, 1, false), Interval(2, false, 2, false), kNoBound, 1,
         false, false},
        // Without any bounds every valuation stands for every other.
        {"[0,9] by 5, no bounds", Interval(0, false, 9, false), Interval(5, false, 5, false),
         kNoBound, kNoBound, false, true},
        {"x > 7 by [5,6], L=U=4", Interval(7, true, -1, false), Interval(5, false, 6, false), 4, 4,
         false, true},
    };
    for (const SCase& c : cases) {
        // The arrays are indexed like the matrix, so entry 0 belongs to the reference clock and is
        // 0.
        const int32_t L[2] = {0, c.L}, U[2] = {0, c.U};
        EXPECT_EQ(dbm::IsIncluded(c.z.data(), c.zp.data(), 2), c.included) << c.name;
        EXPECT_EQ(dbm::IsIncludedALU(c.z.data(), c.zp.data(), 2, L, U), c.alu) << c.name;
    }
}

TEST(DbmExtrapolation, ExtraLUWeakensBoundsAboveTheConstants) {
    struct SCase {
        const char* name;
        std::vector<Bound> z;
        int32_t L, U;
        std::vector<Bound> expected;
    };
    // An upper bound above L is dropped and a lower bound above U is relaxed to > U. For x = 5
    // with L = U = 3 both happen, leaving x > 3; with U = 6 the lower bound 5 is still within U
    // and stays as x >= 5.
    const SCase cases[] = {
        {"x = 5, L=U=3: x > 3", Interval(5, false, 5, false), 3, 3, Interval(3, true, -1, false)},
        {"x = 5, L=3 U=6: x >= 5", Interval(5, false, 5, false), 3, 6,
         Interval(5, false, -1, false)},
        {"x in [1,2], L=U=3: unchanged", Interval(1, false, 2, false), 3, 3,
         Interval(1, false, 2, false)},
        {"x = 2, no bounds: everything", Interval(2, false, 2, false), kNoBound, kNoBound,
         Interval(0, false, -1, false)},
    };
    for (const SCase& c : cases) {
        const int32_t L[2] = {0, c.L}, U[2] = {0, c.U};
        // ExtrapolateLU works in place, hence the copy. Comparing whole matrices is meaningful
        // because equal zones have the same canonical matrix.
        std::vector<Bound> d = c.z;
        dbm::ExtrapolateLU(d.data(), 2, L, U);
        EXPECT_EQ(d, c.expected) << c.name;
        EXPECT_TRUE(dbm::IsCanonical(d.data(), 2)) << c.name;
    }
}

}  // namespace
}  // namespace tempa::zones
