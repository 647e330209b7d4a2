#pragma once
// The zone-graph search on several threads. Every symbolic state is owned by one thread,
// chosen by the hash of its discrete part (locations and integer values), so all the
// states that could cover each other meet in one owner's passed list and every
// subsumption test stays local. Each thread expands the states of its own waiting list,
// keeps the successors it owns and hands the others to their owners in batches (one
// lock per batch, none per successor). Breadth-first, the threads expand one level at a
// time and meet at the end of each, which ends the search when no state was found for
// the next level; depth-first, a count of busy threads plus states in flight ends it
// exactly when no work is left anywhere. With one thread the search is
// CZoneGraph's, unchanged. Verdicts are those of one thread; which states are stored
// depends on the order of subsumption, so the counts may differ from run to run.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zones/ZoneGraph.h"
#include "zones/ZoneModel.h"

namespace tempa::zones {

class CParallelGraph {
  public:
    static constexpr uint32_t kNoState = CZoneGraph::kNoState;
    static constexpr int kMaxThreads = 256;

    // The cores of this machine (at least 1).
    static int DefaultThreads();

    // model must outlive the graph; threads is clamped to 1 .. kMaxThreads. One thread
    // runs CZoneGraph's search, unless shardedAlone: then the owners' search runs on one
    // owner (to measure what the sharing itself costs, and to test it).
    CParallelGraph(const CZoneModel& model, int threads, bool shardedAlone = false);
    ~CParallelGraph();
    CParallelGraph(const CParallelGraph&) = delete;
    CParallelGraph& operator=(const CParallelGraph&) = delete;

    int Threads() const { return m_threads; }

    // As CZoneGraph::Run, on Threads() threads. The limits and the progress callback are
    // looked at every few milliseconds by the calling thread (progress is called on it);
    // the state limit may be passed by what the threads store meanwhile.
    ESearchEnd Run(const SSearchOptions& options);

    // As CZoneGraph's, after Run: stored counts summed over the owners, the largest
    // waiting list sampled, peak memory the sum of the owners' at a sample.
    const SSearchStatistics& Statistics() const;
    const std::vector<SPropertyHit>& Hits() const;
    const std::string& Error() const;

    // Every state ever stored, numbered owner after owner (ids 0 .. StateCount - 1).
    uint32_t StateCount() const;
    bool IsRetired(uint32_t id) const;
    const int32_t* Discrete(uint32_t id) const;
    void LoadZone(uint32_t id, Bound* out) const;
    // The transitions from the initial state to state id, through parents of any owner.
    std::vector<int> PathTo(uint32_t id) const;

  private:
    struct SShard;
    struct SShared;

    const CZoneModel& m_model;
    int m_threads;
    std::unique_ptr<CZoneGraph> m_single;  // threads == 1
    std::vector<std::unique_ptr<SShard>> m_shards;
    std::vector<uint32_t> m_offsets;  // first global id of each owner, and the total
    SSearchStatistics m_stats;
    std::vector<SPropertyHit> m_hits;
    std::string m_error;
};

}  // namespace tempa::zones
