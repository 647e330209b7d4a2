// Theta of successor nodes for a jump, a pair and a broadcast.

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <vector>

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

// Expected when the state's hash index has no clock map. The failed lookup yields -2 and still
// counts under n9_GetTheta22a, because the choice of a reference clock comes before the search for
// its slot.
constexpr const char* kNoMap = "Error:1.GetTheta().活动时钟没有添加。\n";
// Expected when the map exists but has no entry for the reference clock, as with x3 in these
// tests. The result is -2 here too, so the text is what tells the two failures apart.
constexpr const char* kNoSlot = "Error:2.GetTheta().活动时钟没有添加。\n";

// Check compares all of these around a call, so a result reached through the wrong branch fails
// even if its number is right.
constexpr std::array<sc::Id, 6> kOutcomes = {sc::n9_GetTheta11,  sc::n9_GetTheta22a,
                                             sc::n9_GetTheta22b, sc::n9_GetTheta33a,
                                             sc::n9_GetTheta33b, sc::n9_GetTheta44};
// kCount equals no entry of kOutcomes, so passing it makes Check expect a change of 0 for each of
// them.
constexpr sc::Id kNone = sc::kCount;

// Clocks x1..x3. Location 1 of process 1 has {1, 2}, of process 2 {2, 1}, of process 3
// {1}; every location 2 has none. At (1, 1, 1) x1 is in slot 0 and x2 in slot 1; first
// has period 3, and from first to last x1 gives theta 6, x2 theta 3.
class Theta : public ::testing::Test {
  protected:
    void SetUp() override {
        m = MakeModel(0, {20, 20, 20});
        for (int p = 1; p <= 3; ++p) AddProcess(m, 2);
        // The order within activeClocks matters: when a jump resets all clocks, the reference
        // becomes the first active clock of another process. With process 1 reset, process 2
        // offers x2 (theta 3) and not x1 (theta 6), so the two choices can be told apart.
        Loc(m, 1, 1).activeClocks = {1, 2};
        Loc(m, 2, 1).activeClocks = {2, 1};
        Loc(m, 3, 1).activeClocks = {1};
        // Receivers of process 2, location 1: no reset, keeping x2, resetting all.
        CJump keeps = Jump(1, 2);
        // Reset_type 0 means no reset and 2 means all reset; other values count as some reset,
        // where keptClock names the reference clock.
        keeps.Reset_type = 1;
        keeps.keptClock = 2;
        CJump all = Jump(1, 2);
        all.Reset_type = 2;
        // The broadcast cases refer to these by position: 0 resets nothing, 1 keeps x2, 2 resets
        // all.
        Loc(m, 2, 1).jumps = {Jump(1, 2), keeps, all};
        // The Max test below changes m after this call and expects different thetas, so the space
        // has to read m through this pointer. m is declared before space and therefore outlives
        // it.
        space.SetSystem(&m);
        // The map is filed for the locations of first alone. A case that moves to other locations
        // must either end before the slot lookup or expect kNoMap.
        space.clockMaps[space.GetHashIndex(first)] = {{1, 0}, {2, 1}};
    }

    // Runs call and checks its result, its message and that exactly `outcome` (or no
    // outcome counter, for kNone) moved besides n9_GetTheta.
    template <typename F>
    void Check(F&& call, int want, sc::Id outcome, const char* message) {
        // Counters add up over the cases of a test, so the check works on differences and not on
        // absolute values.
        std::array<int32_t, kOutcomes.size()> before{};
        for (size_t i = 0; i < kOutcomes.size(); ++i) before[i] = space.Counter(kOutcomes[i]);
        const int32_t calls = space.Counter(sc::n9_GetTheta);
        // The box is shared by all cases of a test; without this, a message from an earlier case
        // would be counted again here.
        box.infos.clear();
        EXPECT_EQ(call(), want);
        // The pair and broadcast variants also count their calls under n9_GetTheta, once per call.
        EXPECT_EQ(space.Counter(sc::n9_GetTheta), calls + 1);
        for (size_t i = 0; i < kOutcomes.size(); ++i)
            EXPECT_EQ(space.Counter(kOutcomes[i]) - before[i], kOutcomes[i] == outcome ? 1 : 0)
                << "outcome counter " << i;
        if (message) {
            // The assertion must stop before infos[0] is read from an empty list. It leaves Check
            // but not the calling test, so the remaining cases still run.
            ASSERT_EQ(box.infos.size(), 1u);
            EXPECT_EQ(box.infos[0], message);
        } else {
            EXPECT_TRUE(box.infos.empty());
        }
    }

