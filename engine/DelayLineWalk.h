#pragma once
// CDelayLineWalk: the walk AddNodeW_P_List makes over the stored nodes of one bucket (one
// location vector, one reset mask), newest first, looking for the first one related to
// the new node. An implementation hands out the nodes the walk must visit, each with the
// nodes it passed over before it, by class, so that the counters come out as those of a
// walk that visits every entry.

#include <cstddef>
#include <cstdint>

namespace tempa {

class CDelayLineWalk {
  public:
    // The nodes passed over before a candidate, none of them related to the new node, by
    // the test that rules them out in a walk entry by entry.
    struct SPassed {
        size_t otherValues = 0;  // their values differ from the new node's
        size_t otherPeriod = 0;  // same values, another period
        size_t unrelated = 0;    // same values and period; GetInclusionOffset relates none
        size_t behind = 0;       // of the unrelated, those with an offset below 0 (only
                                 // counted when the new node has reset clocks)
        bool operator==(const SPassed&) const = default;
    };
    virtual ~CDelayLineWalk() = default;
    // The next node to visit (newest first), -1 when the walk is over; passed gets the
    // nodes passed over since the node returned last (those after the last candidate
    // when -1 is returned).
    virtual int32_t Next(SPassed& passed) = 0;
};

}  // namespace tempa
