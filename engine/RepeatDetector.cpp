// The repeat detector: the triples appended so far, the changes of stored nodes, and the
// reduced configurations of the turns that followed a repeat store.

#include "engine/RepeatDetector.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/Hashing.h"
#include "engine/ListOutcome.h"

namespace tempa {

namespace {

constexpr size_t kFirstTableSize = 1024;

// The triple table's sizes go 2^k, 3 * 2^(k-1), 2^(k+1): with the table three quarters
// full at most it is more than half full after every growth.
size_t NextTableSize(size_t size) {
    return (size & (size - 1)) == 0 ? size / 2 * 3 : size / 3 * 4;
}

// The home slot of a hash in a table of size slots (fewer than 2^32): its high 32 bits
// scaled to the size.
size_t HomeSlot(uint64_t hash, size_t size) {
    return static_cast<size_t>(((hash >> 32) * size) >> 32);
}

// Variable-length encoding of the appended triples in nibbles: three bits a nibble, low
// bits first, the fourth bit set when more follow, so that the small numbers of a triple
// (locations, clock values, ranks, list lengths) take half a byte each. Every number is
// taken as a 32-bit pattern (the variables' values zigzagged, so that small negative ones
// stay short). A triple starts with the number of its shape (the lengths of its lists; a
// model has few), which tells where each list ends, and ends on a whole byte, so equal
// encodings mean equal triples.
class CNibbleWriter {
  public:
    // Writes into out, which must hold at least 11 nibbles (the longest number) for every
    // number still to come and be zero there.
    explicit CNibbleWriter(uint8_t* out) : m_out(out) {}
    void Put(uint32_t v) {
        while (v >= 8) {
            Nibble((v & 7) | 8);
            v >>= 3;
        }
        Nibble(v);
    }
    void PutSigned(int32_t v) {
        Put((static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31));
    }
    template <typename List>
    void PutList(const List& list) {
        for (const auto& v : list) Put(static_cast<uint32_t>(v));
    }
    template <typename List>
    void PutSignedList(const List& list) {
        for (const auto& v : list) PutSigned(static_cast<int32_t>(v));
    }
    // The bytes written, the last one filled up with a zero nibble.
    size_t Bytes() const { return (m_fill + 1) / 2; }

  private:
    void Nibble(uint32_t nibble) {
        m_out[m_fill >> 1] |= static_cast<uint8_t>(nibble << (4 * (m_fill & 1)));
        ++m_fill;
    }

    uint8_t* m_out;
    size_t m_fill = 0;
};

void PutTriple(std::vector<uint8_t>& out, uint32_t shape, const CNode& node) {
    constexpr size_t kLongest = 11;  // nibbles of a 32-bit number
    const size_t numbers = 2 + node.state.locations.size() + node.state.values.size() +
                           node.state.clockValues.size() + node.state.priorities.size() +
                           node.resets.size();
    out.assign((numbers * kLongest + 1) / 2, 0);
    CNibbleWriter w(out.data());
    w.Put(shape);
    w.PutList(node.state.locations);
    w.PutSignedList(node.state.values);
    w.PutList(node.state.clockValues);
    w.PutList(node.state.priorities);
    w.Put(static_cast<uint32_t>(node.theta));
    w.PutList(node.resets);
    out.resize(w.Bytes());
}

using hashing::CDigester;

// The digest of a stream of 64-bit words, computed as they come: groups of four blocks
// go to four lanes side by side (their chains do not wait for each other), and the lanes'
// digests with the number of words make the result.
class CWordDigest {
  public:
    void Add(uint64_t w) {
        m_group[m_fill++] = w;
        if (m_fill == 8) Flush();
    }
    void AddSigned(int64_t v) { Add(static_cast<uint64_t>(v)); }
    template <typename List>
    void AddList(const List& list) {
        Add(list.size());
        for (const auto& v : list) AddSigned(static_cast<int64_t>(v));
    }
    void AddTriple(const CNode& node) {
        AddList(node.state.locations);
        AddList(node.state.values);
        AddList(node.state.clockValues);
        AddList(node.state.priorities);
        AddSigned(node.theta);
        AddList(node.resets);
    }
    CRepeatDetector::Digest Finish() {
        const uint64_t words = m_words + m_fill;
        // The zeros that fill the last group are told apart by the number of words.
        if (m_fill > 0) {
            while (m_fill < 8) m_group[m_fill++] = 0;
            Flush();
        }
        CDigester all;
        for (CDigester& lane : m_lanes) {
            const CRepeatDetector::Digest d = lane.Finish(words, 0, 0, 0);
            all.Block(d.first, d.second);
        }
        return all.Finish(words * 8, 0, 0, 0);
    }

