#pragma once
// CIndexedWalk: the walk over a bucket planned by CWalkIndex: it hands out only the
// nodes the index relates to the new node (Related) and counts the ones between them by
// class from the index's stored positions and offset cells.

#include <functional>

#include "engine/DelayLineWalk.h"
#include "engine/Node.h"
#include "engine/NodeStore.h"
#include "engine/WalkIndex.h"

namespace tempa {

class CIndexedWalk : public CDelayLineWalk {
  public:
    // The plan CWalkIndex::Plan fills for the next walk.
    CWalkIndex::SPlan& Plan() { return m_plan; }
    // Starts the walk of the planned bucket for node a, whose nodes live in store; index,
    // store and a must stay unchanged until it ends.
    CIndexedWalk& Begin(CWalkIndex& index, const CNodeStore& store, const CNode& a);
    // Candidates newest first: with clocks every node Related to a, without clocks the
    // newest node of equal values. passed counts the nodes between them.
    int32_t Next(SPassed& passed) override;

    // Debug builds ask it about every candidate Related rules out: whether
    // GetInclusionOffset relates the walk's node to it (it must not). May be empty.
    std::function<bool(const CNode& a, int32_t b)> relates;

  private:
    // Counts the nodes newer than candidate c (all that are left for c = -1) into passed;
    // the lists then stand at c.
    void SkipTo(int32_t c, SPassed& passed);

    CWalkIndex::SPlan m_plan;
    CWalkIndex* m_index = nullptr;
    const CNodeStore* m_store = nullptr;
    const CNode* m_node = nullptr;
    bool m_done = false;
    // The entries of the three lists below these positions are still to come.
    size_t m_inBucket = 0;
    size_t m_inValues = 0;
    size_t m_inPeriod = 0;
    // A candidate's clock arrays for the relation test, which reads no other field.
    CNode m_clocks{kNoCount};
};

}  // namespace tempa
