#pragma once
// Small models built in code for the engine-core tests: a variable table, processes with
// numbered locations, clock bounds and states.

#include <string>
#include <vector>

#include "model/System.h"

namespace tempa::test {

// A model with ints integer variables ("v1", ...) and one clock per entry of clockMaxes
// ("x1", ...), ids ints + 1, ints + 2, ...
inline CSystem MakeModel(int ints, const std::vector<int>& clockMaxes) {
    CSystem m;
    for (int i = 0; i < ints; ++i) {
        CVariable v;
        v.Name = "v";
        v.Name += std::to_string(i + 1);
        v.Max = 100;
        m.variables.push_back(v);
    }
    for (size_t i = 0; i < clockMaxes.size(); ++i) {
        CVariable v;
        v.Name = "x";
        v.Name += std::to_string(i + 1);
        v.Type = 1;
        v.Max = clockMaxes[i];
        m.variables.push_back(v);
    }
    m.VarNumber = ints;
    m.ClockNumber = static_cast<int>(clockMaxes.size());
    return m;
}

// Appends a process of n locations and returns its number (1-based).
inline int AddProcess(CSystem& m, int n) {
    CProcess p;
    p.Name = "P";
    p.Name += std::to_string(m.processes.size() + 1);
    p.InitLocation = 1;
    p.locations.resize(n);
    m.processes.push_back(p);
    m.ProcessNumber = static_cast<int>(m.processes.size());
    return m.ProcessNumber;
}

inline CLocation& Loc(CSystem& m, int proc, int loc) {
    return m.processes[proc - 1].locations[loc - 1];
}

// A one-term clock bound min <= x(id) <= max.
inline CConstraint Term(int id, int min, int max) {
    CConstraint c;
    c.VarId = {id};
    c.Coef = {1};
    c.VarMin = {min};
    c.VarMax = {max};
    return c;
}

inline CJump Jump(int from, int to, std::vector<int> resets = {}) {
    CJump j;
    j.From = from;
    j.To = to;
    j.resets = std::move(resets);
    return j;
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

}  // namespace tempa::test
