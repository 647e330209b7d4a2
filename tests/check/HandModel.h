#pragma once
// A small model built in code, with hand-made passed lists, for the checking and writer
// tests: one integer variable v (id 1), clocks x (id 2) and y (id 3) with Max 10, and one
// process whose locations are
//   1 "a": clocks x, y, no invariant
//   2 "b": no clocks
//   3 "c": clock x, invariant x <= 3

#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/StateSpace.h"
#include "model/System.h"

namespace tempa::test {

inline CVariable Variable(const char* name, int type, int max) {
    CVariable v;
    v.Name = name;
    v.Type = type;
    v.Max = max;
    return v;
}

inline CConjunction ClockAtMost(int id, int bound) {
    CConstraint c;
    c.VarId = {id};
    c.Coef = {1};
    c.VarMax = {bound};
    c.VarMin = {0};
    c.B = bound;
    c.R = 3;
    CConjunction conjunction;
    conjunction.AddConstraint(c);
    conjunction.upperEmpty = 0;
    return conjunction;
}

inline CSystem HandSystem() {
    CSystem s;
    s.variables = {Variable("v", 0, 100), Variable("x", 1, 10), Variable("y", 1, 10)};
    s.VarNumber = 1;
    s.ClockNumber = 2;
    CProcess p;
    p.Name = "P";
    p.InitLocation = 1;
    CLocation a, b, c;
    a.Name = "a";
    a.activeClocks = {2, 3};
    b.Name = "b";
    c.Name = "c";
    c.activeClocks = {2};
    c.invariant = ClockAtMost(2, 3);
    p.locations = {a, b, c};
    s.processes = {p};
    s.ProcessNumber = 1;
    return s;
}

// One clock entry: value and priority.
using Clock = std::pair<int, int>;

// Appends a node at location (1-based) with value v, the clocks of that location in
// slot order, theta and resets, and enters the location's clock map. Returns its number.
inline size_t AddNode(CStateSpace& space, int location, int v, std::initializer_list<Clock> clocks,
                      int theta = 1, ClockIds resets = {}) {
    CNode node;
    node.state.locations = {location};
    node.state.values = {v};
    for (const Clock& c : clocks) {
        node.state.clockValues.push_back(c.first);
        node.state.priorities.push_back(static_cast<unsigned char>(c.second));
    }
    node.theta = theta;
    node.resets = std::move(resets);
    ClockMap map;
    const CLocation& l = space.system->processes[0].locations[location - 1];
    for (size_t i = 0; i < l.activeClocks.size(); ++i) map[l.activeClocks[i]] = static_cast<int>(i);
    space.clockMaps[space.GetHashIndex(node.state)] = map;
    space.passed.push_back(node);
    return space.passed.size() - 1;
}

// Atoms of properties (relation codes: 1 ==, 2 <, 3 <=, 4 >, 5 >=, 6 !=).
inline CAtomProperty Compare(int id, int rel, int num, int vars = 1) {
    CAtomProperty a;
    a.Typ = id > vars ? 2 : 1;
    a.Var = id;
    a.Rel = rel;
    a.Num = num;
    return a;
}

inline CAtomProperty At(int process, int location, bool negated = false) {
    CAtomProperty a;
    a.Typ = 3;
    a.Prs = process;
    a.Loc = location;
    a.Not = negated ? 1 : 0;
    return a;
}

// A property of type t with one term holding atoms (no atoms: true in every state).
inline CProperty Property(int type, std::initializer_list<CAtomProperty> atoms) {
    CAtomConjunction term;
    term.atoms = atoms;
    CProperty p;
    p.PropType = type;
    p.terms = {term};
    return p;
}

}  // namespace tempa::test
