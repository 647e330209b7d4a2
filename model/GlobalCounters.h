#pragma once
// The process-wide profiling counters and timers: those of CState, CNode, CAssign and
// CConjunction, which have no access to a CStateSpace. Signed 32-bit values held as
// unsigned so that bumping wraps instead of overflowing; zeroed only by the CStateSpace
// constructor (through ResetGlobalCounters).
//
// Each list below names its entries once, in the order the file writes them, as
// X(A, name, width): the enum gc::Id is made from the lists, and so is the statistics
// table of the state-space file (engine/CounterTable.cpp), whose key for an entry is its
// name padded with '-' to width characters. A is passed through to X unchanged.

#include <cstdint>

namespace tempa {

// Counters of section "CState".
#define TEMPA_STATE_COUNTERS(X, A) \
    X(A, ns0_State, 19)            \
    X(A, ns1_NByDelay, 19)         \
    X(A, ns2_NByDelay_AA, 19)      \
    X(A, ns3_GetPeriod, 19)        \
    X(A, ns4_NormPrior, 19)        \
    X(A, ns5_GetDelayLen_AA, 19)   \
    X(A, ns6_IsSameClock, 19)

// Timers of section "CSTTime".
#define TEMPA_STATE_TIMERS(X, A) \
    X(A, ts1_NextByDelay, 24)    \
    X(A, ts2_NextByDelay_AA, 24) \
    X(A, ts3_GetPeriod, 24)      \
    X(A, ts4_NormPrior, 24)      \
    X(A, ts5_GetDelayLen_AA, 24) \
    X(A, ts6_IsSameClock, 24)

// Counters of section "COther".
#define TEMPA_OTHER_COUNTERS(X, A) \
    X(A, nd0_Node, 19)             \
    X(A, na0_Assign, 19)           \
    X(A, na1_Apply, 19)            \
    X(A, nc0_Conjun, 19)           \
    X(A, nc1_IsSatisfy, 19)

// Timers of section "OTHTime".
#define TEMPA_OTHER_TIMERS(X, A) \
    X(A, td0_Node, 18)           \
    X(A, ta1_Apply, 18)          \
    X(A, tc1_IsSatisfy, 18)

namespace gc {
#define TEMPA_COUNTER_ENUM(a, name, width) name,
enum Id : int {
    TEMPA_STATE_COUNTERS(TEMPA_COUNTER_ENUM, ) TEMPA_STATE_TIMERS(TEMPA_COUNTER_ENUM, )
        TEMPA_OTHER_COUNTERS(TEMPA_COUNTER_ENUM, ) TEMPA_OTHER_TIMERS(TEMPA_COUNTER_ENUM, ) kCount
};
#undef TEMPA_COUNTER_ENUM
}  // namespace gc

extern uint32_t g_counters[gc::kCount];

inline void Bump(gc::Id id) {
    ++g_counters[id];
}
inline uint32_t& Timer(gc::Id id) {
    return g_counters[id];
}
inline int32_t CounterValue(gc::Id id) {
    return static_cast<int32_t>(g_counters[id]);
}
void ResetGlobalCounters();

}  // namespace tempa
