#pragma once
// CRepeatDetector: recognises a generation that has entered a cycle it would run through
// forever. On some models with a finite state space the merging of nodes on a delay line
// never settles: the same node is stored and queued again in every period while a merge
// keeps moving an older copy of it back. The detector watches the node store during a
// generation and proves such a cycle from two equal reduced configurations of the store,
// so the loop can end with every node it would ever find.
//
// The rule:
// 1. The triple (state, theta, resets) of every node appended to passed is kept as it was
//    appended; an append whose triple is already among them is a repeat store.
// 2. The numbers of the stored nodes that ReAddNodeW_P_List changes are recorded. After
//    the first repeat store, L is the largest (highest node number - changed node number)
//    over the changes made since, and the window r = L + 1 (r = 0 before any repeat store,
//    1 after it while no change has been made since).
// 3. At the top of a loop turn that follows a turn with a repeat store, the reduced
//    configuration is formed: r; the waiting list as triples in order; for each
//    (location-vector index, reset mask) range of passedIndex in key order its nodes in
//    storing order, leaving out every node that is not among the last r of passed, is named
//    by no next_at, and has a later node of the same range, also not among the last r,
//    with an equal triple and an equal next_at; each kept node as its triple and the
//    position of its next_at target among the kept nodes (or -1); the number of clock maps.
// 4. When an earlier looked-at turn had the same reduced configuration (compared by a
//    128-bit digest) and every node changed since then has a number >= that turn's passed
//    size - r, the generation repeats itself forever. Otherwise the configuration is
//    recorded with the number of changes so far and the passed size.
//
// The detector only reads the store. It constructs no CState or CNode (their counters are
// part of the results) and touches no counter of the CStateSpace.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/MaskMap.h"
#include "engine/Node.h"
#include "engine/NodeQueue.h"
#include "engine/NodeStore.h"
#include "engine/PagedArray.h"

namespace tempa {

// The node store's index as CStateSpace keeps it: location-vector index -> (reset mask ->
// node numbers in storing order).
using RepeatIndex = std::map<int64_t, CMaskMap>;

class CRepeatDetector {
  public:
    // Forgets everything of an earlier generation and starts watching a new one (on) or
    // stays idle (off: every call below does nothing and RepeatsForever gives false). The
    // nodes already in passed are taken in by the next Sync.
    void Begin(bool on);
    // Releases what the detector holds; it is idle afterwards and keeps only what the
    // accessors below report.
    void End();

    // Takes in the nodes appended to passed since the last call, with their triples as
    // they stand now. Callers sync before any stored node can change, so these are the
    // triples as appended.
    void Sync(const NodeStore& passed);
    // ReAddNodeW_P_List is about to compare with stored node j: nothing of this pass has
    // changed yet, so the appends so far are taken in first.
    void BeforeReAddPass(const NodeStore& passed, int j);
    // ReAddNodeW_P_List has returned code. The codes of the rows that change the stored
    // node of the last pass (102, -21, -31, 21, 31, 33) record that node's number, with
    // passedSize the size of passed at the change.
    void AfterReAdd(int code, size_t passedSize);
    // Generate has taken the front node of waiting. Nodes leave waiting only this way and
    // enter it only at the back, which lets a look digest only the nodes queued since the
    // last one.
    void TookFront();

    // At the top of a loop turn: when the turn before made a repeat store, looks at the
    // reduced configuration of the store and returns true when it proves that the
    // generation repeats itself forever; otherwise records it and returns false. A look
    // costs O(passed + waiting) at most (digests kept from the last look make it about
    // O(waiting + ranges + what changed since)); a turn without one costs nothing.
    bool RepeatsForever(const NodeStore& passed, const CNodeQueue& waiting,
                        const RepeatIndex& index, size_t clockMapCount);