  private:
    void Flush() {
        for (int l = 0; l < 4; ++l) m_lanes[l].Block(m_group[2 * l], m_group[2 * l + 1]);
        m_words += 8;
        m_fill = 0;
    }

    CDigester m_lanes[4];
    uint64_t m_group[8] = {};
    int m_fill = 0;
    uint64_t m_words = 0;
};

CRepeatDetector::Digest TripleDigest(const CNode& node) {
    CWordDigest d;
    d.AddTriple(node);
    return d.Finish();
}

uint64_t Load(const uint8_t* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// The rows of ReAddNodeW_P_List that change the stored node they compare with.
bool ChangesStoredNode(int code) {
    switch (code) {
        case outcome::kNoResets:
        case outcome::kUnboundedEarlier:
        case outcome::kBoundedInUnboundedEarlier:
        case outcome::kExtends:
        case outcome::kEarlier:
        case outcome::kSpans:
            return true;
        default:
            return false;
    }
}

}  // namespace

CRepeatDetector::Digest CRepeatDetector::Hash(const uint8_t* data, size_t size) {
    CDigester d;
    size_t i = 0;
    for (; i + 16 <= size; i += 16) d.Block(Load(data + i, 8), Load(data + i + 8, 8));
    const size_t rest = size - i;
    const uint64_t k1 = Load(data + i, std::min<size_t>(rest, 8));
    const uint64_t k2 = rest > 8 ? Load(data + i + 8, rest - 8) : 0;
    return d.Finish(size, k1, k2, rest);
}

void CRepeatDetector::Begin(bool on) {
    End();
    m_active = on;
    m_repeatStoreMade = false;
    m_repeatStoreThisTurn = false;
    m_lastPass = -1;
    m_maxBehind = 0;
    m_changes = 0;
    m_looks = 0;
    if (!on) return;
    m_table.assign(kFirstTableSize, kFree);
}

void CRepeatDetector::End() {
    m_active = false;
    m_synced = 0;
    std::vector<std::vector<uint8_t>>().swap(m_triplePages);
    std::vector<uint32_t>().swap(m_pageFirst);
    std::deque<uint16_t>().swap(m_tripleStart);
    std::vector<uint32_t>().swap(m_table);
    std::vector<uint8_t>().swap(m_scratch);
    std::map<Shape, uint32_t>().swap(m_shapes);
    std::vector<std::pair<uint64_t, int>>().swap(m_changeMinima);
    std::unordered_map<Digest, std::vector<SLook>, SDigestHash>().swap(m_seen);
    std::vector<SRange>().swap(m_rangeStore);
    std::vector<uint32_t>().swap(m_rangeOrder);
    m_where.clear();
    m_rangeBits = kFirstRangeBits;
    std::unordered_map<int64_t, size_t>().swap(m_entriesOf);
    std::vector<bool>().swap(m_stale);
    std::vector<int>().swap(m_staleNodes);
    m_mirrored = 0;
    m_mirrorEntries = 0;
    m_recent = kUnknown;
    std::deque<Digest>().swap(m_waitingHash);
    m_waitingMirrored = false;
    m_taken = 0;
    std::vector<int>().swap(m_twins);
    std::vector<int>().swap(m_kept);
    std::vector<int>().swap(m_next);
}

void CRepeatDetector::Sync(const NodeStore& passed) {
    if (!m_active) return;
    // passed only grows during a generation; a smaller one is not the list watched.
    if (passed.size() < m_synced) m_synced = passed.size();
    for (; m_synced < passed.size(); ++m_synced) TakeIn(passed[m_synced]);
}

std::pair<const uint8_t*, size_t> CRepeatDetector::TripleBytes(uint32_t t) const {
    const size_t page =
        static_cast<size_t>(std::upper_bound(m_pageFirst.begin(), m_pageFirst.end(), t) -
                            m_pageFirst.begin()) -
        1;
    const std::vector<uint8_t>& bytes = m_triplePages[page];
    const size_t begin = m_tripleStart[t];
    const bool lastOfPage = t + 1 == m_tripleStart.size() ||
                            (page + 1 < m_pageFirst.size() && m_pageFirst[page + 1] == t + 1);
    const size_t end = lastOfPage ? bytes.size() : m_tripleStart[t + 1];
    return {bytes.data() + begin, end - begin};
}

void CRepeatDetector::TakeIn(const CNode& node) {
    const Shape shape = {static_cast<uint32_t>(node.state.locations.size()),
                         static_cast<uint32_t>(node.state.values.size()),
                         static_cast<uint32_t>(node.state.clockValues.size()),
                         static_cast<uint32_t>(node.state.priorities.size()),
                         static_cast<uint32_t>(node.resets.size())};
    const auto known = m_shapes.try_emplace(shape, static_cast<uint32_t>(m_shapes.size())).first;
    PutTriple(m_scratch, known->second, node);
    const size_t size = m_table.size();
    size_t slot = HomeSlot(Hash(m_scratch.data(), m_scratch.size()).first, size);
    for (; m_table[slot] != kFree; slot = slot + 1 == size ? 0 : slot + 1) {
        const auto [bytes, length] = TripleBytes(m_table[slot]);
        if (length == m_scratch.size() && std::memcmp(bytes, m_scratch.data(), length) == 0) {
            m_repeatStoreMade = true;
            m_repeatStoreThisTurn = true;
            return;
        }
    }
    m_table[slot] = static_cast<uint32_t>(m_tripleStart.size());
    AppendTriple();
    // Three quarters full at most, so that probes stay short.
    if (m_tripleStart.size() * 4 > m_table.size() * 3) GrowTable();
}

void CRepeatDetector::AppendTriple() {
    const uint32_t t = static_cast<uint32_t>(m_tripleStart.size());
    const size_t length = m_scratch.size();
    if (m_triplePages.empty() || m_triplePages.back().size() + length > kTriplePage) {
        // A new page, reserved whole so that it never moves; a longer triple gets its own.
        m_triplePages.emplace_back().reserve(std::max(kTriplePage, length));
        m_pageFirst.push_back(t);
    }
    std::vector<uint8_t>& page = m_triplePages.back();
    m_tripleStart.push_back(static_cast<uint16_t>(page.size()));
    page.insert(page.end(), m_scratch.begin(), m_scratch.end());
}

void CRepeatDetector::GrowTable() {
    // The hashes are not kept: made again from the encodings, they cost a pass over them
    // at every doubling and no memory in between.
    std::vector<uint32_t> table(NextTableSize(m_table.size()), kFree);
    const size_t size = table.size();
    const uint32_t count = static_cast<uint32_t>(m_tripleStart.size());
    for (size_t page = 0; page < m_triplePages.size(); ++page) {
        const std::vector<uint8_t>& bytes = m_triplePages[page];
        const uint32_t last = page + 1 < m_pageFirst.size() ? m_pageFirst[page + 1] : count;
        for (uint32_t t = m_pageFirst[page]; t < last; ++t) {
            const size_t begin = m_tripleStart[t];
            const size_t end = t + 1 < last ? m_tripleStart[t + 1] : bytes.size();
            size_t slot = HomeSlot(Hash(bytes.data() + begin, end - begin).first, size);
            while (table[slot] != kFree) slot = slot + 1 == size ? 0 : slot + 1;
            table[slot] = t;
        }
    }
    m_table.swap(table);
}

void CRepeatDetector::BeforeReAddPass(const NodeStore& passed, int j) {
    if (!m_active) return;
    Sync(passed);
    m_lastPass = j;
}

void CRepeatDetector::AfterReAdd(int code, size_t passedSize) {
    if (!m_active || !ChangesStoredNode(code) || m_lastPass < 0) return;
    const int j = m_lastPass;
    if (static_cast<size_t>(j) < m_stale.size() && !m_stale[j]) {
        m_stale[j] = true;
        m_staleNodes.push_back(j);
    }
    if (!m_repeatStoreMade) return;
    const int64_t behind = static_cast<int64_t>(passedSize) - 1 - j;
    m_maxBehind = std::max(m_maxBehind, behind);
    while (!m_changeMinima.empty() && m_changeMinima.back().second >= j) m_changeMinima.pop_back();
    m_changeMinima.emplace_back(m_changes, j);
    ++m_changes;
}

void CRepeatDetector::TookFront() {
    if (m_waitingMirrored) ++m_taken;
}

int64_t CRepeatDetector::SmallestChangedSince(uint64_t from) const {
    const auto it = std::lower_bound(
        m_changeMinima.begin(), m_changeMinima.end(), from,
        [](const std::pair<uint64_t, int>& e, uint64_t count) { return e.first < count; });
    return it == m_changeMinima.end() ? std::numeric_limits<int64_t>::max() : it->second;
}

bool CRepeatDetector::RepeatsForever(const NodeStore& passed, const CNodeQueue& waiting,
                                     const RepeatIndex& index, size_t clockMapCount) {
    if (!m_active) return false;
    Sync(passed);
    if (!m_repeatStoreThisTurn) return false;
    m_repeatStoreThisTurn = false;
    ++m_looks;

    std::vector<SLook>& looks = m_seen[ReducedDigest(passed, waiting, index, clockMapCount)];
    const int64_t r = Window();
    for (const SLook& look : looks)
        if (SmallestChangedSince(look.changes) >= static_cast<int64_t>(look.passedSize) - r)
            return true;
    looks.push_back({m_changes, passed.size()});
    return false;
}

uint32_t CRepeatDetector::RangeOf(int64_t h, uint64_t mask) {
    const auto key = std::make_pair(h, mask);
    const auto at = std::lower_bound(m_rangeOrder.begin(), m_rangeOrder.end(), key,
                                     [this](uint32_t r, const std::pair<int64_t, uint64_t>& k) {
                                         const SRange& range = m_rangeStore[r];
                                         return std::make_pair(range.h, range.mask) < k;
                                     });
    if (at != m_rangeOrder.end() && m_rangeStore[*at].h == h && m_rangeStore[*at].mask == mask)
        return *at;
    const uint32_t made = static_cast<uint32_t>(m_rangeStore.size());
    m_rangeStore.push_back(SRange{h, mask, {}, {}});
    m_rangeOrder.insert(at, made);
    WidenRanges(m_rangeStore.size());
    return made;
}

void CRepeatDetector::Place(uint32_t range, int n, const NodeStore& passed) {
    m_rangeStore[range].dirty = true;
    SItem item;
    uint8_t flags = 0;
    if (n >= 0 && static_cast<size_t>(n) < passed.size()) {
        const CNode& node = passed[n];
        item.n = n;
        item.SetHash(TripleDigest(node));
        // next_at names an older node of the same range.
        const int next = node.next_at;
        if (next >= 0 && static_cast<size_t>(next) < passed.size()) {
            const SWhere t = WhereOf(static_cast<size_t>(next));
            if (t.range != kNowhere) {
                m_rangeStore[t.range].flags[t.pos] |= kNamed;
                m_rangeStore[t.range].dirty = true;
                if (t.range == range) flags |= kHasTarget;
            }
        }
        SetWhere(static_cast<size_t>(n),
                 {range, static_cast<uint32_t>(m_rangeStore[range].items.size())});
    }
    m_rangeStore[range].items.push_back(item);
    m_rangeStore[range].flags.push_back(flags);
}

uint64_t CRepeatDetector::Pack(SWhere where, unsigned bits) {
    if (where.range == kNowhere) return 0;
    return (uint64_t{where.pos} << bits | where.range) + 1;
}

CRepeatDetector::SWhere CRepeatDetector::Unpack(uint64_t kept, unsigned bits) {
    if (kept == 0) return {};
    --kept;
    return {static_cast<uint32_t>(kept & ((uint64_t{1} << bits) - 1)),
            static_cast<uint32_t>(kept >> bits)};
}

void CRepeatDetector::WidenRanges(size_t count) {
    unsigned bits = m_rangeBits;
    while (bits < 32 && ((count - 1) >> bits) != 0) ++bits;
    if (bits == m_rangeBits) return;
    for (size_t n = 0; n < m_where.size(); ++n) {
        const uint64_t kept = m_where.Get(n);
        if (kept != 0) m_where.Set(n, Pack(Unpack(kept, m_rangeBits), bits));
    }
    m_rangeBits = bits;
}

void CRepeatDetector::CoverWhere(size_t size, bool clear) {
    if (clear) {
        m_where.clear();
        // The ranges are made anew as well.
        m_rangeBits = kFirstRangeBits;
    }
    m_where.Resize(size);
}

void CRepeatDetector::MirrorStore(const NodeStore& passed, const RepeatIndex& index) {
    if (passed.size() < m_where.size()) {
        // Not the list mirrored so far.
        m_rangeStore.clear();
        m_rangeOrder.clear();
        CoverWhere(0, true);
        m_entriesOf.clear();
        m_stale.clear();
        m_staleNodes.clear();
        m_mirrored = 0;
        m_mirrorEntries = 0;
        m_recent = kUnknown;
    }
    for (int n : m_staleNodes) {
        m_stale[n] = false;
        const SWhere w = WhereOf(static_cast<size_t>(n));
        if (w.range == kNowhere) continue;
        m_rangeStore[w.range].items[w.pos].SetHash(TripleDigest(passed[n]));
        m_rangeStore[w.range].dirty = true;
    }
    m_staleNodes.clear();
    CoverWhere(passed.size(), false);
    m_stale.resize(passed.size(), false);

    size_t entries = 0;
    for (const auto& [h, masks] : index) entries += masks.size();
    // The index only grows by appends: a new node goes behind the nodes of its range, so
    // the new entries of a location vector that has more of them are the tail of each of
    // its ranges from the first number not yet mirrored. If the entries then do not add
    // up, the index is taken in anew.
    for (bool anew = false;; anew = true) {
        const int64_t from = static_cast<int64_t>(m_mirrored);
        for (const auto& [h, masks] : index) {
            size_t& known = m_entriesOf[h];
            if (known == masks.size() && !anew) continue;
            known = masks.size();
            for (const CMaskMap::SRange& r : masks.Ranges()) {
                const std::vector<int>& nodes = r.nodes;
                size_t tail = nodes.size();
                if (anew) {
                    tail = 0;
                } else {
                    while (tail > 0 && nodes[tail - 1] >= from) --tail;
                }
                if (tail != nodes.size()) {
                    const uint32_t range = RangeOf(h, r.mask);
                    for (size_t e = tail; e < nodes.size(); ++e) Place(range, nodes[e], passed);
                    m_mirrorEntries += nodes.size() - tail;
                }
            }
        }
        if (anew || m_mirrorEntries == entries) break;
        m_rangeStore.clear();
        m_rangeOrder.clear();
        CoverWhere(passed.size(), true);
        m_entriesOf.clear();
        m_mirrorEntries = 0;
    }
    m_mirrored = passed.size();
}

void CRepeatDetector::MirrorWaiting(const CNodeQueue& waiting) {
    if (m_waitingMirrored && m_taken <= m_waitingHash.size()) {
        m_waitingHash.erase(m_waitingHash.begin(),
                            m_waitingHash.begin() + static_cast<std::ptrdiff_t>(m_taken));
    } else {
        m_waitingHash.clear();
    }
    m_taken = 0;
    // More digests than nodes: waiting did not change as promised; digest it anew.
    if (m_waitingHash.size() > waiting.size()) m_waitingHash.clear();
    for (size_t i = m_waitingHash.size(); i < waiting.size(); ++i)
        m_waitingHash.push_back(TripleDigest(waiting[i]));
    m_waitingMirrored = true;
}

void CRepeatDetector::Reduce(SRange& range, int64_t recent, const NodeStore& passed) {
    constexpr int kUnplaced = -1;
    constexpr int kLeftOut = -2;
    const std::vector<SItem>& items = range.items;
    // The left-out nodes: the range is walked from its newest node back, so the twin table
    // holds the later old nodes of every node met. Twins are told by their 128-bit digest,
    // as the configurations themselves are.
    m_kept.assign(items.size(), kUnplaced);
    m_next.resize(items.size());
    size_t olds = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const int n = items[i].n;
        m_next[i] = n >= 0 && static_cast<size_t>(n) < passed.size()
                        ? passed.NextAt(static_cast<size_t>(n))
                        : -1;
        olds += n >= 0 && n < recent ? 1 : 0;
    }
    size_t size = 16;
    while (size < 2 * olds) size *= 2;
    m_twins.assign(size, -1);
    for (size_t i = items.size(); i-- > 0;) {
        const SItem& item = items[i];
        if (item.n < 0 || item.n >= recent) continue;
        const int next = m_next[i];
        size_t slot = static_cast<size_t>(item.Hash().first ^
                                          hashing::Finalize(static_cast<uint64_t>(next) + 1)) &
                      (size - 1);
        bool twin = false;
        for (; m_twins[slot] != -1; slot = (slot + 1) & (size - 1)) {
            const size_t at = static_cast<size_t>(m_twins[slot]);
            if (items[at].hash == item.hash && m_next[at] == next) {
                twin = true;
                break;
            }
        }
        if (!twin)
            m_twins[slot] = static_cast<int>(i);
        else if (!(range.flags[i] & kNamed))
            m_kept[i] = kLeftOut;
    }
    // The kept nodes in storing order, each next_at target (an older node of the range) by
    // its position among the range's kept nodes: with the number of kept nodes of every
    // range that tells the position among all kept nodes.
    CWordDigest d;
    d.AddSigned(range.h);
    d.Add(range.mask);
    int kept = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const SItem& item = items[i];
        if (item.n < 0 || m_kept[i] != kUnplaced) continue;
        m_kept[i] = kept++;
        d.Add(1);  // one more node
        const Digest hash = item.Hash();
        d.Add(hash.first);
        d.Add(hash.second);
        int target = kUnplaced;
        const int next = m_next[i];
        if ((range.flags[i] & kHasTarget) && next >= 0 &&
            static_cast<size_t>(next) < m_where.size()) {
            // Where the target stands, unless an odd index has mirrored it again elsewhere.
            const SWhere t = WhereOf(static_cast<size_t>(next));
            if (t.range != kNowhere && &m_rangeStore[t.range] == &range) target = m_kept[t.pos];
        }
        d.AddSigned(target);
    }
    d.Add(0);  // end of the range
    range.digest = d.Finish();
    range.dirty = false;
}

