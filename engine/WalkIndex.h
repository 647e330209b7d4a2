#pragma once
// CWalkIndex: an index over the passed list that lets AddNodeW_P_List skip the stored
// nodes of a bucket (one location vector, one reset mask) that cannot lie on a new node's
// delay line, while it still counts every candidate it passes over exactly as a walk
// entry by entry would.
//
// The walk looks at the bucket's nodes newest first and stops at the first one that
// GetInclusionOffset relates to the new node a. Every node it passes over bumps counters
// that depend only on its class: values differing from a's (n2_AddNodeW_P_List15), same
// values but another period (GetPeriod, n2_AddNodeW_P_List16), or same values and period
// but unrelated (GetInclusionOffset with its 2a, 3a or 3c outcome, chosen by the sign of
// the offset d, and the GetPeriod, delay, clock comparison and index look-up it makes).
// The index keeps, per bucket, the node numbers in order, per values and per period (a
// coarser list that would equal a finer one is not kept twice), and per period group the
// offset term value * multiplier - priority of every clock entry by column, in cells as
// narrow as the values allow (also sorted within blocks), so the counts over any range of
// nodes come from stored positions, binary searches and a short pass over a column.
//
// Which nodes may be related follows from the delay model (steps with the reset clocks of
// the bucket held, divisor D = period - 1 when one is active, else the period): a delay
// keeps the held clocks, shifts every other clock's priority by the same amount modulo D,
// and moves each clock that stays below its Max along a line with slope one in the units
// t = value * D - priority - Max * D; the clocks that reach their Max are those of the
// largest t. So for two related nodes, the earlier one's clocks below Max, ordered by t,
// begin with exactly the later one's clocks below Max, with the same differences of t. A
// node is filed once, in a tree whose roots are the groups (period group, held clocks,
// priority differences) and whose paths are these lists, at the end of its own path; a
// new node finds the later nodes on the prefixes of its path and the earlier ones in the
// subtree below its end. What the look-up returns is only a superset: Related repeats
// GetInclusionOffset's test without counting, and only the candidate it relates is handed
// to GetInclusionOffset itself. Nodes of one period group with equal clock arrays (a
// merge copies a node's clocks into a stored one, so a generation may hold many) stand in
// the tree by their newest one only (twins are found among the newest nodes of a tree
// node): whether a node is related depends on nothing else, so the newest of such twins
// is related exactly when every older one is, and the walk, which stops at the newest
// related node, never needs an older twin as a candidate. A node or bucket the model does
// not fit (unusual array sizes, unnormalised priorities, nodes with and without reset
// clocks in one bucket) makes the walk go entry by entry or the node a candidate always.

#include <cassert>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/DelayLineTree.h"
#include "engine/Hashing.h"
#include "engine/Node.h"
#include "engine/OffsetColumns.h"
#include "engine/PagedArray.h"
#include "model/State.h"
#include "model/Variable.h"

namespace tempa {

class CNodeStore;

class CWalkIndex {
  public:
    // What a walk over one bucket may use for a new node; filled by Plan.
    struct SPlan {
        const std::vector<int32_t>* bucket = nullptr;      // node numbers, ascending
        const std::vector<int32_t>* sameValues = nullptr;  // same values as the new node
        const std::vector<int32_t>* samePeriod = nullptr;  // and the same period
        int period = 0;                                    // the new node's period
        // The offset d of the new node against a stored one is
        // (refValue - value[refSlot]) * multiplier - refPriority + priority[refSlot].
        int refSlot = 0;
        uint32_t multiplier = 0;
        uint32_t refValue = 0;
        uint32_t refPriority = 0;
        // Where NextCandidate stands, and the delay model of the bucket (internal).
        uint32_t bucketIndex = 0;
        uint32_t group = 0;
        int64_t divisor = 0;  // D of the delays: period - 1 with held clocks, else period
        bool noResets = false;
        std::vector<int32_t> chains;  // own lists still to read (CDelayLineTree chains)
        size_t always = 0;            // unread members of the group's always-list
        int32_t extra = -1;           // one more candidate
        int32_t last = INT32_MAX;     // the candidate returned last
    };
    // Activates the index for one generation; a deactivated index is empty.
    void SetActive(bool on);
    bool Active() const { return m_active; }
    // Forgets every node (the store was reset).
    void Clear();