    // A 128-bit digest (two 64-bit halves).
    using Digest = std::pair<uint64_t, uint64_t>;
    // The digest of the reduced configuration of the store with the current window (what
    // RepeatsForever compares; tests compare it directly).
    Digest ReducedDigest(const NodeStore& passed, const CNodeQueue& waiting,
                         const RepeatIndex& index, size_t clockMapCount);

    // Whether some repeat store has been made since Begin, the window r, and the number
    // of turns looked at.
    bool RepeatStoreMade() const { return m_repeatStoreMade; }
    int64_t Window() const { return m_repeatStoreMade ? m_maxBehind + 1 : 0; }
    int Looks() const { return m_looks; }

  private:
    struct SDigestHash {
        size_t operator()(const Digest& d) const { return static_cast<size_t>(d.first); }
    };
    // A turn that was looked at: the changes recorded before it and the size of passed.
    struct SLook {
        uint64_t changes;
        uint64_t passedSize;
    };

    // A node of a mirrored range: the digest of its current triple, in 32-bit words so
    // that the item needs no 8-byte alignment, and its number (-1 for an entry naming no
    // node). Its next_at is read from the store when needed: it is set before a node is
    // stored and never changed afterwards. 20 bytes: one is kept per stored node.
    struct SItem {
        std::array<uint32_t, 4> hash{};
        int n = -1;

        Digest Hash() const {
            return {uint64_t{hash[0]} | uint64_t{hash[1]} << 32,
                    uint64_t{hash[2]} | uint64_t{hash[3]} << 32};
        }
        void SetHash(const Digest& d) {
            hash = {static_cast<uint32_t>(d.first), static_cast<uint32_t>(d.first >> 32),
                    static_cast<uint32_t>(d.second), static_cast<uint32_t>(d.second >> 32)};
        }
    };
    // Flags of a mirrored item, kept beside it.
    static constexpr uint8_t kNamed = 1;      // a next_at names it
    static constexpr uint8_t kHasTarget = 2;  // its next_at node was mirrored in the same
                                              // range when it was (at m_where's position)
    // One (location-vector index, reset mask) range of the index, mirrored, with the
    // digest of its part of the configuration of the last look (to be made again when
    // dirty).
    struct SRange {
        int64_t h;
        uint64_t mask;
        std::vector<SItem> items;    // in storing order
        std::vector<uint8_t> flags;  // per item
        Digest digest{0, 0};
        bool dirty = true;
    };
    // Where a node is mirrored: its range and its position there.
    static constexpr uint32_t kNowhere = ~uint32_t{0};
    struct SWhere {
        uint32_t range = kNowhere;
        uint32_t pos = 0;
    };
    static constexpr unsigned kFirstRangeBits = 2;

    // The digest of a byte string.
    static Digest Hash(const uint8_t* data, size_t size);
    // Takes in the next node of passed.
    void TakeIn(const CNode& node);
    // Appends the encoding in m_scratch as the next triple.
    void AppendTriple();
    // The bytes of triple t: where they start and how many there are.
    std::pair<const uint8_t*, size_t> TripleBytes(uint32_t t) const;
    // Grows the triple table to its next size.
    void GrowTable();
    // The smallest node number changed at change count `from` or later; INT64_MAX when none.
    int64_t SmallestChangedSince(uint64_t from) const;
    // Brings the mirror of the index up to date: the digests of the nodes changed since
    // the last look, and the entries of the nodes stored since.
    void MirrorStore(const NodeStore& passed, const RepeatIndex& index);
    // Where node n is mirrored (it must be below m_where's size).
    SWhere WhereOf(size_t n) const { return Unpack(m_where.Get(n), m_rangeBits); }
    // Records where node n (below m_where's size) is mirrored.
    void SetWhere(size_t n, SWhere where) { m_where.Set(n, Pack(where, m_rangeBits)); }
    // The kept form of where with bits range bits: 0 for nowhere, else 1 + the position
    // above the range number's bits. Unpack reads it back.
    static uint64_t Pack(SWhere where, unsigned bits);
    static SWhere Unpack(uint64_t kept, unsigned bits);
    // Makes the kept where-entries hold range numbers below count, packing them anew.
    void WidenRanges(size_t count);
    // Makes m_where cover size nodes (new ones nowhere) or, with clear, resets it.
    void CoverWhere(size_t size, bool clear);
    // The mirrored range of (h, mask) (made when missing), by its place in m_rangeStore.
    uint32_t RangeOf(int64_t h, uint64_t mask);
    // Appends node n to a mirrored range.
    void Place(uint32_t range, int n, const NodeStore& passed);
    // Decides which nodes of the range are kept, with recent the first number among the
    // last r, and makes the range's digest; reads the nodes' next_at from passed.
    void Reduce(SRange& range, int64_t recent, const NodeStore& passed);
    // Brings the digests of the waiting nodes up to date.
    void MirrorWaiting(const CNodeQueue& waiting);

