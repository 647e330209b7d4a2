#pragma once
// CStateSpace: the state-space generator. Bound to a loaded model, it builds the initial
// node, explores the state space breadth-first, merges nodes on their delay lines and
// keeps the result for property checking and the result files. Its operations live in
// several sources by concern: StateSpace.cpp (lifecycle), Generation.cpp, Timing.cpp,
// Lists.cpp, Successors.cpp, ClockMaps.cpp.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/ListOutcome.h"
#include "engine/MaskMap.h"
#include "engine/Node.h"
#include "engine/NodeQueue.h"
#include "engine/NodeStore.h"
#include "engine/RepeatDetector.h"
#include "engine/SpaceCounters.h"
#include "engine/WalkIndex.h"
#include "model/State.h"
#include "model/System.h"

namespace tempa {

// Location-vector index -> (reset mask -> node numbers in insertion order).
using MaskMap = CMaskMap;
using PassedIndex = std::map<int64_t, MaskMap>;

// What a progress callback is told during a generation.
struct SGenerationProgress {
    int stored = 0;          // nodes in passed
    int waiting = 0;         // nodes in waiting
    uint32_t elapsedMs = 0;  // since Generate started
};

// The delay state a successor at the earliest delay was built from (NextByDelay with the
// ceiling by low steps of period p, over its clock map clocks). Given to the theta
// computations so that they measure the reference clock from the value the delay gives
// it before the ceiling, as the successor at the latest delay is built.
struct SThetaSource {
    const CState& delayState;
    int low;
    int period;
    const ClockMap& clocks;
};

class CStateSpace {
  public:
    // Empty containers, system null, GenTime and every counter and timer (its own and
    // the process-wide ones) 0.
    CStateSpace();
    // Empties everything first.
    ~CStateSpace();
    CStateSpace(const CStateSpace&) = delete;
    CStateSpace& operator=(const CStateSpace&) = delete;

    // ---- Lifecycle and generation (StateSpace.cpp, Generation.cpp) ----
    // 1 for a null pointer (nothing changes); else binds the model and returns 0.
    int SetSystem(CSystem* model);
    // Generates the whole state space. 1 success, 0 failure after a message box (also for
    // an invalid model, more than 64 clocks, more than 2^62 location vectors). A stopped
    // generation (node limit, progress callback) shows
    // "Generation stopped after %d nodes; the verdicts cover only these nodes.", keeps
    // what it found, leaves GenTime and returns 0. A generation that provably repeats
    // itself forever (CRepeatDetector) shows "Note: generation repeats itself after %d
    // nodes and ends there; the nodes found are all it would find.", empties waiting, sets
    // GenTime and returns 1: the nodes found are all it would ever find.
    int Generate();
    // Milliseconds the last Generate took, however it ended (GenTime is set only by one
    // that ran to its end); neither counts the time a message box waited for the user.
    int RunTime() const { return m_runTime; }
    // Empties passed, passedIndex and clockMaps; clears work. Always 1.
    int ClearSpace();
    // Fills node as node 0 and enters its index and clock map. 1 success, 0 failure.
    int InitState(CNode& node);
    // Builds the initial state and its clock map. 1 success, 0 failure.
    int BuildInitialState(CState& state, ClockMap& clocks);
    // Appends the delay states of node to delayStates. n3_ExpandW_Node, t3_ExpandW_Node.
    // A long delay line reports progress as the generation loop does; when the callback
    // asks to stop, the expansion ends early and the generation stops after it.
    void ExpandW_Node(const CNode& node, int p, const ClockMap& clocks);
    // Hands the jump successors of states to AddNodeW_P_List and empties delayStates.
    void GetNewW_P_List(std::vector<CState>& states, int p, const ClockMap& clocks);
    void GetNewW_P_List_Jump(const std::vector<CState>& states, int proc, const CJump& J, int p,
                             const ClockMap& clocks);
    void GetNewW_P_List_Syn(const std::vector<CState>& states, int proc1, const CJump& jump1,
                            int proc2, const CJump& jump2, int p, const ClockMap& clocks);
    void GetNewW_P_List_Brd(const std::vector<CState>& states, int proc, const CJump& sender, int p,
                            const ClockMap& clocks);

