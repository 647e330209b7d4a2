#include <gtest/gtest.h>

#include "check/HandModel.h"
#include "check/PropertyChecker.h"
#include "model/GlobalCounters.h"
#include "platform/RecordingMessageBox.h"

namespace tempa {
namespace {

using test::AddNode;
using test::At;
using test::Compare;
using test::Property;

constexpr const char* kOutOfRange =
    "ERROR.计算MaxLength越界。函数CState::GetDelayLengthInState()\n";

class PropertyChecking : public ::testing::Test {
  protected:
    void SetUp() override { space.SetSystem(&system); }

    CSystem system = test::HandSystem();
    CStateSpace space;
    CPropertyChecker checker{space};
    CRecordingMessageBox boxes;
};

TEST_F(PropertyChecking, CheckAllWithoutPropertiesShowsNothing) {
    space.verdicts = {1, 1};
    system.PropNum = 0;
    system.properties = {Property(0, {})};
    EXPECT_EQ(checker.CheckAll(), 0);
    EXPECT_TRUE(space.verdicts.empty());
    EXPECT_TRUE(boxes.infos.empty());
}

TEST_F(PropertyChecking, CheckAllChecksOnlyThePropertiesRead) {
    AddNode(space, 2, 5, {});
    const CProperty holds = Property(0, {Compare(1, 1, 5)});
    const CProperty fails = Property(1, {Compare(1, 1, 6)});
    struct Case {
        int propNum;
        std::vector<CProperty> read;
        int result;
        std::vector<std::string> infos;
        std::vector<int> verdicts;
    } cases[] = {
        // The file states three, two were read: two boxes, no read past the list.
        {3, {holds, fails}, 1, {"OK,Property No.1-TRUE", "OK,Property No.2-FALSE"}, {1, 0}},
        {1, {holds, fails}, 1, {"OK,Property No.1-TRUE"}, {1}},
        {-1, {holds}, 1, {}, {}},
        {2,
         {Property(2, {}), holds},
         1,
         {"ERROR.CheckEach()", "OK,Property No.1-FALSE", "OK,Property No.2-TRUE"},
         {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.propNum);
        boxes.infos.clear();
        system.PropNum = c.propNum;
        system.properties = c.read;
        EXPECT_EQ(checker.CheckAll(), c.result);
        EXPECT_EQ(boxes.infos, c.infos);
        EXPECT_EQ(space.verdicts, c.verdicts);
    }
}

TEST_F(PropertyChecking, ClockFreeNodeTestsOnlyItsOwnState) {
    AddNode(space, 2, 5, {});
    const int32_t states = CounterValue(gc::ns0_State);
    const int32_t delays = CounterValue(gc::ns1_NByDelay);
    EXPECT_EQ(checker.CheckEach(Property(0, {Compare(1, 1, 5)})), 1);
    // One local state per check, and only delay 0 of the node.
    EXPECT_EQ(CounterValue(gc::ns0_State) - states, 1);
    EXPECT_EQ(CounterValue(gc::ns1_NByDelay) - delays, 1);
    EXPECT_EQ(checker.CheckEach(Property(0, {Compare(1, 1, 6)})), 0);
    EXPECT_EQ(checker.CheckEach(Property(1, {Compare(1, 1, 5)})), 1);
    EXPECT_TRUE(boxes.infos.empty());
}

TEST_F(PropertyChecking, WrongTypeCountsNoLocalState) {
    AddNode(space, 2, 5, {});
    const int32_t states = CounterValue(gc::ns0_State);
    EXPECT_EQ(checker.CheckEach(Property(2, {})), 0);
    EXPECT_EQ(CounterValue(gc::ns0_State), states);
    EXPECT_EQ(boxes.infos, std::vector<std::string>{"ERROR.CheckEach()"});
}

TEST_F(PropertyChecking, TypeOneStopsAtTheFirstCounterexample) {
    // Node 0: x and y from 0 in one class, delays 0..10 (x reaches 3 at delay 3).
    AddNode(space, 1, 0, {{0, 0}, {0, 0}});
    // Node 1 reports a clock beyond its Max as soon as its delays are computed.
    AddNode(space, 1, 0, {{11, 0}, {0, 0}});
    EXPECT_EQ(checker.CheckEach(Property(1, {Compare(2, 2, 3)})), 0);
    EXPECT_TRUE(boxes.infos.empty());
    // A property that node 0 does not refute goes on to node 1.
    EXPECT_EQ(checker.CheckEach(Property(1, {Compare(3, 3, 10)})), 1);
    EXPECT_EQ(boxes.infos, std::vector<std::string>{kOutOfRange});
}

TEST_F(PropertyChecking, DelaysStopAtTheInvariantBound) {
    AddNode(space, 3, 0, {{0, 0}});  // invariant x <= 3
    EXPECT_EQ(checker.CheckEach(Property(1, {Compare(2, 3, 3)})), 1);
    EXPECT_EQ(checker.CheckEach(Property(0, {Compare(2, 1, 3)})), 1);
    EXPECT_EQ(checker.CheckEach(Property(1, {Compare(2, 3, 2)})), 0);
}

TEST_F(PropertyChecking, GetStateDelayLengthPicksItsBound) {
    const ClockMap a{{2, 0}, {3, 1}};
    const ClockMap c{{2, 0}};
    auto state = [](int location, ClockValueVector values, PriorityVector prios) {
        CState s;
        s.locations = {location};
        s.values = {0};
        s.clockValues = std::move(values);
        s.priorities = std::move(prios);
        return s;
    };
    EXPECT_EQ(checker.GetStateDelayLength(state(2, {}, {}), 0, {}), 0);
    // Invariant x <= 3 from x = 1, priority 0, period 1.
    EXPECT_EQ(checker.GetStateDelayLength(state(3, {1}, {0}), 1, c), 2);
    // No invariant: steps until the first clock reaches its Max (10 - 7) * 2 + 1.
    EXPECT_EQ(checker.GetStateDelayLength(state(1, {2, 7}, {0, 1}), 2, a), 7);
    EXPECT_TRUE(boxes.infos.empty());
    // The invariant already violated: -2 comes through.
    EXPECT_EQ(checker.GetStateDelayLength(state(3, {5}, {0}), 1, c), -2);
}

TEST_F(PropertyChecking, ThetaThreeWalksThreeJumpMoments) {
    // x was reset by the jump and is held; y moves one unit per jump moment. From moment
    // d the states with x = 0 have y = 2 + d or 3 + d, so y = 5 needs moment 2 and y = 6
    // would need moment 3.
    AddNode(space, 1, 0, {{0, 1}, {2, 0}}, 3, {2});
    const int expected[] = {0, 0, 1, 1, 1, 1, 0};
    for (int y = 0; y <= 6; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(checker.CheckEach(Property(0, {Compare(2, 1, 0), Compare(3, 1, y)})),
                  expected[y]);
    }
}

TEST_F(PropertyChecking, NodesThatContributeNothing) {
    const CProperty anyState = Property(0, {});
    const CProperty noState = Property(1, {At(1, 99)});
    struct Case {
        const char* name;
        void (*make)(CStateSpace&);
    } cases[] = {
        // Unbounded theta whose only clock is reset: GetDelayLen_AA gives -1.
        {"unbounded, all clocks held",
         [](CStateSpace& s) {
             AddNode(s, 3, 0, {{0, 0}}, -1, {2});
         }},
        {"no clock map",
         [](CStateSpace& s) {
             AddNode(s, 2, 0, {});
             s.clockMaps.clear();
         }},
        {"state of another model",
         [](CStateSpace& s) {
             AddNode(s, 2, 0, {});
             CNode other = s.passed.back();
             other.state.locations = {2, 7};
             s.passed.Set(s.passed.size() - 1, other);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        space.passed.clear();
        space.clockMaps.clear();
        c.make(space);
        EXPECT_EQ(checker.CheckEach(anyState), 0);
        EXPECT_EQ(checker.CheckEach(noState), 1);
    }
    // The same held-clock node with a bounded window does contribute.
    space.passed.clear();
    AddNode(space, 3, 0, {{0, 0}}, 1, {2});
    EXPECT_EQ(checker.CheckEach(anyState), 1);
    EXPECT_TRUE(boxes.infos.empty());
}

TEST_F(PropertyChecking, FixedTruthFromTheAtomsNoDelayChanges) {
    // A state at location 1 with v = 5; x and y are clock atoms.
    CState state;
    state.locations = {1};
    state.values = {5};
    state.clockValues = {0, 0};
    state.priorities = {0, 0};
    const ClockMap clocks{{2, 0}, {3, 1}};
    CAtomProperty bad;
    bad.Typ = 7;
    auto terms = [](std::initializer_list<std::vector<CAtomProperty>> list) {
        CProperty p;
        p.PropType = 0;
        for (const auto& atoms : list) {
            CAtomConjunction term;
            term.atoms = atoms;
            p.terms.push_back(term);
        }
        return p;
    };
    struct Case {
        const char* name;
        CProperty property;
        int truth;
    } cases[] = {
        {"no terms", terms({}), 0},
        {"empty term", terms({{}}), 1},
        {"fixed atoms all true", terms({{At(1, 1), Compare(1, 1, 5)}}), 1},
        {"false fixed atom behind a clock atom", terms({{Compare(2, 5, 52), At(1, 2)}}), 0},
        {"true fixed atom and a clock atom", terms({{At(1, 1), Compare(2, 5, 52)}}), -1},
        {"false fixed atom before a bad one", terms({{Compare(1, 1, 6), bad}}), 0},
        {"bad atom before a false fixed one", terms({{bad, Compare(1, 1, 6)}}), -1},
        {"clock atom, then bad, then false", terms({{Compare(3, 3, 1), bad, At(1, 3)}}), -1},
        {"a false term, then a true one", terms({{At(1, 2)}, {At(1, 1)}}), 1},
        {"a false term, then a clocked one", terms({{At(1, 2)}, {Compare(2, 1, 0)}}), -1},
        {"a true term before a bad one", terms({{At(1, 1)}, {bad}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CPropertyChecker::FixedTruth(c.property, state, clocks), c.truth);
    }
    EXPECT_TRUE(boxes.infos.empty());
}

TEST_F(PropertyChecking, FutileNodesCountTheirDelaysAsTheEnumerationDoes) {
    // The same family of states tested two ways: a property that no delay can make true
    // because of its location atom (its delays are only counted), and one that is false
    // on every state through a clock atom alone (every delay is built and tested).
    AddNode(space, 1, 0, {{0, 1}, {2, 0}}, 3, {2});
    AddNode(space, 1, 0, {{0, 0}, {0, 0}});
    AddNode(space, 3, 0, {{0, 0}});
    AddNode(space, 1, 0, {{0, 0}, {4, 1}}, -1, {2});
    const CProperty futile = Property(0, {Compare(2, 5, 0), At(1, 2)});
    const CProperty enumerated = Property(0, {Compare(2, 2, 0)});
    const gc::Id counted[] = {gc::ns0_State,     gc::ns1_NByDelay,       gc::ns2_NByDelay_AA,
                              gc::ns3_GetPeriod, gc::ns5_GetDelayLen_AA, gc::ns6_IsSameClock};
    auto run = [&](const CProperty& p, std::vector<int32_t>& deltas, int& delayLengths) {
        std::vector<int32_t> before;
        for (gc::Id id : counted) before.push_back(CounterValue(id));
        const int lengths = space.Counter(sc::n18_GetDelayLength);
        EXPECT_EQ(checker.CheckEach(p), 0);
        for (size_t i = 0; i < std::size(counted); ++i)
            deltas.push_back(CounterValue(counted[i]) - before[i]);
        delayLengths = space.Counter(sc::n18_GetDelayLength) - lengths;
    };
    std::vector<int32_t> a, b;
    int lengthsA = 0, lengthsB = 0;
    run(futile, a, lengthsA);
    run(enumerated, b, lengthsB);
    EXPECT_EQ(a, b);
    EXPECT_EQ(lengthsA, lengthsB);
    EXPECT_GT(b[1], 10);  // the delays were many
    EXPECT_TRUE(boxes.infos.empty());
}

}  // namespace
}  // namespace tempa
