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
// The index keeps, per bucket, the node numbers in order, per values and per period, and
// the clock entries of each period group by column (also sorted within blocks), so the
// counts over any range of nodes come from stored positions, binary searches and a short
// pass over a column.
//
// Which nodes may be related follows from the delay model (steps with the reset clocks of
// the bucket held, divisor D = period - 1 when one is active, else the period): a delay
// keeps the held clocks, shifts every other clock's priority by the same amount modulo D,
// and moves each clock that stays below its Max along a line with slope one in the units
// t = value * D - priority - Max * D; the clocks that reach their Max are those of the
// largest t. So for two related nodes, the earlier one's clocks below Max, ordered by t,
// begin with exactly the later one's clocks below Max, with the same differences of t. A
// node is filed under its group (period group, held clocks, priority differences) and
// every prefix of that list; a new node looks up the later nodes under the prefixes of its
// own list and the earlier ones under its whole list. What the look-up returns is only a
// superset: Related repeats GetInclusionOffset's test without counting, and only the
// candidate it relates is handed to GetInclusionOffset itself. A node or bucket the
// model does not fit (unusual array sizes, unnormalised priorities) makes the walk go
// entry by entry or the node a candidate always.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Node.h"
#include "model/State.h"
#include "model/Variable.h"

namespace tempa {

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
        std::vector<int32_t> chains;  // per node list: its next entry, -1 at the end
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
    // Files node n again after its clock arrays changed in place.
    void Update(int32_t n, const CNode& node);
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
        int slots = 0;
        int values = 0;
        std::vector<char> held;      // per slot: held by the bucket's reset mask
        std::vector<int64_t> max;    // per slot: the clock's Max
        std::vector<char> hasMax;    // per slot: the clock has a Max
        std::vector<int32_t> nodes;  // ascending
        std::unordered_map<uint64_t, std::vector<uint32_t>> valueGroups;  // hash -> groups
    };
    struct SValueGroup {
        uint32_t bucket = 0;
        ValueVector values;
        std::vector<int32_t> nodes;     // ascending
        std::vector<uint32_t> periods;  // period groups
    };
    struct SPeriodGroup {
        uint32_t valueGroup = 0;
        int period = 0;
        std::vector<int32_t> nodes;                  // ascending
        std::vector<std::vector<int32_t>> value;     // per slot, by position
        std::vector<std::vector<uint8_t>> priority;  // per slot, by position
        std::vector<int32_t> always;                 // members without a key, ascending
        // Per slot, value * (period - 1) - priority of the members, sorted within each
        // block of kBlock positions; blocks below sortedBlocks[slot] are up to date.
        // Only for clock values small enough that offsets cannot wrap (narrow).
        std::vector<std::vector<int32_t>> sorted;
        std::vector<size_t> sortedBlocks;
        bool narrow = true;
    };
    static constexpr size_t kBlock = 128;
    struct SRef {
        uint32_t bucket = UINT32_MAX;
        uint32_t group = UINT32_MAX;  // period group
    };
    // Node lists under 64-bit keys, newest entries first. Keys are told apart by a 32-bit
    // fold only: a collision of folds, like one of keys, merges two lists and only adds
    // candidates.
    class CLists {
      public:
        void Clear();
        // Files node under key, keeping the list newest first.
        void Insert(uint64_t key, int32_t node);
        // The first entry of key's list, -1 when there is none.
        int32_t Head(uint64_t key) const;
        int32_t Node(int32_t entry) const { return At(entry).node; }
        int32_t Next(int32_t entry) const { return At(entry).next; }

      private:
        struct SSlot {
            uint32_t tag = 0;
            int32_t head = -1;  // -1: free
        };
        struct SEntry {
            int32_t node;
            int32_t next;
        };
        // Entries live in fixed pages: the store grows without copying and without the
        // unused half a doubled array carries.
        static constexpr int kPageBits = 12;
        static constexpr size_t kPage = size_t{1} << kPageBits;
        static uint32_t Tag(uint64_t key) { return static_cast<uint32_t>(key ^ (key >> 32)); }
        size_t Slot(uint32_t tag) const { return (tag * 0x9E3779B97F4A7C15ULL) >> m_shift; }
        const SEntry& At(int32_t entry) const {
            return m_pages[static_cast<size_t>(entry) >> kPageBits][entry & (kPage - 1)];
        }
        SEntry& At(int32_t entry) {
            return m_pages[static_cast<size_t>(entry) >> kPageBits][entry & (kPage - 1)];
        }
        void Grow();
        std::vector<SSlot> m_slots;
        std::vector<std::unique_ptr<SEntry[]>> m_pages;
        size_t m_entries = 0;
        size_t m_used = 0;
        int m_shift = 64;
    };

    // The keys of a node of bucket bk in period group g: false when it has none.
    bool Keys(const SBucket& bk, uint32_t g, const CState& s, uint64_t& groupKey,
              std::vector<uint64_t>& prefixKeys) const;
    uint32_t PeriodGroup(uint32_t bucket, const CState& s, int period, bool create);
    void AddToBucket(uint32_t bucket, int32_t n, const CNode& node);
    void File(int32_t n, const CState& s);
    // Sorts the blocks of slot up to (not including) block end.
    static void SortBlocks(SPeriodGroup& group, int slot, size_t end);
    static void InsertSorted(std::vector<int32_t>& list, int32_t n);
    // The newest samePeriod node whose offset d is not negative, -1 if none.
    int32_t NewestNonNegative(const SPlan& plan) const;
    static void EraseValue(std::vector<int32_t>& list, int32_t n);

    struct SBucketHash {
        size_t operator()(const std::pair<int64_t, uint64_t>& k) const {
            return static_cast<size_t>(static_cast<uint64_t>(k.first) * 0x9E3779B97F4A7C15ULL ^
                                       (k.second + 0x632BE59BD9B4E019ULL));
        }
    };

    bool m_active = false;
    bool m_broken = false;  // a node went unfiled: every walk goes entry by entry
    std::unordered_map<std::pair<int64_t, uint64_t>, uint32_t, SBucketHash> m_bucketOf;
    std::vector<SBucket> m_buckets;
    std::vector<SValueGroup> m_valueGroups;
    std::vector<SPeriodGroup> m_periodGroups;
    std::vector<SRef> m_refs;  // by node number
    CLists m_lists;
    std::vector<uint64_t> m_scratchKeys;  // reused by every filing and plan
    std::vector<char> m_scratchSeen;
};

}  // namespace tempa
