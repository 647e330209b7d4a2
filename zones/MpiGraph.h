#pragma once
// The zone-graph search over the ranks of an MPI job (one process per rank, on one
// machine or many). Rank 0 reads the model, drives the search and writes every result;
// the other ranks serve it (Serve) until it releases them.
//
// Work and memory: every symbolic state is owned by one rank, chosen by the hash of its
// discrete part (CZoneStore::HashKey), so all the states that could cover each other meet
// in one rank's passed list and every subsumption test stays local. A rank expands the
// states of its own waiting list, stores the successors it owns and packs the others
// (discrete part, unextrapolated zone, parent rank and id, transition) into one outbox
// per owner, sent as one non-blocking message when full or when the rank runs dry.
//
// Termination: Safra's token ring. Each rank counts state messages sent minus received
// and turns black on receiving one; a rank passes the token (the sum of the counters so
// far, black if any rank it passed was) to the next rank only while it has no work and no
// unsent states; rank 0 ends the search when the token comes back white with a sum of
// zero and rank 0 itself stayed white and idle, and starts a new round otherwise.
//
// Decisions and limits: a rank that hits a property tells rank 0, which records the first
// hit, tells every rank that the property is decided and ends the search once all are.
// Rank 0 watches the time limit, the state limit (over the stored counts the ranks report
// every few milliseconds and whenever one stored a 1/(2K) share of the limit, so it may be
// passed by what they store meanwhile) and calls the progress callback; each rank keeps its own
// memory within the memory limit (a limit per rank: each is its own process) and asks rank 0 to
// stop when it would not. The end goes to every rank; then every message sent is received (the
// ranks exchange how many each sent to each) before the statistics are summed on rank 0.
//
// Traces: a stored state keeps its parent's rank and local id; rank 0 walks the links,
// asking the rank that holds a state for its run of parents on that rank.
//
// Without MPI in the build Available() is false, Start fails and the graph's search fails.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zones/Dbm.h"
#include "zones/ZoneGraph.h"
#include "zones/ZoneModel.h"

namespace tempa::zones {

class CMpiGraph {
  public:
    static constexpr uint32_t kNoState = CZoneGraph::kNoState;
    // A parent's rank is kept in 16 bits.
    static constexpr int kMaxRanks = 65535;

    // Whether this build has MPI.
    static bool Available();
    // Starts MPI for the whole process (every rank calls it, before anything else talks
    // to the other ranks); false when it cannot be started or the job has more than
    // kMaxRanks ranks. Reads and may change argc and argv as MPI_Init does.
    static bool Start(int& argc, char**& argv);
    // Whether Start succeeded and Finish has not run yet.
    static bool Started();
    // This process's rank and the job's ranks (0 and 1 before Start).
    static int Rank();
    static int Ranks();
    // On the ranks other than 0: builds each model rank 0 sends, takes part in each search
    // and answers rank 0's questions until released; shows no box and prints nothing. Then
    // finishes MPI. Returns the process's exit status (0).
    static int Serve();
    // On rank 0: releases the serving ranks, then finishes MPI. Harmless when not started.
    static void Finish();

    // On rank 0, after Start: model is the zone model of the compiled model file whose
    // text is modelText; sends the text to every other rank, which builds the same model.
    // model must outlive the graph.
    CMpiGraph(const CZoneModel& model, const std::string& modelText);
    ~CMpiGraph();
    CMpiGraph(const CMpiGraph&) = delete;
    CMpiGraph& operator=(const CMpiGraph&) = delete;

    // One search thread per rank.
    int Threads() const { return 1; }

    // As CZoneGraph::Run, over every rank; the limits as above. Clears what an earlier
    // run stored.
    ESearchEnd Run(const SSearchOptions& options);

    // After Run: counts summed over the ranks, the largest waiting list of one rank, peak
    // memory the sum of the ranks' peaks.
    const SSearchStatistics& Statistics() const { return m_stats; }
    const std::vector<SPropertyHit>& Hits() const { return m_hits; }
    const std::string& Error() const { return m_error; }
    // Bytes of the state messages the ranks sent each other in the last run.
    uint64_t SentBytes() const { return m_sentBytes; }

    // Every state ever stored, numbered rank after rank (ids 0 .. StateCount - 1).
    uint32_t StateCount() const;
    // The transitions from the initial state to state id, through parents on any rank.
    std::vector<int> PathTo(uint32_t id) const;
    // Calls visit with the discrete part and zone of every live state, rank after rank
    // (each other rank sends its states to rank 0 in one message).
    void VisitStates(
        const std::function<void(const int32_t* discrete, const Bound* zone)>& visit) const;

    struct SPart;  // one rank's share of the search

  private:
    const CZoneModel& m_model;
    int m_ranks = 1;
    std::unique_ptr<SPart> m_part;    // rank 0's share
    std::vector<uint32_t> m_offsets;  // first global id of each rank, and the total
    SSearchStatistics m_stats;
    std::vector<SPropertyHit> m_hits;
    std::string m_error;
    uint64_t m_sentBytes = 0;
};

}  // namespace tempa::zones