    // The resets list stays empty, so the type and the kept clock alone decide the outcome.
    static CJump Typed(int resetType, int kept = 0) {
        CJump j = Jump(1, 2);
        j.Reset_type = resetType;
        j.keptClock = kept;
        return j;
    }

    CSystem m;
    CStateSpace space;
    CRecordingMessageBox box;
    const CState first = MakeState({1, 1, 1}, {2, 0}, {1, 2});
    // Theta is (last value - first value) * (period - 1) - last priority + first priority + 1. For
    // x2 that is (1 - 0) * 2 - 2 + 2 + 1 = 3.
    const CState last = MakeState({1, 1, 1}, {4, 1}, {0, 2});
};

// Shared by the jump and pair tests: the jump test ignores type2 and kept2, the pair test ignores
// lastIsFirst.
struct ThetaCase {
    const char* name;
    int type1, kept1, type2, kept2;  // type2/kept2: the pair's receiving jump
    // -1 means unbounded and gives theta -1 where a bounded call would look up a clock. A value of
    // 5 does not cap theta, as the cases that want 6 show.
    int maxLen;
    LocationVector firstLocations;  // empty: (1, 1, 1)
    bool lastIsFirst;
    int want;
    sc::Id outcome;
    const char* message;
};

// Type 0 gives 1 without looking at keptClock, type 2 turns to another process's clock, and the
// rest use keptClock. If no other process has an active clock, the result is 1 as well.
TEST_F(Theta, GetThetaPicksTheReferenceClockByResetType) {
    const std::vector<ThetaCase> cases = {
        {"no reset", 0, 1, 0, 0, 5, {}, false, 1, sc::n9_GetTheta11, nullptr},
        {"some reset, unbounded", 1, 1, 0, 0, -1, {}, false, -1, sc::n9_GetTheta22b, nullptr},
        {"kept x1: 2 * 2 - 0 + 1 + 1", 1, 1, 0, 0, 5, {}, false, 6, sc::n9_GetTheta22a, nullptr},
        {"kept x2", 1, 2, 0, 0, 5, {}, false, 3, sc::n9_GetTheta22a, nullptr},
        {"another type counts as some", 7, 1, 0, 0, 5, {}, false, 6, sc::n9_GetTheta22a, nullptr},
        {"first equals last", 1, 1, 0, 0, 5, {}, true, 1, sc::n9_GetTheta22a, nullptr},
        {"all reset: next process's first clock",
         2,
         0,
         0,
         0,
         5,
         {},
         false,
         3,
         sc::n9_GetTheta33a,
         nullptr},
        {"all reset, unbounded", 2, 0, 0, 0, -1, {}, false, -1, sc::n9_GetTheta33b, nullptr},
        {"all reset, no other clocks",
         2,
         0,
         0,
         0,
         5,
         {1, 2, 2},
         false,
         1,
         sc::n9_GetTheta44,
         nullptr},
        {"no clock map", 1, 1, 0, 0, 5, {2, 1, 1}, false, -2, sc::n9_GetTheta22a, kNoMap},
        {"reference clock without slot", 1, 3, 0, 0, 5, {}, false, -2, sc::n9_GetTheta22a, kNoSlot},
    };
    for (const ThetaCase& c : cases) {
        SCOPED_TRACE(c.name);
        CState f = first;
        if (!c.firstLocations.empty()) f.locations = c.firstLocations;
        // Taking f and not first keeps both arguments identical. The value difference is then 0
        // and the priorities cancel, which leaves theta 1.
        const CState& l = c.lastIsFirst ? f : last;
        const CJump j = Typed(c.type1, c.kept1);
        Check([&] { return space.GetTheta(f, l, c.maxLen, j, 1); }, c.want, c.outcome, c.message);
    }
    // All reset in process 2: the search starts again at process 1.
    Check([&] { return space.GetTheta(first, last, 5, Typed(2), 2); }, 6, sc::n9_GetTheta33a,
          nullptr);
}