    // Generation bounds. 0 means no limit.
    void SetNodeLimit(int maxNodes) { m_nodeLimit = maxNodes; }
    // Called at most about every 100 ms during a generation; returning false stops it.
    void SetProgressCallback(std::function<bool(const SGenerationProgress&)> callback) {
        m_progress = std::move(callback);
    }
    // True when the last Generate was stopped by the node limit or the callback.
    bool WasStopped() const { return m_stopped; }
    // Ends a generation that provably repeats itself forever (on by default; off only
    // for tests that show what the loop does without it).
    void SetRepeatDetection(bool on) { m_repeatDetection = on; }
    // What the detector saw in the last generation (for tests).
    const CRepeatDetector& Repeats() const { return m_repeat; }
    // Lets AddNodeW_P_List skip, during Generate, the stored nodes that cannot be related
    // to a new node (counting them as a walk entry by entry does); on by default, off
    // only to compare with the plain walk.
    void SetWalkIndex(bool on) { m_walkIndex = on; }

    // ---- Waiting and passed lists (Lists.cpp) ----
    // Stores node as new, drops it as covered, or merges it into a stored node on its
    // delay line; returns the outcome code (engine/ListOutcome.h: kStoredNewHash,
    // kStoredNewMask, kStoredUnrelated, kIncluded or ReAddNodeW_P_List's).
    int AddNodeW_P_List(CNode& node, CNodeQueue& waitingList, NodeStore& passedList);
    // Offset of a against b, or -10000 when they are not on one delay line.
    int GetInclusionOffset(const CNode& a, const CNode& b, int p, int& merge, int& included,
                           const ClockMap& clocks);
    // Offset of a against b without any test.
    int GetInclusionOffset_2(const CNode& a, const CNode& b, int p, const ClockMap& clocks);
    // Merges a into the delay line starting at node j; returns the outcome code
    // (engine/ListOutcome.h).
    int ReAddNodeW_P_List(int start, int j, CNode& a, int d, int p, const ClockMap& clocks,
                          uint64_t mask, MaskMap& M, CNodeQueue& waitingList,
                          NodeStore& passedList);

    // ---- Jump successors (Successors.cpp) ----
    int NextStateByJump(const CState& src, CState& dst, const CJump& jump, int proc, int period,
                        const ClockMap& clocks);
    int NextStateByJump_Syn(const CState& src, CState& dst, const CJump& jump1, int proc1,
                            const CJump& jump2, int proc2, int period, const ClockMap& clocks);
    int NextStateByJump_Brd(const CState& src, CState& dst, const CJump& sender, int proc,
                            int period, const ClockMap& clocks);
    int AddSuccessor(const CState& state, int theta, const CJump& jump);
    int AddSuccessor_Syn(const CState& state, int theta, const CJump& jump1, const CJump& jump2);
    int AddSuccessor_Brd(const CState& state, int theta, const CJump& sender);

    // ---- Timing computations (Timing.cpp) ----
    int GetLowLength(const CState& state, const CJump& jump, int proc, int period,
                     const ClockMap& clocks);
    int GetLowLength_Syn(const CState& state, const CJump& jump1, int proc1, const CJump& jump2,
                         int proc2, int period, const ClockMap& clocks);
    int GetLowLength_Brd(const CState& state, const CJump& sender, int proc, int period,
                         const ClockMap& clocks);
    int GetMaxLengthConstraint_L(const CState& state, const CJump& jump, int proc, int period,
                                 const ClockMap& clocks);
    int GetDelayLength(const CState& state, int period, const ClockMap& clocks);
    int GetMaxLengthInLoc(const CState& state, const CLocation& location, int period,
                          const ClockMap& clocks);
    int GetMaxLength(const CState& state, const CJump& jump, int proc, int period,
                     const ClockMap& clocks);
    int GetMaxLength_Syn(const CState& state, const CJump& jump1, int proc1, const CJump& jump2,
                         int proc2, int period, const ClockMap& clocks);
    int GetMaxLength_Brd(const CState& state, const CJump& sender, int proc, int period,
                         const ClockMap& clocks);
    // Theta of a successor node: first at the earliest delay, last at the latest (maxLen,
    // -1 none). Returns 1, -1 (unbounded), -2 (no clock map or slot, after a box) or the
    // held-clock delay steps from first to last plus 1, measured on the reference clock.
    // With source, a reference clock that none of the jumps resets and that the earliest
    // delay takes above its Max is measured from that unheld value instead of first's
    // (capped) one. Counts n9_GetTheta and one outcome counter, times t9_GetTheta.
    int GetTheta(const CState& first, const CState& last, int maxLen, const CJump& jump, int proc,
                 const SThetaSource* source = nullptr);
    int GetTheta_Syn(const CState& first, const CState& last, int maxLen, const CJump& jump1,
                     int proc1, const CJump& jump2, int proc2,
                     const SThetaSource* source = nullptr);
    int GetTheta_Brd(const CState& first, const CState& last, int maxLen, const CJump& sender,
                     int proc, const SThetaSource* source = nullptr);