    // Files stored node n, of the bucket (h, mask) whose clock map is clocks.
    // variables gives the clocks' Max; varNumber the number of integer variables.
    void Add(int64_t h, uint64_t mask, int32_t n, const CNode& node, const ClockMap& clocks,
             const std::vector<CVariable>& variables, int varNumber);
    // Files stored node n in the bucket of the stored node sibling.
    void AddBeside(int32_t sibling, int32_t n, const CNode& node);
    // Files node n again after its clock arrays changed in place from those of before
    // (only its clockValues and priorities are read) to those of node.
    void Update(int32_t n, const CState& before, const CNode& node);
    // The store the filed nodes live in: twins are told apart by decoding their clock
    // arrays from it (without it a node is filed without looking for twins).
    void SetStore(const CNodeStore* store) { m_store = store; }
    // Prepares the walk of bucket (h, mask) for the new node a with clock map clocks.
    enum class EPlan {
        kPlanned,  // plan filled
        kEmpty,    // no node of the bucket is stored
        kEntries,  // the walk must go entry by entry (bucket or node unusual)
    };
    EPlan Plan(int64_t h, uint64_t mask, const CNode& a, const ClockMap& clocks, SPlan& plan);
    // Positions of a planned walk's candidate n (a node filed in a period group) in its
    // bucket's and in its values' list, found by binary search.
    size_t BucketPosition(int32_t n) const;
    size_t ValuesPosition(int32_t n) const;

    // The next candidate of the plan that may be related to its node, newest first; -1
    // when there is none. Every candidate lies in samePeriod.
    int32_t NextCandidate(SPlan& plan) const;
    // Whether GetInclusionOffset relates the planned node a to candidate b, decided
    // without counting anything. Never false where GetInclusionOffset would relate them.
    bool Related(const SPlan& plan, const CNode& a, const CNode& b) const;
    // Over the samePeriod nodes at positions begin .. end - 1: how many have an offset
    // d < 0.
    // Sorts the blocks it needs on the way.
    size_t CountNegative(const SPlan& plan, size_t begin, size_t end);

  private:
    struct SBucket {
        bool usable = true;
        bool resets = false;  // its nodes have reset clocks (multiplier period - 1)
        bool listed = false;  // nodes holds its list: it has more than one value group
        int slots = 0;
        int values = 0;
        uint32_t firstValueGroup = UINT32_MAX;  // whose list is the bucket's until listed
        std::vector<char> held;                 // per slot: held by the bucket's reset mask
        std::vector<int64_t> max;               // per slot: the clock's Max
        std::vector<char> hasMax;               // per slot: the clock has a Max
        std::vector<int32_t> nodes;             // ascending
        std::unordered_map<uint64_t, std::vector<uint32_t>> valueGroups;  // hash -> groups
    };
    struct SValueGroup {
        uint32_t bucket = 0;
        // nodes holds its list: the bucket has no clocks, or the group more than one
        // period group; else the list is that of its period group.
        bool listed = false;
        ValueVector values;
        std::vector<int32_t> nodes;     // ascending
        std::vector<uint32_t> periods;  // period groups
    };
    struct SPeriodGroup {
        uint32_t valueGroup = 0;
        int period = 0;
        int slots = 0;
        // The offsets' multiplier: the period, less one for nodes with reset clocks.
        uint32_t multiplier = 0;
        std::vector<int32_t> nodes;   // ascending
        std::vector<int32_t> always;  // members without a key, ascending
        COffsetColumns cells;         // per slot, the offset cells of the members by position
    };
    static constexpr size_t kScanned = 8;  // more chains than this are merged in a heap
    // Per node number: its period group, or kInBucket | its bucket while it is in none,
    // or kNoRef; kept as cells of a paged array, 2 bytes wide while the numbers fit in
    // 15 bits, 4 bytes wide in the pages that take a larger one.
    static constexpr uint32_t kNoRef = UINT32_MAX;
    static constexpr uint32_t kInBucket = 0x80000000u;
    // A reference as a cell: 0 for kNoRef, else 1 + its number doubled, plus one with
    // kInBucket; so the cells of small numbers of either kind are small, and pages that
    // Resize adds hold kNoRef.
    static uint32_t PackRef(uint32_t ref) {
        if (ref == kNoRef) return 0;
        assert((ref & ~kInBucket) < 0x7FFFFFFFu);
        return ((ref & ~kInBucket) << 1 | ref >> 31) + 1;
    }
    static uint32_t UnpackRef(uint32_t cell) {
        if (cell == 0) return kNoRef;
        return (cell - 1) >> 1 | (cell - 1) << 31;
    }
    uint32_t Ref(int32_t n) const {
        const size_t i = static_cast<size_t>(n);
        return i < m_refs.size() ? UnpackRef(m_refs.Get(i)) : kNoRef;
    }
    void SetRef(int32_t n, uint32_t ref);
    uint32_t BucketOfRef(uint32_t ref) const {
        if (ref == kNoRef) return UINT32_MAX;
        if (ref & kInBucket) return ref & ~kInBucket;
        return m_valueGroups[m_periodGroups[ref].valueGroup].bucket;
    }
    const std::vector<int32_t>& BucketNodes(uint32_t b) const {
        const SBucket& bk = m_buckets[b];
        return bk.listed || bk.firstValueGroup == UINT32_MAX ? bk.nodes
                                                             : ValueNodes(bk.firstValueGroup);
    }
    const std::vector<int32_t>& ValueNodes(uint32_t vg) const {
        const SValueGroup& group = m_valueGroups[vg];
        return group.listed || group.periods.empty() ? group.nodes
                                                     : m_periodGroups[group.periods[0]].nodes;
    }