// A keeping jump wins over an all-reset one, and the sender wins if both keep. If neither keeps
// but one resets all, the clock comes from a process that was not fully reset: process 2 gives 3,
// processes 1 and 3 give 6.
TEST_F(Theta, GetThetaSynLooksAtBothJumps) {
    const std::vector<ThetaCase> cases = {
        {"neither resets", 0, 1, 0, 2, 5, {}, false, 1, sc::n9_GetTheta11, nullptr},
        {"sender keeps", 1, 1, 0, 2, 5, {}, false, 6, sc::n9_GetTheta22a, nullptr},
        {"sender keeps, unbounded", 1, 1, 2, 0, -1, {}, false, -1, sc::n9_GetTheta22b, nullptr},
        {"receiver keeps", 0, 1, 1, 2, 5, {}, false, 3, sc::n9_GetTheta22a, nullptr},
        {"both keep: the sender's clock", 1, 1, 1, 2, 5, {}, false, 6, sc::n9_GetTheta22a, nullptr},
        {"sender resets all, receiver keeps",
         2,
         1,
         1,
         2,
         5,
         {},
         false,
         3,
         sc::n9_GetTheta22a,
         nullptr},
        {"sender of another type keeps", 9, 1, 2, 2, 5, {}, false, 6, sc::n9_GetTheta22a, nullptr},
        {"sender resets all", 2, 0, 0, 0, 5, {}, false, 3, sc::n9_GetTheta33a, nullptr},
        {"receiver resets all", 0, 0, 2, 0, 5, {}, false, 6, sc::n9_GetTheta33a, nullptr},
        {"both reset all", 2, 0, 2, 0, 5, {1, 1, 1}, false, 6, sc::n9_GetTheta33a, nullptr},
        {"both reset all, unbounded", 2, 0, 2, 0, -1, {}, false, -1, sc::n9_GetTheta33b, nullptr},
        {"both reset all, no third clock",
         2,
         0,
         2,
         0,
         5,
         {1, 1, 2},
         false,
         1,
         sc::n9_GetTheta44,
         nullptr},
    };
    for (const ThetaCase& c : cases) {
        SCOPED_TRACE(c.name);
        CState f = first;
        if (!c.firstLocations.empty()) f.locations = c.firstLocations;
        const CJump j1 = Typed(c.type1, c.kept1);
        const CJump j2 = Typed(c.type2, c.kept2);
        Check([&] { return space.GetTheta_Syn(f, last, c.maxLen, j1, 1, j2, 2); }, c.want,
              c.outcome, c.message);
    }
}

