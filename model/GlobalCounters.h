#pragma once
// The process-wide profiling counters and timers: those of CState, CNode, CAssign and
// CConjunction, which have no access to a CStateSpace. Signed 32-bit values held as
// unsigned so that bumping wraps instead of overflowing; zeroed only by the CStateSpace
// constructor (through ResetGlobalCounters).

#include <cstdint>

namespace tempa {

namespace gc {
enum Id : int {
    // "CState" counters
    ns0_State,
    ns1_NByDelay,
    ns2_NByDelay_AA,
    ns3_GetPeriod,
    ns4_NormPrior,
    ns5_GetDelayLen_AA,
    ns6_IsSameClock,
    // "CSTTime" timers
    ts1_NextByDelay,
    ts2_NextByDelay_AA,
    ts3_GetPeriod,
    ts4_NormPrior,
    ts5_GetDelayLen_AA,
    ts6_IsSameClock,
    // "COther" counters
    nd0_Node,
    na0_Assign,
    na1_Apply,
    nc0_Conjun,
    nc1_IsSatisfy,
    // "OTHTime" timers
    td0_Node,
    ta1_Apply,
    tc1_IsSatisfy,
    kCount
};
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
