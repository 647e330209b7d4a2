#pragma once
// The zone-graph search: a waiting list and a passed list with subsumption. Stored
// symbolic states are grouped by discrete part in a hash table; each group keeps the ids
// of its live states, whose zones lie in one flat array (16-bit entries while every
// bound fits, 32-bit after). A new state covered by a live one of its group is dropped;
// live ones the new one covers are retired (kept for the parent links of traces). Without
// diagonal constraints zones are extrapolated by Extra+LU and compared by aLU
// subsumption; with diagonals every zone is split on the diagonal constraints, each part
// extrapolated by the maximal constants and put back on its side of every diagonal, and
// compared by inclusion. Properties are decided on every successor before extrapolation;
// the search ends as soon as every property is decided.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zones/ZoneModel.h"
#include "zones/ZoneSemantics.h"
#include "zones/ZoneStore.h"

namespace tempa::zones {

enum class ESearchEnd {
    Complete,       // the whole zone graph was explored
    AllDecided,     // every property was decided before
    StoppedStates,  // the state limit was reached
    StoppedMemory,  // the memory limit was reached
    StoppedTime,    // the time limit was reached
    Cancelled,      // the progress callback asked to stop
    Failed,         // a step could not be computed (Error())
};

struct SSearchOptions {
    bool depthFirst = false;
    uint64_t maxStates = 0;       // 0: none
    uint64_t maxMemoryBytes = 0;  // 0: none
    double maxSeconds = 0;        // 0: none
    std::function<bool(uint64_t stored, uint64_t waiting)> progress;
};

struct SSearchStatistics {
    uint64_t visited = 0;
    uint64_t stored = 0;
    uint64_t covered = 0;
    uint64_t retired = 0;
    uint64_t maxWaiting = 0;
    double timeMs = 0;
    uint64_t peakMemoryBytes = 0;
};

// What the search found for one property: hit (E<> true, A[] false) with the state the
// hit was found from (kNoState: the initial state itself) and the transition taken.
struct SPropertyHit {
    bool hit = false;
    uint32_t from = 0;
    int transition = -1;
};

class CZoneGraph {
  public:
    static constexpr uint32_t kNoState = UINT32_MAX;

    // model must outlive the graph.
    explicit CZoneGraph(const CZoneModel& model);
    ~CZoneGraph();
    CZoneGraph(const CZoneGraph&) = delete;
    CZoneGraph& operator=(const CZoneGraph&) = delete;

    // Searches from the initial state until every property is hit or the graph is
    // explored (or a limit stops it). Clears what an earlier run stored.
    ESearchEnd Run(const SSearchOptions& options);

    const SSearchStatistics& Statistics() const { return m_stats; }
    const std::vector<SPropertyHit>& Hits() const { return m_hits; }
    const std::string& Error() const { return m_semantics.Error(); }

    // Every state ever stored, retired ones included (ids 0 .. StateCount - 1).
    uint32_t StateCount() const;
    bool IsRetired(uint32_t id) const;
    // Discrete part (DiscreteSize entries) of a state, and the zone (Dim^2) of a live one
    // (a retired state has given its zone up).
    const int32_t* Discrete(uint32_t id) const;
    void LoadZone(uint32_t id, Bound* out) const;
    // The transitions from the initial state to state id (through its parents), in order.
    std::vector<int> PathTo(uint32_t id) const;

  private:
    struct SImpl;
    const CZoneModel& m_model;
    CZoneSemantics m_semantics;
    SSearchStatistics m_stats;
    std::vector<SPropertyHit> m_hits;
    std::unique_ptr<SImpl> m_impl;
};

}  // namespace tempa::zones