// Once the sender does not keep a clock, no outcome counter moves. Receivers are searched for a
// kept clock before any all-reset is considered, so positions {2, 1} give 3, and that search
// ignores an unbounded maxLen. When the sender resets all, a receiving process is passed over even
// if its own jump resets nothing.
TEST_F(Theta, GetThetaBrdLooksAtTheReceivers) {
    struct Case {
        const char* name;
        int type, kept;
        std::vector<int> receivers;  // positions in process 2, location 1
        int maxLen;
        LocationVector firstLocations;
        int want;
        sc::Id outcome;
    };
    const std::vector<Case> cases = {
        {"sender keeps", 1, 1, {}, 5, {}, 6, sc::n9_GetTheta22a},
        {"sender keeps, unbounded", 1, 1, {2}, -1, {}, -1, sc::n9_GetTheta22b},
        {"sender of another type keeps", 4, 1, {}, 5, {}, 6, sc::n9_GetTheta22a},
        {"no receivers", 0, 0, {}, 5, {}, 1, kNone},
        {"receivers without resets", 0, 0, {0}, 5, {}, 1, kNone},
        {"first keeping receiver", 0, 0, {0, 1}, 5, {}, 3, kNone},
        {"keeping receiver after an all-reset one", 0, 0, {2, 1}, 5, {}, 3, kNone},
        {"keeping receiver, even unbounded", 2, 0, {1}, -1, {}, 3, kNone},
        {"all-reset receiver: a third process", 0, 0, {2}, 5, {}, 6, kNone},
        {"all-reset receiver, unbounded", 0, 0, {2}, -1, {}, -1, kNone},
        {"sender resets all", 2, 0, {0}, 5, {}, 6, kNone},
        {"sender resets all, no receivers", 2, 0, {}, 5, {}, 3, kNone},
        {"sender resets all, no other clocks", 2, 0, {0}, 5, {1, 1, 2}, 1, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CJump sender = Typed(c.type, c.kept);
        // Each position becomes a match of its own with count 1, so the order of the list is the
        // order of the receivers.
        for (int position : c.receivers) {
            CMatch mt;
            mt.process = 2;
            mt.location = 1;
            mt.count = 1;
            mt.positions = {position};
            sender.matches.push_back(mt);
        }
        // MatchNum is a separate field and has to be set again whenever matches changes.
        sender.MatchNum = static_cast<int>(sender.matches.size());
        CState f = first;
        if (!c.firstLocations.empty()) f.locations = c.firstLocations;
        Check([&] { return space.GetTheta_Brd(f, last, c.maxLen, sender, 1); }, c.want, c.outcome,
              nullptr);
    }
}

TEST_F(Theta, ReferenceClockAboveItsMaxCountsWithItsUnheldValue) {
    // first holds x1 at its Max 2; the delay state d had x1 at 1 with priority 0, and 7
    // steps of period 3 take it to u = 1 + 7 / 3 + 1 = 4 before the ceiling, which is
    // where last was measured from: theta (4 - 4) * 2 - 0 + 1 + 1 = 2 instead of 6.
    m.variables[0].Max = 2;
    const CState d = MakeState({1, 1, 1}, {1, 0}, {0, 2});
    const ClockMap clocks = {{1, 0}, {2, 1}};
    const SThetaSource from{d, 7, 3, clocks};
    const SThetaSource early{d, 2, 3, clocks};  // u = 1 + 0 + 1 = 2: not above Max
    CJump keeps = Typed(1, 1);
    CJump resets = Typed(1, 1);
    // The clock is still the reference, but the jump itself sets its value in first. The delay
    // from d no longer explains that value, so the held one counts and theta stays 6.
    resets.resets = {1};
    CJump none = Typed(0);
    // A broadcast sender keeping x1 with one receiver (position 0: no reset) or, with
    // resetsBrd, one that resets x1.
    CJump sender = Typed(1, 1);
    CMatch mt;
    mt.process = 2;
    mt.location = 1;
    mt.count = 1;
    mt.positions = {0};
    sender.matches = {mt};
    sender.MatchNum = 1;
    // This sender equals the other one; the reset comes from the receiver's jump in the model,
    // which the last case changes around its call.
    CJump resetsBrd = sender;
    Loc(m, 2, 1).jumps[0].resets = {};
    struct Case {
        const char* name;
        // The call is stored and not made here, so that it runs inside Check, between the two
        // counter readings.
        std::function<int()> call;
        int want;
        sc::Id outcome;
    };
    const std::vector<Case> cases = {
        {"jump, unheld value", [&] { return space.GetTheta(first, last, 5, keeps, 1, &from); }, 2,
         sc::n9_GetTheta22a},
        {"jump, without the delay state", [&] { return space.GetTheta(first, last, 5, keeps, 1); },
         6, sc::n9_GetTheta22a},
        {"jump, not above Max", [&] { return space.GetTheta(first, last, 5, keeps, 1, &early); }, 6,
         sc::n9_GetTheta22a},
        {"jump resets the clock", [&] { return space.GetTheta(first, last, 5, resets, 1, &from); },
         6, sc::n9_GetTheta22a},
        {"pair, receiver keeps",
         [&] { return space.GetTheta_Syn(first, last, 5, none, 2, keeps, 1, &from); }, 2,
         sc::n9_GetTheta22a},
        {"pair, sender resets the clock",
         [&] { return space.GetTheta_Syn(first, last, 5, resets, 1, keeps, 1, &from); }, 6,
         sc::n9_GetTheta22a},
        {"broadcast", [&] { return space.GetTheta_Brd(first, last, 5, sender, 1, &from); }, 2,
         sc::n9_GetTheta22a},
        {"broadcast, a receiver resets the clock",
         [&] {
             // The model is changed just for this call and restored afterwards, so the case leaves
             // no reset behind for others.
             Loc(m, 2, 1).jumps[0].resets = {1};
             const int theta = space.GetTheta_Brd(first, last, 5, resetsBrd, 1, &from);
             Loc(m, 2, 1).jumps[0].resets = {};
             return theta;
         },
         6, sc::n9_GetTheta22a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Check(c.call, c.want, c.outcome, nullptr);
    }
}

TEST_F(Theta, ThetaWrapsInsteadOfOverflowing) {
    // (2^31 - 1 - (-2^31)) * 2 - 0 + 1 + 1 = 2^33 wraps to 0.
    const CState f = MakeState({1, 1, 1}, {INT_MIN, 0}, {1, 2});
    // In 32 bits the difference wraps to -1, doubling gives -2, and adding 1 + 1 gives 0. Signed
    // overflow is undefined in C++, so this result relies on wrapping arithmetic in GetTheta.
    const CState l = MakeState({1, 1, 1}, {INT_MAX, 0}, {0, 2});
    EXPECT_EQ(space.GetTheta(f, l, 5, Typed(1, 1), 1), 0);
}

}  // namespace
}  // namespace tempa
