#pragma once
// The check run on the zone graph (dense time): the same document, compiled model, echo
// and check file as the delay-line run, with the zone engine's own statistics in the
// state file and one witness trace per property that has one in M + "--trace.txt".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/System.h"
#include "zones/Trace.h"

namespace tempa {

inline constexpr const char* kTraceSuffix = "--trace.txt";

struct SZoneRunOptions {
    bool depthFirst = false;      // breadth-first unless set
    uint64_t maxStates = 0;       // 0: no limit; stop once this many symbolic states are stored
    uint64_t maxMemoryBytes = 0;  // 0: no limit; stop before the search's memory exceeds it
    double maxSeconds = 0;        // 0: no limit; stop after this much search time
    // Threads of the search: 1 is the single-threaded search; more give the same verdicts,
    // with stored counts that depend on the order of subsumption (the state file says so).
    int threads = 1;
    // Search over the ranks of the MPI job (zones/MpiGraph.h) instead, on rank 0 after
    // CMpiGraph::Start, the other ranks serving; the queries are decided on rank 0 with
    // threads threads. The same verdicts; the state file says "ranks".
    bool mpi = false;
    // Called now and then during the search (at least every few hundred milliseconds of
    // work); returning false cancels the search.
    std::function<bool(uint64_t stored, uint64_t waiting)> progress;
};

struct SZoneStatistics {
    uint64_t visited = 0;     // symbolic states taken from the waiting list
    uint64_t stored = 0;      // symbolic states in the passed list at the end
    uint64_t covered = 0;     // new states dropped because a stored one covers them
    uint64_t retired = 0;     // stored states dropped because a new one covers them
    uint64_t maxWaiting = 0;  // largest waiting list
    double timeMs = 0;        // search time
    uint64_t peakMemoryBytes = 0;
    int threads = 1;         // threads that searched
    int ranks = 0;           // MPI ranks that searched (0: no MPI search)
    uint64_t sentBytes = 0;  // state messages between the ranks
};

enum class EZoneOutcome {
    Complete,       // the whole zone graph was explored
    AllDecided,     // the search ended early because every property was decided
    StoppedStates,  // maxStates reached
    StoppedMemory,  // maxMemoryBytes reached
    StoppedTime,    // maxSeconds reached
    Cancelled,      // progress returned false
    Refused,        // the model has a constraint that is not a zone constraint
};

struct SZoneVerdict {
    bool decided = false;  // false: the search stopped before it was decided
    bool holds = false;    // type 0: some reachable state satisfies it; type 1: every one does
    // A witness for every type-0 TRUE and every type-1 FALSE.
    std::optional<zones::STrace> trace;
    // -1 for a property; the query's type (2..6) for a zone query (CZoneQueryRun), whose
    // verdicts follow the properties'.
    int queryType = -1;
};

struct SZoneRunResult {
    bool modelOpened = false;
    bool modelInvalid = false;
    EZoneOutcome outcome = EZoneOutcome::Complete;
    std::string refusal;                 // the message of a refused model
    std::vector<SZoneVerdict> verdicts;  // one per property read, in model order
    SZoneStatistics stats;
    std::vector<std::string> filesWritten;
};

// Decides every property of system on the zone graph: writes nothing and shows no box.
// For the cross-check and for tests.
SZoneRunResult DecideOnZoneGraph(const CSystem& system, const SZoneRunOptions& options);
// The same over the ranks of the MPI job (options.mpi): system is read from the compiled
// model file text modelText, which the other ranks read too.
SZoneRunResult DecideOnMpiRanks(const CSystem& system, const std::string& modelText,
                                const SZoneRunOptions& options);

class CZoneCheckRun {
  public:
    CZoneCheckRun();
    ~CZoneCheckRun();

    // The full run on the compiled model M of documentPath: reads it as the delay-line run
    // does ("Cannot open the compiled model file <M>." when it cannot be read), writes the
    // echo M + "--out.txt", stops for an invalid or refused model (the refusal shown in
    // one box), searches, asks "Do you want to output the whole state space？" (Yes: every
    // stored symbolic state after the statistics), writes M + "--state.txt", shows one
    // verdict box per property ("OK,Property No.%d-TRUE" / "-FALSE"), writes
    // M + "--check.txt" in the delay-line run's format and M + "--trace.txt". Keeps the
    // zone graph for RunCheckProperties.
    SZoneRunResult RunCheck(const std::string& documentPath, const SZoneRunOptions& options);
    // Reads model and properties again and decides them over the kept zone graph (going
    // on with the search where it had ended early), with boxes, check and trace file.
    SZoneRunResult RunCheckProperties(const std::string& documentPath,
                                      const SZoneRunOptions& options);
    bool HasGraph() const;

  private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
};

}  // namespace tempa