    // The key of a node of bucket bk in period group g and the labels of its list, in
    // order: false when it has none.
    bool Keys(const SBucket& bk, uint32_t g, const CState& s, uint64_t& key,
              std::vector<uint32_t>& labels) const;
    uint32_t PeriodGroup(uint32_t bucket, const CState& s, int period, bool create);
    void AddToBucket(uint32_t bucket, int32_t n, const CNode& node);
    // Files node n of bucket b in its period group and in the tree.
    void File(int32_t n, uint32_t b, const CState& s);
    // The tree node of clock arrays s in period group g of bucket bk (made when create is
    // set; kNone when there is none); false when s has no key (it is filed in the
    // always-list).
    bool TreeNode(const SBucket& bk, uint32_t g, const CState& s, bool create, uint32_t& t);
    // Enters node n of period group g, whose clock arrays are s, in tree node t: as the
    // newest of its twins when one of the kTwinLooks newest nodes standing there has the
    // same clock arrays, else alone.
    void FileTwin(uint32_t t, uint32_t g, int32_t n, const CState& s);
    // Takes node n, filed in tree node t, out of the tree and of its twins; the newest
    // twin left takes its place in the tree.
    void UnfileTwin(uint32_t t, int32_t n);
    // Whether stored node m is in period group g and has the clock arrays of s.
    bool SameClocks(int32_t m, uint32_t g, const CState& s);
    static void InsertSorted(std::vector<int32_t>& list, int32_t n);
    // The newest samePeriod node whose offset d is not negative, -1 if none.
    int32_t NewestNonNegative(const SPlan& plan) const;
    static void EraseValue(std::vector<int32_t>& list, int32_t n);

    bool m_active = false;
    bool m_broken = false;  // a node went unfiled: every walk goes entry by entry
    std::unordered_map<std::pair<int64_t, uint64_t>, uint32_t, hashing::SBucketHash> m_bucketOf;
    std::vector<SBucket> m_buckets;
    std::vector<SValueGroup> m_valueGroups;
    std::vector<SPeriodGroup> m_periodGroups;
    CPagedArray<uint16_t, uint32_t> m_refs;
    CDelayLineTree m_trie;
    std::vector<uint32_t> m_scratchLabels;  // reused by every filing and plan
    std::vector<uint32_t> m_scratchStack;
    bool m_scratchMissing = false;  // PeriodGroup gave a value group its own list
    std::vector<char> m_scratchSeen;

    // Twins: the nodes that have twins, with their set (node numbers ascending, at least
    // two; the newest stands in the tree), and the sets, with those emptied for reuse.
    static constexpr size_t kTwinLooks = 8;
    const CNodeStore* m_store = nullptr;
    std::unordered_map<int32_t, uint32_t> m_twinSetOf;
    std::vector<std::vector<int32_t>> m_twinSets;
    std::vector<uint32_t> m_freeTwinSets;
    CState m_scratchClocks{kNoCount};
};

}  // namespace tempa
