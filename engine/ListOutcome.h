#pragma once
// The outcome codes that CStateSpace::AddNodeW_P_List and ReAddNodeW_P_List return: what
// became of a new node a. The statistics counters are named after them
// (n2b_ReAddNodeW_P_List<code>, with "_" for a minus sign). In the merge rows b is the
// stored node of a's delay line that a is compared with, d the offset of a against b,
// and a range of -1 is unbounded.

namespace tempa::outcome {

enum : int {
    // AddNodeW_P_List
    kStoredNewHash = 10,    // stored: no stored node has its hash
    kStoredNewMask = 13,    // stored: no stored node of the hash has its reset mask
    kStoredUnrelated = 11,  // stored: no stored node of the bucket is on its delay line
    kIncluded = 100,        // dropped: a stored node covers it
    // ReAddNodeW_P_List
    kLineLeft = 0,                     // the line led outside the passed list
    kNoResets = 102,                   // a resets no clock: b takes a's clocks, a queued
    kUnboundedCovered = -20,           // b and a unbounded, a starts within b: dropped
    kUnboundedEarlier = -21,           // b and a unbounded, a starts earlier: b takes over
    kBoundedInUnboundedCovered = -30,  // b unbounded, a bounded and within b: dropped
    kBoundedInUnboundedEarlier = -31,  // b unbounded, a reaches b: b takes a's start
    kUnboundedLineEnds = -32,          // b unbounded, a before it, the line ends: stored
    kCovered = 20,                     // a within b's range: dropped
    kExtends = 21,                     // a starts in b's range, ends after: b extended
    kAfterLineEnds = 22,               // a after b's range, the line ends: stored
    kEarlier = 31,                     // a starts before b, ends in it: b takes a's start
    kLineEnds = 32,                    // a before b, the line ends: stored
    kSpans = 33,                       // a starts before b and ends after it
};

}  // namespace tempa::outcome
