#pragma once
// The counters and timers of the CStateSpace operations, members of each CStateSpace.
//
// Each list below names its entries once, in the order the file writes them, as
// X(A, name, width): the enum sc::Id is made from the lists, and so is the statistics
// table of the state-space file (engine/CounterTable.cpp), whose key for an entry is its
// name padded with '-' to width characters. A is passed through to X unchanged.

namespace tempa {

// Timers of section "CSPTime".
#define TEMPA_SPACE_TIMERS(X, A)       \
    X(A, t2_AddNodeW_P_List, 24)       \
    X(A, t2b_ReAddNodeW_P_List, 24)    \
    X(A, t3_ExpandW_Node, 24)          \
    X(A, t4_GetInclusionOffset, 24)    \
    X(A, t4b_GetInclusionOffset_2, 24) \
    X(A, t5_GetNewW_P_List, 24)        \
    X(A, t8_NextStateByJump, 24)       \
    X(A, t9_GetTheta, 24)              \
    X(A, t15_GetLowLength, 24)         \
    X(A, t16_GetMaxLength, 24)         \
    X(A, t17_GetMaxLengthCnt_L, 24)    \
    X(A, t18_GetDelayLength, 24)       \
    X(A, t20_GetHashIndex, 24)         \
    X(A, t21_GetNewClockMap, 24)       \
    X(A, t22_GetNewClockValue, 24)     \
    X(A, t23_GetMaxLengthInLoc, 24)

// Counters of section "Info".
#define TEMPA_SPACE_COUNTERS(X, A)       \
    X(A, n2_AddNodeW_P_List, 24)         \
    X(A, n2_AddNodeW_P_List13, 24)       \
    X(A, n2_AddNodeW_P_List14, 24)       \
    X(A, n2_AddNodeW_P_List15, 24)       \
    X(A, n2_AddNodeW_P_List16, 24)       \
    X(A, n2_AddNodeW_P_List17, 24)       \
    X(A, n2_AddNodeW_P_List18, 24)       \
    X(A, n2b_AddNodeW_P_List, 24)        \
    X(A, n2b_ReAddNodeW_P_List, 30)      \
    X(A, n2b_ReAddNodeW_P_List101, 30)   \
    X(A, n2b_ReAddNodeW_P_List102, 30)   \
    X(A, n2b_ReAddNodeW_P_List10, 30)    \
    X(A, n2b_ReAddNodeW_P_List11, 30)    \
    X(A, n2b_ReAddNodeW_P_List_20, 30)   \
    X(A, n2b_ReAddNodeW_P_List_21, 30)   \
    X(A, n2b_ReAddNodeW_P_List_30, 30)   \
    X(A, n2b_ReAddNodeW_P_List_31, 30)   \
    X(A, n2b_ReAddNodeW_P_List_32, 30)   \
    X(A, n2b_ReAddNodeW_P_List20, 30)    \
    X(A, n2b_ReAddNodeW_P_List21, 30)    \
    X(A, n2b_ReAddNodeW_P_List22, 30)    \
    X(A, n2b_ReAddNodeW_P_List31, 30)    \
    X(A, n2b_ReAddNodeW_P_List32, 30)    \
    X(A, n2b_ReAddNodeW_P_List33, 30)    \
    X(A, n3_ExpandW_Node, 24)            \
    X(A, n4_GetInclusionOffset, 29)      \
    X(A, n4_GetInclusionOffset2a, 29)    \
    X(A, n4_GetInclusionOffset2b, 29)    \
    X(A, n4_GetInclusionOffset2c, 29)    \
    X(A, n4_GetInclusionOffset2d, 29)    \
    X(A, n4_GetInclusionOffset3a, 29)    \
    X(A, n4_GetInclusionOffset3b, 29)    \
    X(A, n4_GetInclusionOffset3c, 29)    \
    X(A, n4_GetInclusionOffset3d, 29)    \
    X(A, n4b_GetInclusionOffset_2, 29)   \
    X(A, n4b_GetInclusionOffset_2aa, 29) \
    X(A, n5_GetNewW_P_List, 24)          \
    X(A, n5_GetNewW_P_List22, 24)        \
    X(A, n5_GetNewW_P_List22aa, 24)      \
    X(A, n5_GetNewW_P_List22bb, 24)      \
    X(A, n5_GetNewW_P_List33, 24)        \
    X(A, n5_GetNewW_P_List44, 24)        \
    X(A, n5_GetNewW_P_List44aa, 24)      \
    X(A, n5_GetNewW_P_List44bb, 24)      \
    X(A, n5_GetNewW_P_List55, 24)        \
    X(A, n5_GetNewW_P_List_err, 24)      \
    X(A, n8_NextStateByJump, 24)         \
    X(A, n9_GetTheta, 24)                \
    X(A, n9_GetTheta11, 24)              \
    X(A, n9_GetTheta22a, 24)             \
    X(A, n9_GetTheta22b, 24)             \
    X(A, n9_GetTheta33a, 24)             \
    X(A, n9_GetTheta33b, 24)             \
    X(A, n9_GetTheta44, 24)              \
    X(A, n15_GetLowLength, 24)           \
    X(A, n16_GetMaxLength, 24)           \
    X(A, n17_GetMaxLengthCons_L, 24)     \
    X(A, n18_GetDelayLength, 24)         \
    X(A, n20_GetHashIndex, 24)           \
    X(A, n21_GetNewClockMap, 24)         \
    X(A, n22_GetNewClockValue, 24)       \
    X(A, n23_GetMaxLengthInLoc, 24)

namespace sc {
#define TEMPA_COUNTER_ENUM(a, name, width) name,
enum Id : int {
    TEMPA_SPACE_TIMERS(TEMPA_COUNTER_ENUM, ) TEMPA_SPACE_COUNTERS(TEMPA_COUNTER_ENUM, ) kCount
};
#undef TEMPA_COUNTER_ENUM
}  // namespace sc

}  // namespace tempa
