// Location-vector index and the clock maps and clock arrays of successor states.

#include <gtest/gtest.h>

#include <set>

#include "TimingTestModel.h"
#include "engine/StateSpace.h"
#include "model/GlobalCounters.h"

namespace tempa {
namespace {

using test::AddProcess;
using test::Loc;
using test::MakeModel;
using test::MakeState;

TEST(LocationIndex, HashIndexNumbersLocationVectors) {
    CSystem one = MakeModel(0, {});
    AddProcess(one, 5);
    CStateSpace space;
    space.SetSystem(&one);
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(space.GetHashIndex(MakeState({n}, {}, {})), n - 1);

    CSystem three = MakeModel(0, {});
    AddProcess(three, 2);
    AddProcess(three, 3);
    AddProcess(three, 4);
    space.SetSystem(&three);
    EXPECT_EQ(space.GetHashIndex(MakeState({1, 1, 1}, {}, {})), 0);
    EXPECT_EQ(space.GetHashIndex(MakeState({2, 3, 1}, {}, {})), 5);
    EXPECT_EQ(space.GetHashIndex(MakeState({2, 3, 4}, {}, {})), 23);
    // Every vector has its own index, and the indexes fill 0 .. 23.
    std::set<int64_t> seen;
    for (int a = 1; a <= 2; ++a)
        for (int b = 1; b <= 3; ++b)
            for (int c = 1; c <= 4; ++c)
                seen.insert(space.GetHashIndex(MakeState({a, b, c}, {}, {})));
    EXPECT_EQ(seen.size(), 24u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 23);
    EXPECT_EQ(space.Counter(sc::n20_GetHashIndex), 5 + 3 + 24);
}

TEST(LocationIndex, HashIndexIsExactBeyond32Bits) {
    CSystem m = MakeModel(0, {});
    for (int i = 0; i < 3; ++i) AddProcess(m, 2000);
    CStateSpace space;
    space.SetSystem(&m);
    EXPECT_EQ(space.GetHashIndex(MakeState({2000, 2000, 2000}, {}, {})), 7999999999LL);
    EXPECT_EQ(space.GetHashIndex(MakeState({1, 1, 1001}, {}, {})), 4000000000LL);
    EXPECT_NE(space.GetHashIndex(MakeState({1, 1, 1001}, {}, {})),
              space.GetHashIndex(MakeState({1, 1, 1}, {}, {})));
}

TEST(LocationIndex, HashIndexFollowsAModelChangedAfterBinding) {
    CSystem m = MakeModel(0, {});
    AddProcess(m, 3);
    CStateSpace space;
    EXPECT_EQ(space.GetHashIndex(MakeState({3}, {}, {})), 0);  // unbound
    space.SetSystem(&m);
    AddProcess(m, 2);
    EXPECT_EQ(space.GetHashIndex(MakeState({3, 2}, {}, {})), 2 + 1 * 3);
    // A state with fewer locations than processes, or a number outside its process,
    // still gets an index.
    EXPECT_EQ(space.GetHashIndex(MakeState({2}, {}, {})), 1);
    space.GetHashIndex(MakeState({0, -5}, {}, {}));
    m.ProcessNumber = 0;
    EXPECT_EQ(space.GetHashIndex(MakeState({3, 2}, {}, {})), 0);
}

// Clocks 1..3 (no integer variables). Process 1: location 1 {1}, 2 {1}, 3 {1, 2};
// process 2: location 1 {3}, 2 {1, 3}, 3 {3, 3}.
class ClockMaps : public ::testing::Test {
  protected:
    void SetUp() override {
        m = MakeModel(0, {10, 10, 10});
        AddProcess(m, 3);
        AddProcess(m, 3);
        Loc(m, 1, 1).activeClocks = {1};
        Loc(m, 1, 2).activeClocks = {1};
        Loc(m, 1, 3).activeClocks = {1, 2};
        Loc(m, 2, 1).activeClocks = {3};
        Loc(m, 2, 2).activeClocks = {1, 3};
        Loc(m, 2, 3).activeClocks = {3, 3};
        space.SetSystem(&m);
    }
    CSystem m;
    CStateSpace space;
    // Source (1, 1): clock 1 in slot 0, clock 3 in slot 1.
    const ClockMap srcMap = {{1, 0}, {3, 1}};
    const CState src = MakeState({1, 1}, {4, 6}, {1, 0});
};

TEST_F(ClockMaps, UnchangedClockListsKeepMapAndArrays) {
    CState nw = src;
    nw.locations = {2, 1};
    ClockMap newMap = {{9, 9}};
    EXPECT_EQ(space.GetNewClockMap(nw, src, newMap, srcMap, 1, 1, 2, 2), 0);
    EXPECT_EQ(newMap, srcMap);
    EXPECT_EQ(nw.clockValues, src.clockValues);
    EXPECT_EQ(nw.priorities, src.priorities);
    nw.clockValues = {7, 7};
    EXPECT_EQ(space.GetNewClockValue(nw, src, srcMap, srcMap, 1, 1, 2, 2), 0);
    EXPECT_EQ(nw.clockValues, (std::vector<int>{7, 7}));
}

TEST_F(ClockMaps, NewClockStartsAtZeroWithThePeriod) {
    CState nw = src;
    nw.locations = {3, 1};
    ClockMap newMap;
    EXPECT_EQ(space.GetNewClockMap(nw, src, newMap, srcMap, 1, 1, 3, 2), 1);
    EXPECT_EQ(newMap, (ClockMap{{1, 0}, {2, 1}, {3, 2}}));
    EXPECT_EQ(nw.clockValues, (std::vector<int>{4, 0, 6}));
    EXPECT_EQ(nw.priorities, (std::vector<unsigned char>{1, 2, 0}));

    // With the map known only the arrays are built; a clock srcMap lacks gets 0 and period.
    CState again = src;
    again.locations = {3, 1};
    EXPECT_EQ(space.GetNewClockValue(again, src, newMap, srcMap, 1, 1, 3, 5), 1);
    EXPECT_EQ(again.clockValues, (std::vector<int>{4, 0, 6}));
    EXPECT_EQ(again.priorities, (std::vector<unsigned char>{1, 5, 0}));
}

TEST_F(ClockMaps, RebuildingInPlaceConstructsNoState) {
    // Source and target may be one state; the copy taken then must not count as a new
    // state, or every clock-map rebuild would raise ns0_State.
    CState nw = src;
    nw.locations = {3, 1};
    ClockMap newMap;
    const int32_t before = CounterValue(gc::ns0_State);
    EXPECT_EQ(space.GetNewClockMap(nw, nw, newMap, srcMap, 1, 1, 3, 2), 1);
    EXPECT_EQ(nw.clockValues, (std::vector<int>{4, 0, 6}));
    EXPECT_EQ(space.GetNewClockValue(nw, nw, newMap, newMap, 1, 3, 1, 2), 1);
    EXPECT_EQ(CounterValue(gc::ns0_State), before);
}

TEST_F(ClockMaps, ClockListedTwiceGetsOneSlot) {
    struct Case {
        const char* name;
        LocationVector locations;
        ClockMap want;
    };
    const std::vector<Case> cases = {
        {"in two processes", {3, 2}, {{1, 0}, {2, 1}, {3, 2}}},
        {"twice in one list", {1, 3}, {{1, 0}, {3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CState nw = src;
        nw.locations = c.locations;
        ClockMap newMap;
        EXPECT_EQ(space.GetNewClockMap_Brd(nw, src, newMap, srcMap, 3), 1);
        EXPECT_EQ(newMap, c.want);
        EXPECT_EQ(nw.clockValues.size(), c.want.size());
        EXPECT_EQ(nw.priorities.size(), c.want.size());
    }
}

TEST_F(ClockMaps, PairFormsNeedBothListsUnchanged) {
    CState nw = src;
    nw.locations = {2, 1};
    ClockMap newMap;
    // Process 2 stays at location 1 (1 -> 1): unchanged on both sides.
    EXPECT_EQ(space.GetNewClockMap_Syn(nw, src, newMap, srcMap, 1, 1, 2, 2, 1, 1, 2), 0);
    EXPECT_EQ(newMap, srcMap);
    EXPECT_EQ(space.GetNewClockValue_Syn(nw, src, srcMap, srcMap, 1, 1, 2, 2, 1, 1, 2), 0);

    nw.locations = {2, 2};
    EXPECT_EQ(space.GetNewClockMap_Syn(nw, src, newMap, srcMap, 1, 1, 2, 2, 1, 2, 2), 1);
    EXPECT_EQ(newMap, srcMap);  // {1, 3} again, slots 0 and 1
    nw.clockValues = {0, 0};
    EXPECT_EQ(space.GetNewClockValue_Syn(nw, src, newMap, srcMap, 1, 1, 2, 2, 1, 2, 2), 1);
    EXPECT_EQ(nw.clockValues, src.clockValues);
    EXPECT_EQ(space.GetNewClockValue_Brd(nw, src, newMap, srcMap, 2), 1);

    EXPECT_EQ(space.Counter(sc::n21_GetNewClockMap), 2);
    EXPECT_EQ(space.Counter(sc::n22_GetNewClockValue), 3);
}

TEST_F(ClockMaps, ReferencesOutsideTheModelReadNothing) {
    CState nw = src;
    nw.locations = {7, 0};  // neither names a location
    ClockMap newMap;
    EXPECT_EQ(space.GetNewClockMap(nw, src, newMap, srcMap, 1, 1, 7, 2), 1);
    EXPECT_TRUE(newMap.empty());
    EXPECT_TRUE(nw.clockValues.empty());
    // Unknown process and locations on both sides: two empty lists are equal.
    EXPECT_EQ(space.GetNewClockMap(nw, src, newMap, srcMap, 9, 1, 2, 2), 0);
    // A source map whose slot lies outside the source arrays gives the new-clock values.
    const ClockMap broken = {{1, 5}};
    CState out = src;
    EXPECT_EQ(space.GetNewClockValue(out, src, srcMap, broken, 1, 1, 3, 2), 1);
    EXPECT_EQ(out.clockValues, (std::vector<int>{0, 0}));
    EXPECT_EQ(out.priorities, (std::vector<unsigned char>{2, 2}));
}

}  // namespace
}  // namespace tempa