CRepeatDetector::Digest CRepeatDetector::ReducedDigest(const NodeStore& passed,
                                                       const CNodeQueue& waiting,
                                                       const RepeatIndex& index,
                                                       size_t clockMapCount) {
    MirrorStore(passed, index);
    MirrorWaiting(waiting);
    const int64_t r = Window();
    // Nodes numbered from here on are among the last r. The ranges of the nodes that
    // crossed this line since the last look are reduced again, with those of the nodes
    // changed or stored since; the others keep their digests.
    const int64_t size = static_cast<int64_t>(passed.size());
    const int64_t recent = size - r;
    if (m_recent != kUnknown && m_recent != recent) {
        const int64_t from = std::max<int64_t>(0, std::min(m_recent, recent));
        const int64_t to = std::min(size, std::max(m_recent, recent));
        for (int64_t n = from; n < to; ++n) {
            const SWhere w = WhereOf(static_cast<size_t>(n));
            if (w.range != kNowhere) m_rangeStore[w.range].dirty = true;
        }
    }
    m_recent = recent;

    // Every list is preceded by its length, so equal streams mean equal configurations (up
    // to a collision of the node and range digests).
    CWordDigest d;
    d.AddSigned(r);
    d.Add(m_waitingHash.size());
    for (const Digest& node : m_waitingHash) {
        d.Add(node.first);
        d.Add(node.second);
    }
    d.Add(m_rangeOrder.size());
    for (const uint32_t at : m_rangeOrder) {
        SRange& range = m_rangeStore[at];
        if (range.dirty) Reduce(range, recent, passed);
        d.Add(range.digest.first);
        d.Add(range.digest.second);
    }
    d.Add(clockMapCount);
    return d.Finish();
}

}  // namespace tempa
