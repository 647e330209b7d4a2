#include "engine/IndexedWalk.h"

#include <algorithm>
#include <cassert>

namespace tempa {

CIndexedWalk& CIndexedWalk::Begin(CWalkIndex& index, const CNodeStore& store, const CNode& a) {
    m_index = &index;
    m_store = &store;
    m_node = &a;
    m_done = false;
    m_inBucket = m_plan.bucket->size();
    m_inValues = m_plan.sameValues ? m_plan.sameValues->size() : 0;
    m_inPeriod = m_plan.samePeriod ? m_plan.samePeriod->size() : 0;
    return *this;
}

int32_t CIndexedWalk::Next(SPassed& passed) {
    passed = {};
    if (m_done) return -1;
    if (m_node->state.clockValues.empty()) {
        // The newest node of equal values includes it; every newer one has other values.
        m_done = true;
        if (!m_plan.sameValues || m_plan.sameValues->empty()) {
            passed.otherValues = m_inBucket;
            return -1;
        }
        const int32_t newest = m_plan.sameValues->back();
        passed.otherValues = m_inBucket - 1 - m_index->BucketPosition(newest);
        return newest;
    }
    for (int32_t c = m_index->NextCandidate(m_plan); c >= 0; c = m_index->NextCandidate(m_plan)) {
        // A candidate that proves unrelated is counted with the nodes passed over. The
        // test reads the candidate's clock arrays only: a decode of the whole node is
        // left to the few candidates it relates.
        m_store->GetClocks(static_cast<size_t>(c), m_clocks.state);
        if (!m_index->Related(m_plan, *m_node, m_clocks)) {
            assert(!relates || !relates(*m_node, c));
            continue;
        }
        SkipTo(c, passed);
        return c;
    }
    m_done = true;
    SkipTo(-1, passed);
    return -1;
}

void CIndexedWalk::SkipTo(int32_t c, SPassed& passed) {
    const bool at = c >= 0;
    const std::vector<int32_t>* period = m_plan.samePeriod;
    const size_t bucketAt = at ? m_index->BucketPosition(c) : 0;
    const size_t valuesAt = at ? m_index->ValuesPosition(c) : 0;
    const size_t periodAt =
        at ? static_cast<size_t>(
                 std::lower_bound(period->begin(), period->begin() + m_inPeriod, c) -
                 period->begin())
           : 0;
    const size_t skipBucket = m_inBucket - bucketAt - (at ? 1 : 0);
    const size_t same = m_inValues - valuesAt - (at ? 1 : 0);
    const size_t sp = m_inPeriod - periodAt - (at ? 1 : 0);
    const size_t periodFrom = periodAt + (at ? 1 : 0);
    const size_t periodTo = m_inPeriod;
    m_inBucket = bucketAt;
    m_inValues = valuesAt;
    m_inPeriod = periodAt;
    passed.otherValues = skipBucket - same;
    passed.otherPeriod = same - sp;
    passed.unrelated = sp;
    // Without reset clocks only nodes behind it lie between candidates (2a); the newest
    // node it does not lie behind is a candidate itself.
    if (sp > 0 && !m_node->resets.empty())
        passed.behind = m_index->CountNegative(m_plan, periodFrom, periodTo);
}

}  // namespace tempa