    // ---- Location-vector index, clock maps, reset masks (ClockMaps.cpp) ----
    // Location-vector index (64-bit). n20_GetHashIndex, t20_GetHashIndex.
    int64_t GetHashIndex(const CState& state);
    int GetNewClockMap(CState& nw, const CState& src, ClockMap& newMap, const ClockMap& srcMap,
                       int proc, int from, int to, int period);
    int GetNewClockMap_Syn(CState& nw, const CState& src, ClockMap& newMap, const ClockMap& srcMap,
                           int proc1, int from1, int to1, int proc2, int from2, int to2,
                           int period);
    int GetNewClockMap_Brd(CState& nw, const CState& src, ClockMap& newMap, const ClockMap& srcMap,
                           int period);
    int GetNewClockValue(CState& nw, const CState& src, const ClockMap& map, const ClockMap& srcMap,
                         int proc, int from, int to, int period);
    int GetNewClockValue_Syn(CState& nw, const CState& src, const ClockMap& map,
                             const ClockMap& srcMap, int proc1, int from1, int to1, int proc2,
                             int from2, int to2, int period);
    int GetNewClockValue_Brd(CState& nw, const CState& src, const ClockMap& map,
                             const ClockMap& srcMap, int period);
    // Sum of 1 << (c - VarNumber - 1) over the node's resets (64-bit; a negative exponent
    // adds 0).
    uint64_t GetResetMask(const CNode& node) const;
    // The entry of clockMaps for location-vector index h, or nullptr. Inside Generate,
    // where clockMaps only grows, the last entry found is remembered (successors of one
    // jump share their location vector).
    ClockMap* FindClockMap(int64_t h);

    // Counter access for tests and writers.
    int32_t Counter(sc::Id id) const { return static_cast<int32_t>(counters[id]); }

    // ---- Data (read by property checking and the result writers) ----
    CSystem* system = nullptr;
    std::vector<int> verdicts;
    PassedIndex passedIndex;
    std::map<int64_t, ClockMap> clockMaps;
    NodeStore passed;
    CNodeQueue waiting;
    std::vector<CState> delayStates;
    CState work;
    int GenTime = 0;
    std::array<uint32_t, sc::kCount> counters{};

  private:
    int m_runTime = 0;  // RunTime
    // Recomputes the location-vector weights W(i) for the bound model.
    void ComputeWeights();
    // Calls the progress callback when the last call is at least the report interval
    // ago; true when the callback asks to stop.
    bool ProgressSaysStop();

    std::vector<int64_t> m_weights;  // W(i) of GetHashIndex
    bool m_weightsOverflow = false;  // product of location counts beyond 2^62
    int m_nodeLimit = 0;
    std::function<bool(const SGenerationProgress&)> m_progress;
    bool m_stopped = false;
    bool m_expandStopped = false;  // the callback stopped a delay line in ExpandW_Node
    uint32_t m_genStart = 0;
    uint32_t m_lastReport = 0;
    bool m_repeatDetection = true;
    CRepeatDetector m_repeat;
    bool m_walkIndex = true;
    CWalkIndex m_walk;  // active only inside Generate
    // Decoded copies of stored nodes: the candidate AddNodeW_P_List visits (its number in
    // m_candidateNo, -1 none) and the node of the delay line ReAddNodeW_P_List is at.
    CNode m_candidate{kNoCount};
    int m_candidateNo = -1;
    // The clock arrays of a candidate for the walk index's relation test, which reads no
    // other field; the others stay empty.
    CNode m_candidateClocks{kNoCount};
    CNode m_lineNode{kNoCount};
    // FindClockMap's last entry; used only while m_clockMemo (inside Generate).
    bool m_clockMemo = false;
    int64_t m_lastClockIndex = 0;
    ClockMap* m_lastClockMap = nullptr;
};

}  // namespace tempa