    bool m_active = false;
    size_t m_synced = 0;  // nodes of passed taken in

    // The distinct triples appended so far, encoded one after the other in pages (a triple
    // never spans two; one longer than a page has a page of its own), with the first
    // triple of every page and each triple's start in its page, and an open-addressing
    // table over them.
    static constexpr size_t kTriplePage = size_t{1} << 14;
    std::vector<std::vector<uint8_t>> m_triplePages;
    std::vector<uint32_t> m_pageFirst;
    std::deque<uint16_t> m_tripleStart;  // in blocks: growing never copies
    static constexpr uint32_t kFree = ~uint32_t{0};
    std::vector<uint32_t> m_table;  // triple number, kFree
    // The shapes of the triples (the lengths of locations, values, clock values,
    // priorities and resets), numbered as met.
    using Shape = std::array<uint32_t, 5>;
    std::map<Shape, uint32_t> m_shapes;
    std::vector<uint8_t> m_scratch;

    bool m_repeatStoreMade = false;  // since Begin
    bool m_repeatStoreThisTurn = false;
    int m_lastPass = -1;      // node compared by the last ReAddNodeW_P_List pass
    int64_t m_maxBehind = 0;  // L
    uint64_t m_changes = 0;   // changes recorded since the first repeat store
    // Suffix minima of the changed node numbers: (change count, number), numbers rising,
    // so the smallest number changed at count k or later is the first entry at or after k.
    std::vector<std::pair<uint64_t, int>> m_changeMinima;

    std::unordered_map<Digest, std::vector<SLook>, SDigestHash> m_seen;
    int m_looks = 0;

    // Kept from the first look on, so that a look costs little more than a walk over
    // arrays: the index mirrored range by range (ranges in the order made, their order by
    // key, where each node is, in a paged array so that growing never copies and a node
    // takes 4 bytes, 8 in the pages that take an entry too wide for that), the entries
    // mirrored per location vector and the size of passed when the mirror was last brought
    // up to date, and the nodes changed since the last look (flag and list), whose digests
    // are stale.
    std::vector<SRange> m_rangeStore;
    std::vector<uint32_t> m_rangeOrder;
    CPagedArray<uint32_t, uint64_t> m_where;
    unsigned m_rangeBits = kFirstRangeBits;
    std::unordered_map<int64_t, size_t> m_entriesOf;
    size_t m_mirrored = 0;
    size_t m_mirrorEntries = 0;
    std::vector<bool> m_stale;
    std::vector<int> m_staleNodes;
    // The first number among the last r at the last look.
    static constexpr int64_t kUnknown = std::numeric_limits<int64_t>::min();
    int64_t m_recent = kUnknown;
    // The same for waiting: the digest of every waiting node, and the nodes taken from the
    // front since the last look.
    std::deque<Digest> m_waitingHash;
    bool m_waitingMirrored = false;
    size_t m_taken = 0;
    // Scratch of a look: one range's twin table, the places of its kept nodes (positions
    // in the range) and its nodes' next_at.
    std::vector<int> m_twins;
    std::vector<int> m_kept;
    std::vector<int> m_next;
};

}  // namespace tempa
