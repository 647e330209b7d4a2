#pragma once
// Models built in code and checks shared by the list, successor and generation tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/StateSpace.h"
#include "model/System.h"

namespace tempa::gentest {

// A model with the integer variables ints ("v1", ... with their initial values) and one
// clock per entry of clockMaxes ("x1", ...): ids 1..ints.size() are the integers.
inline CSystem MakeModel(const std::vector<int>& ints, const std::vector<int>& clockMaxes) {
    CSystem m;
    for (size_t i = 0; i < ints.size(); ++i) {
        CVariable v;
        v.Name = "v" + std::to_string(i + 1);
        v.Max = 1000;
        v.InitValue = ints[i];
        m.variables.push_back(v);
    }
    for (size_t i = 0; i < clockMaxes.size(); ++i) {
        CVariable v;
        v.Name = "x" + std::to_string(i + 1);
        v.Type = 1;
        v.Max = clockMaxes[i];
        m.variables.push_back(v);
    }
    m.VarNumber = static_cast<int>(ints.size());
    m.ClockNumber = static_cast<int>(clockMaxes.size());
    return m;
}

// Appends a process of n locations (initial location 1); returns its number.
inline int AddProcess(CSystem& m, int n) {
    CProcess p;
    p.Name = "P" + std::to_string(m.processes.size() + 1);
    p.InitLocation = 1;
    p.locations.resize(n);
    for (int l = 0; l < n; ++l) p.locations[l].Name = "L" + std::to_string(l + 1);
    m.processes.push_back(p);
    m.ProcessNumber = static_cast<int>(m.processes.size());
    return m.ProcessNumber;
}

inline CLocation& Loc(CSystem& m, int proc, int loc) {
    return m.processes[proc - 1].locations[loc - 1];
}

// The constraint coef * x(id) R b with the admissible range [min, max] of its term.
inline CConstraint Term(int id, int r, int b, int min, int max) {
    CConstraint c;
    c.VarId = {id};
    c.Coef = {1};
    c.VarMin = {min};
    c.VarMax = {max};
    c.B = b;
    c.R = r;
    return c;
}
inline CConstraint Equals(int id, int value) {
    return Term(id, 1, value, value, value);
}
inline CConstraint AtLeast(int id, int b, int max) {
    return Term(id, 5, b, b, max);
}
inline CConstraint AtMost(int id, int b) {
    return Term(id, 3, b, 0, b);
}

inline CConjunction All(const std::vector<CConstraint>& list) {
    CConjunction c;
    for (const CConstraint& k : list) c.AddConstraint(k);
    c.upperEmpty = c.upper.empty() ? 1 : 0;
    c.lowerEmpty = c.lower.empty() ? 1 : 0;
    return c;
}

// target := constant + sum of coef * x(id).
inline CAssign Assign(int target, int constant, std::vector<int> coef = {},
                      std::vector<int> ids = {}) {
    CAssign a;
    a.Target = target;
    a.Const = constant;
    a.Coef = std::move(coef);
    a.VarId = std::move(ids);
    return a;
}

// Adds a jump from -> to of proc that resets the clocks resets (each also as an
// assignment := 0), with its reset flags, type and kept clock as the reader derives them.
// Returns the jump for further fields; call Finish afterwards.
inline CJump& AddJump(CSystem& m, int proc, int from, int to, std::vector<int> resets = {}) {
    CLocation& source = Loc(m, proc, from);
    CJump j;
    j.Index = 0;
    for (const CLocation& l : m.processes[proc - 1].locations)
        j.Index += static_cast<int>(l.jumps.size());
    ++j.Index;
    j.From = from;
    j.To = to;
    j.resetFlags.assign(source.activeClocks.size(), 0);
    for (int r : resets) {
        for (size_t k = 0; k < source.activeClocks.size(); ++k) {
            if (source.activeClocks[k] == r) {
                j.resetFlags[k] = 1;
                j.resets.push_back(r);
                break;
            }
        }
        j.assigns.push_back(Assign(r, 0));
    }
    if (j.resets.empty()) {
        j.Reset_type = kResetNone;
    } else if (j.resets.size() == j.resetFlags.size()) {
        j.Reset_type = kResetAll;
    } else {
        j.Reset_type = kResetSome;
        for (size_t k = 0; k < j.resetFlags.size(); ++k) {
            if (!j.resetFlags[k]) {
                j.keptClock = source.activeClocks[k];
                break;
            }
        }
    }
    source.jumps.push_back(j);
    return source.jumps.back();
}

// Marks a jump as a channel jump: type 1 sends, 0 receives.
inline void OnChannel(CJump& j, int channel, int synType, int broadcast) {
    j.Syn = channel;
    j.SynType = synType;
    j.Broadcast = broadcast;
}

inline CState MakeState(LocationVector locations, ClockValueVector clockValues,
                        PriorityVector priorities, ValueVector values = {}) {
    CState s;
    s.locations = std::move(locations);
    s.values = std::move(values);
    s.clockValues = std::move(clockValues);
    s.priorities = std::move(priorities);
    return s;
}

inline CNode MakeNode(CState state, int theta, ClockIds resets = {}, int nextAt = -1) {
    CNode n;
    n.state = std::move(state);
    n.theta = theta;
    n.resets = std::move(resets);
    n.next_at = nextAt;
    return n;
}

// The outcome counters of ReAddNodeW_P_List.
inline constexpr sc::Id kReAddOutcomes[] = {
    sc::n2b_ReAddNodeW_P_List102, sc::n2b_ReAddNodeW_P_List_20, sc::n2b_ReAddNodeW_P_List_21,
    sc::n2b_ReAddNodeW_P_List_30, sc::n2b_ReAddNodeW_P_List_31, sc::n2b_ReAddNodeW_P_List_32,
    sc::n2b_ReAddNodeW_P_List20,  sc::n2b_ReAddNodeW_P_List21,  sc::n2b_ReAddNodeW_P_List22,
    sc::n2b_ReAddNodeW_P_List31,  sc::n2b_ReAddNodeW_P_List32,  sc::n2b_ReAddNodeW_P_List33,
};

// The bookkeeping identities of the lists after any sequence of AddNodeW_P_List calls
// (directly or through a generation); handStored counts the nodes stored without it
// (the initial node of a generation, or a test's own).
inline void ExpectListIdentities(const CStateSpace& s, int handStored = 1) {
    int reAdd = 0;
    for (sc::Id id : kReAddOutcomes) reAdd += s.Counter(id);
    EXPECT_EQ(reAdd, s.Counter(sc::n2b_AddNodeW_P_List));

    // Outcome 100 has no counter of its own: it follows a candidate without clocks (14)
    // or an inclusion of kind 2d.
    const int dropped =
        s.Counter(sc::n2_AddNodeW_P_List14) + s.Counter(sc::n4_GetInclusionOffset2d);
    const int stored10 = s.Counter(sc::n2b_ReAddNodeW_P_List10);
    const int stored13 = s.Counter(sc::n2_AddNodeW_P_List13);
    const int stored11 = s.Counter(sc::n2b_ReAddNodeW_P_List11);
    EXPECT_EQ(s.Counter(sc::n2_AddNodeW_P_List),
              stored10 + stored13 + stored11 + dropped + s.Counter(sc::n2b_AddNodeW_P_List));

    const int stores = stored10 + stored13 + stored11 + s.Counter(sc::n2b_ReAddNodeW_P_List_32) +
                       s.Counter(sc::n2b_ReAddNodeW_P_List22) +
                       s.Counter(sc::n2b_ReAddNodeW_P_List32);
    EXPECT_EQ(static_cast<int>(s.passed.size()), handStored + stores);

    EXPECT_EQ(s.Counter(sc::n2b_ReAddNodeW_P_List101), 0);
    EXPECT_EQ(s.Counter(sc::n4_GetInclusionOffset2c), 0);
    EXPECT_EQ(s.Counter(sc::n4b_GetInclusionOffset_2aa), 0);
}

}  // namespace tempa::gentest
