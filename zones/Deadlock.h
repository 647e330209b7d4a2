#pragma once
// Deadlocks in the zone graph, computed exactly. A valuation v of a symbolic state
// (discrete, Z), Z closed under the delays the invariants allow, is deadlocked when no
// transition is enabled at any v + d in Z. The transitions enabled at once form a zone
// per transition (guard, and the target invariants after the updates); the valuations
// that reach one by delaying are its past within Z; the deadlocked part of Z is Z minus
// the union of those pasts, a union of zones.
//
// The search for E<> / A[] queries with deadlock atoms stores states under Extra+
// extrapolation with the maximal constants (L = U = M; without diagonals) and inclusion
// subsumption: both keep which valuations are deadlocked, since the extrapolation adds
// only valuations region-equivalent to ones of the zone, and a covered state's deadlocked
// valuations are the covering state's. Every goal is decided on successors before the
// extrapolation. Models with diagonal constraints are refused by the caller (the
// extrapolation is not sound there; without it the search need not end).

#include <vector>

#include "zones/ZoneModel.h"
#include "zones/ZoneQuery.h"
#include "zones/ZoneSemantics.h"
#include "zones/ZoneUnion.h"

namespace tempa::zones {

// One term of a query: property `property` of the model (the term without its deadlock
// atom) and the deadlock atom's polarity (0 none, 1 deadlock, -1 not deadlock).
struct SDeadlockGoal {
    int query = 0;  // index into the outcomes
    int property = 0;
    int polarity = 0;
};

class CDeadlock {
  public:
    // model must outlive the object.
    explicit CDeadlock(const CZoneModel& model);

    // The valuations from which transition t (enabled by the locations) can be taken at
    // once: into out (Dim^2, canonical). False when there are none.
    bool EnabledZone(const int32_t* discrete, int t, Bound* out) const;
    // The deadlocked part of the time-closed canonical zone into out (cleared first).
    void DeadlockedPart(const int32_t* discrete, const Bound* zone, CZoneUnion& out) const;
    // The part of zone with a transition enabled now or after a delay: into out (cleared
    // first; the pieces may overlap).
    void LivePart(const int32_t* discrete, const Bound* zone, CZoneUnion& out) const;

    // Searches the zone graph until every goal's query is hit or the graph is explored.
    // hit[q] tells whether some goal of query q held somewhere; path[q] the transitions
    // to that state and goal[q] the goal. Returns false when a limit stopped it (or a
    // step failed: Error()).
    bool Search(const std::vector<SDeadlockGoal>& goals, size_t queries, const SQueryLimits& limits,
                std::vector<bool>& hit, std::vector<std::vector<int>>& path, std::vector<int>& goal,
                SQueryStatistics& stats);
    const std::string& Error() const { return m_semantics.Error(); }

    // Whether goal holds somewhere in the time-closed canonical zone: its property in the
    // deadlocked part (polarity 1), in the part with a jump still to come (-1) or anywhere
    // (0). piece, when given, receives a non-empty subzone where it holds (for a witness
    // trace, which then ends in a deadlocked valuation, or in a live one).
    bool GoalHolds(const SDeadlockGoal& goal, const int32_t* discrete, const Bound* zone,
                   Bound* piece = nullptr) const;

  private:
    const CZoneModel& m_model;
    CZoneSemantics m_semantics;
    int m_dim;
    mutable std::vector<int32_t> m_outDiscrete;
    mutable std::vector<uint8_t> m_sourceActive, m_targetActive;
    mutable std::vector<int32_t> m_setValue;
    mutable std::vector<Bound> m_scratch, m_past;
    mutable CZoneUnion m_union;
};

}  // namespace tempa::zones
