#pragma once
// A<> phi, E[] phi and phi --> psi on the zone graph, for formulas over locations, integer
// values and clocks. A clock atom's (clock, constant) pairs cut zones into cells (x < c,
// x == c, x > c) that decide the formulas; a monitored state lies in one cell, closed
// under the delays that stay there, and time passing into the next cell is an edge of its
// own, so that a run that passes a formula's instant (x == c) is seen to pass it.
//
// Runs: only time-divergent infinite runs count. A run that ends in a time-locked state
// (no jump and no unbounded delay) or whose delays converge (Zeno) is no run: it neither
// refutes A<> nor witnesses E[]. A state from which time can pass forever is a run
// (waiting there forever), deadlocked or not.
//
// Time divergence: the network gets one more clock z and one more process with a single
// location and a self-loop "z >= 1, z := 0" (the tick). A run is time-divergent exactly
// when ticks can be added to it infinitely often, so the search looks for a reachable
// cycle through a tick (a Büchi condition): E[] chi holds when such a cycle stays in chi;
// A<> phi is the negation of E[] not phi; phi --> psi fails when a run reaches a
// phi-state and then stays in not psi through a tick cycle (a monitor of two modes).
// Before the monitor starts the tick clock is forgotten and ticks lead nowhere; the
// monitor starts it at 0, so that its first tick too needs a time unit.
//
// Search: the nested depth-first search (a blue search, a red search from every accepting
// state after its successors are done; a red search that meets a state on the blue stack
// closes a cycle). Zones are extrapolated by Extra+ with the maximal constants (L = U = M,
// the tick clock's M is 1) and states are told apart by equality, without subsumption:
// the abstraction is finite and lies within the region closure, which is a time-abstract
// bisimulation, so every cycle of the abstract graph stands for an infinite run with the
// same jumps and no cycle is lost. A model with diagonal constraints is refused (the
// extrapolation would not be sound there, and without it the search need not end).

#include <memory>

#include "model/System.h"
#include "zones/ZoneModel.h"
#include "zones/ZoneQuery.h"

namespace tempa::zones {

class CLiveness {
  public:
    // base is copied; query is of type 4, 5 or 6.
    CLiveness(const CSystem& base, const SZoneQuery& query);
    ~CLiveness();

    // Decides the query (outcome.refusal set when it cannot: a refused model, diagonal
    // constraints, a failing step). A counterexample of A<> and -->, a witness of E[], is a
    // lasso from the initial state (STrace::loopStart), ticks left out.
    SQueryOutcome Decide(const SQueryLimits& limits, SQueryStatistics& stats);
    // For tests: decides an A<> or E[] query for the runs from every valuation of the
    // time-closed canonical zone of the base network (Dim of its zone model) with the
    // discrete part discrete (its layout), instead of from the initial state; no trace.
    SQueryOutcome DecideFrom(const int32_t* discrete, const Bound* zone, const SQueryLimits& limits,
                             SQueryStatistics& stats);

  private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};

}  // namespace tempa::zones
