#include "engine/WalkIndex.h"

#include <algorithm>
#include <span>

#include "engine/ModelLookup.h"

namespace tempa {

namespace {

constexpr uint64_t kOwnTag = 0x6F776E0000000001ULL;
constexpr uint64_t kPrefixTag = 0x7072650000000002ULL;
// Clock values up to this size keep value * (period - 1) - priority within 31 bits.
constexpr int32_t kNarrow = 1 << 22;

uint64_t Mix(uint64_t h, uint64_t v) {
    uint64_t z = h ^ (v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

uint64_t HashValues(std::span<const int> values) {
    uint64_t h = values.size();
    for (int v : values) h = Mix(h, static_cast<uint32_t>(v));
    return h;
}

// The period as GetPeriod computes it, without counting.
int PeriodOf(const CState& s) {
    if (s.priorities.empty()) return 0;
    unsigned char largest = 0;
    for (unsigned char p : s.priorities) largest = std::max(largest, p);
    return largest + 1;
}

}  // namespace

// ---- node lists --------------------------------------------------------------------

void CWalkIndex::CLists::Clear() {
    std::vector<SSlot>().swap(m_slots);
    std::vector<std::unique_ptr<SEntry[]>>().swap(m_pages);
    m_entries = 0;
    m_used = 0;
    m_shift = 64;
}

void CWalkIndex::CLists::Grow() {
    const size_t size = m_slots.empty() ? 1024 : m_slots.size() * 2;
    std::vector<SSlot> slots(size);
    int shift = 64;
    for (size_t s = size; s > 1; s >>= 1) --shift;
    std::swap(slots, m_slots);
    m_shift = shift;
    for (const SSlot& old : slots) {
        if (old.head < 0) continue;
        size_t j = Slot(old.tag);
        while (m_slots[j].head >= 0) j = (j + 1) & (m_slots.size() - 1);
        m_slots[j] = old;
    }
}

void CWalkIndex::CLists::Insert(uint64_t key, int32_t node) {
    // Three quarters full at most: probes stay short over slots of eight bytes.
    if ((m_used + 1) * 4 > m_slots.size() * 3) Grow();
    const uint32_t tag = Tag(key);
    size_t i = Slot(tag);
    while (m_slots[i].head >= 0 && m_slots[i].tag != tag) i = (i + 1) & (m_slots.size() - 1);
    if (m_slots[i].head < 0) {
        m_slots[i].tag = tag;
        ++m_used;
    }
    if ((m_entries & (kPage - 1)) == 0) m_pages.push_back(std::make_unique<SEntry[]>(kPage));
    const int32_t entry = static_cast<int32_t>(m_entries++);
    // New nodes carry the highest numbers and go first; a node filed again after a
    // change goes where its number belongs.
    int32_t prev = -1;  // the entry whose next is the link; -1: the list head
    int32_t cur = m_slots[i].head;
    while (cur >= 0 && At(cur).node > node) {
        prev = cur;
        cur = At(cur).next;
    }
    At(entry) = {node, cur};
    if (prev < 0)
        m_slots[i].head = entry;
    else
        At(prev).next = entry;
}

int32_t CWalkIndex::CLists::Head(uint64_t key) const {
    if (m_slots.empty()) return -1;
    const uint32_t tag = Tag(key);
    for (size_t i = Slot(tag);; i = (i + 1) & (m_slots.size() - 1)) {
        if (m_slots[i].head < 0) return -1;
        if (m_slots[i].tag == tag) return m_slots[i].head;
    }
}

// ---- filing --------------------------------------------------------------------------

void CWalkIndex::SetActive(bool on) {
    m_active = on;
    if (!on) Clear();
}

void CWalkIndex::Clear() {
    m_broken = false;
    m_bucketOf.clear();
    m_buckets.clear();
    m_valueGroups.clear();
    m_periodGroups.clear();
    m_refs.clear();
    m_lists.Clear();
}

void CWalkIndex::InsertSorted(std::vector<int32_t>& list, int32_t n) {
    if (list.empty() || list.back() < n) {
        list.push_back(n);
        return;
    }
    list.insert(std::lower_bound(list.begin(), list.end(), n), n);
}

void CWalkIndex::EraseValue(std::vector<int32_t>& list, int32_t n) {
    const auto it = std::lower_bound(list.begin(), list.end(), n);
    if (it != list.end() && *it == n) list.erase(it);
}

bool CWalkIndex::Keys(const SBucket& bk, uint32_t g, const CState& s, uint64_t& groupKey,
                      std::vector<uint64_t>& prefixKeys) const {
    prefixKeys.clear();
    const int p = m_periodGroups[g].period;
    bool anyHeld = false;
    for (char h : bk.held) anyHeld = anyHeld || h;
    const int64_t D = anyHeld ? p - 1 : p;
    uint64_t key = Mix(0x5EED, g);
    if (D <= 0) {
        // No clock moves: only an equal node is related.
        for (int j = 0; j < bk.slots; ++j) {
            key = Mix(key, static_cast<uint32_t>(s.clockValues[j]));
            key = Mix(key, s.priorities[j]);
        }
        groupKey = key;
        prefixKeys.push_back(key);
        return true;
    }
    // Held clocks exactly; the others' priorities relative to the first of them (a delay
    // shifts them all alike, modulo D).
    int first = -1;
    for (int j = 0; j < bk.slots; ++j) {
        if (bk.held[j]) {
            key = Mix(key, static_cast<uint32_t>(s.clockValues[j]));
            key = Mix(key, 0x100u + s.priorities[j]);
            continue;
        }
        // An unnormalised priority does not move as the line below assumes.
        if (s.priorities[j] >= D) return false;
        if (first < 0) first = j;
        key = Mix(key, static_cast<uint64_t>((s.priorities[j] - s.priorities[first] + D) % D));
    }
    groupKey = key;
    // The clocks below their Max, by t = value * D - priority - Max * D, and their
    // differences of t to the first.
    struct SClock {
        int64_t t;
        int slot;
    };
    SClock below[64];
    int count = 0;
    std::vector<SClock> many;
    for (int j = 0; j < bk.slots; ++j) {
        if (bk.held[j] || (bk.hasMax[j] && s.clockValues[j] >= bk.max[j])) continue;
        const int64_t t = static_cast<int64_t>(s.clockValues[j]) * D - s.priorities[j] -
                          (bk.hasMax[j] ? bk.max[j] * D : 0);
        if (count < 64) {
            below[count++] = {t, j};
        } else {
            if (many.empty()) many.assign(below, below + 64);
            many.push_back({t, j});
        }
    }
    SClock* begin = many.empty() ? below : many.data();
    SClock* end = many.empty() ? below + count : many.data() + many.size();
    std::sort(begin, end, [](const SClock& x, const SClock& y) {
        return x.t != y.t ? x.t < y.t : x.slot < y.slot;
    });
    prefixKeys.push_back(key);
    for (SClock* c = begin; c != end; ++c) {
        key = Mix(key, static_cast<uint64_t>(c->slot));
        key = Mix(key, static_cast<uint64_t>(c->t - begin->t));
        prefixKeys.push_back(key);
    }
    return true;
}

uint32_t CWalkIndex::PeriodGroup(uint32_t bucket, const CState& s, int period, bool create) {
    SBucket& bk = m_buckets[bucket];
    const auto found = bk.valueGroups.find(HashValues(s.values));
    if (found == bk.valueGroups.end()) return UINT32_MAX;
    for (uint32_t vg : found->second) {
        if (m_valueGroups[vg].values != s.values) continue;
        for (uint32_t g : m_valueGroups[vg].periods)
            if (m_periodGroups[g].period == period) return g;
        if (!create) return UINT32_MAX;
        SPeriodGroup group;
        group.valueGroup = vg;
        group.period = period;
        group.value.resize(bk.slots);
        group.priority.resize(bk.slots);
        group.sorted.resize(bk.slots);
        group.sortedBlocks.assign(bk.slots, 0);
        m_periodGroups.push_back(std::move(group));
        const uint32_t g = static_cast<uint32_t>(m_periodGroups.size()) - 1;
        m_valueGroups[vg].periods.push_back(g);
        return g;
    }
    return UINT32_MAX;
}

void CWalkIndex::File(int32_t n, const CState& s) {
    SRef& ref = m_refs[n];
    const SBucket& bk = m_buckets[ref.bucket];
    if (bk.slots == 0) return;
    const uint32_t g = PeriodGroup(ref.bucket, s, PeriodOf(s), true);
    ref.group = g;
    SPeriodGroup& group = m_periodGroups[g];
    const auto at = std::lower_bound(group.nodes.begin(), group.nodes.end(), n);
    const size_t pos = static_cast<size_t>(at - group.nodes.begin());
    group.nodes.insert(at, n);
    for (int j = 0; j < bk.slots; ++j) {
        group.value[j].insert(group.value[j].begin() + pos, s.clockValues[j]);
        group.priority[j].insert(group.priority[j].begin() + pos, s.priorities[j]);
        group.sortedBlocks[j] = std::min(group.sortedBlocks[j], pos / kBlock);
        if (s.clockValues[j] > kNarrow || s.clockValues[j] < -kNarrow) group.narrow = false;
    }
    uint64_t groupKey = 0;
    if (!Keys(bk, g, s, groupKey, m_scratchKeys)) {
        InsertSorted(group.always, n);
        return;
    }
    // Under every prefix of its list (for later nodes looking back) and under the whole
    // list (for earlier ones looking forward).
    for (uint64_t k : m_scratchKeys) m_lists.Insert(Mix(k, kPrefixTag), n);
    m_lists.Insert(Mix(m_scratchKeys.back(), kOwnTag), n);
}

void CWalkIndex::Add(int64_t h, uint64_t mask, int32_t n, const CNode& node, const ClockMap& clocks,
                     const std::vector<CVariable>& variables, int varNumber) {
    if (!m_active || n < 0) return;
    auto [it, created] = m_bucketOf.try_emplace({h, mask}, static_cast<uint32_t>(m_buckets.size()));
    if (created) {
        m_buckets.emplace_back();
        SBucket& bk = m_buckets.back();
        bk.slots = static_cast<int>(clocks.size());
        bk.values = static_cast<int>(node.state.values.size());
        bk.held.assign(bk.slots, 0);
        bk.max.assign(bk.slots, 0);
        bk.hasMax.assign(bk.slots, 0);
        std::vector<char> seen(bk.slots, 0);
        for (const auto& [id, slot] : clocks) {
            if (slot < 0 || slot >= bk.slots || seen[slot]) {
                bk.usable = false;
                break;
            }
            seen[slot] = 1;
            const int64_t e = static_cast<int64_t>(id) - varNumber - 1;
            bk.held[slot] = e >= 0 && e < 64 && ((mask >> e) & 1u);
            if (const CVariable* v = FindVariable(variables, id)) {
                bk.max[slot] = v->Max;
                bk.hasMax[slot] = 1;
            }
        }
    }
    AddToBucket(it->second, n, node);
}

void CWalkIndex::AddBeside(int32_t sibling, int32_t n, const CNode& node) {
    if (!m_active || n < 0) return;
    if (sibling < 0 || static_cast<size_t>(sibling) >= m_refs.size() ||
        m_refs[sibling].bucket == UINT32_MAX) {
        // A node the index cannot place would be missing from its counts.
        m_broken = true;
        return;
    }
    AddToBucket(m_refs[sibling].bucket, n, node);
}

void CWalkIndex::AddToBucket(uint32_t b, int32_t n, const CNode& node) {
    if (static_cast<size_t>(n) >= m_refs.size()) m_refs.resize(static_cast<size_t>(n) + 1);
    m_refs[n].bucket = b;
    SBucket& bk = m_buckets[b];
    if (!bk.usable) return;
    const CState& s = node.state;
    if (static_cast<int>(s.values.size()) != bk.values ||
        static_cast<int>(s.clockValues.size()) != bk.slots ||
        static_cast<int>(s.priorities.size()) != bk.slots) {
        // The walk of this bucket goes entry by entry from now on.
        bk.usable = false;
        return;
    }
    // New nodes carry the highest numbers, so positions in these lists never move.
    if (!bk.nodes.empty() && bk.nodes.back() >= n) {
        bk.usable = false;
        return;
    }
    bk.nodes.push_back(n);
    std::vector<uint32_t>& candidates = bk.valueGroups[HashValues(s.values)];
    uint32_t vg = UINT32_MAX;
    for (uint32_t c : candidates)
        if (m_valueGroups[c].values == s.values) vg = c;
    if (vg == UINT32_MAX) {
        SValueGroup group;
        group.bucket = b;
        group.values = s.values;
        m_valueGroups.push_back(std::move(group));
        vg = static_cast<uint32_t>(m_valueGroups.size()) - 1;
        candidates.push_back(vg);
    }
    std::vector<int32_t>& sameValues = m_valueGroups[vg].nodes;
    if (!sameValues.empty() && sameValues.back() >= n) {
        bk.usable = false;
        return;
    }
    sameValues.push_back(n);
    File(n, s);
}

void CWalkIndex::Update(int32_t n, const CNode& node) {
    if (!m_active || n < 0 || static_cast<size_t>(n) >= m_refs.size()) return;
    SRef& ref = m_refs[n];
    if (ref.bucket == UINT32_MAX || !m_buckets[ref.bucket].usable) return;
    const SBucket& bk = m_buckets[ref.bucket];
    const CState& s = node.state;
    if (static_cast<int>(s.clockValues.size()) != bk.slots ||
        static_cast<int>(s.priorities.size()) != bk.slots) {
        m_buckets[ref.bucket].usable = false;
        return;
    }
    if (ref.group != UINT32_MAX) {
        SPeriodGroup& group = m_periodGroups[ref.group];
        const auto at = std::lower_bound(group.nodes.begin(), group.nodes.end(), n);
        if (at != group.nodes.end() && *at == n) {
            const size_t pos = static_cast<size_t>(at - group.nodes.begin());
            group.nodes.erase(at);
            for (int j = 0; j < bk.slots; ++j) {
                group.value[j].erase(group.value[j].begin() + pos);
                group.priority[j].erase(group.priority[j].begin() + pos);
                group.sortedBlocks[j] = std::min(group.sortedBlocks[j], pos / kBlock);
            }
        }
        EraseValue(group.always, n);
        ref.group = UINT32_MAX;
    }
    // The lists keep the node under its old keys too; that only adds a candidate.
    File(n, s);
}

size_t CWalkIndex::BucketPosition(int32_t n) const {
    const std::vector<int32_t>& nodes = m_buckets[m_refs[n].bucket].nodes;
    return static_cast<size_t>(std::lower_bound(nodes.begin(), nodes.end(), n) - nodes.begin());
}

size_t CWalkIndex::ValuesPosition(int32_t n) const {
    const std::vector<int32_t>& nodes =
        m_valueGroups[m_periodGroups[m_refs[n].group].valueGroup].nodes;
    return static_cast<size_t>(std::lower_bound(nodes.begin(), nodes.end(), n) - nodes.begin());
}

// ---- planning a walk -------------------------------------------------------------------

CWalkIndex::EPlan CWalkIndex::Plan(int64_t h, uint64_t mask, const CNode& a, const ClockMap& clocks,
                                   SPlan& plan) {
    plan.sameValues = nullptr;
    plan.samePeriod = nullptr;
    plan.chains.clear();
    plan.always = 0;
    plan.extra = -1;
    plan.last = INT32_MAX;
    if (!m_active || m_broken) return EPlan::kEntries;
    const auto it = m_bucketOf.find({h, mask});
    // Every node stored during the generation is filed: a bucket not met has none.
    if (it == m_bucketOf.end()) return EPlan::kEmpty;
    const uint32_t b = it->second;
    const SBucket& bk = m_buckets[b];
    const CState& s = a.state;
    if (!bk.usable || static_cast<int>(s.values.size()) != bk.values ||
        static_cast<int>(s.clockValues.size()) != bk.slots ||
        static_cast<int>(s.priorities.size()) != bk.slots ||
        static_cast<int>(clocks.size()) != bk.slots)
        return EPlan::kEntries;
    // The clocks a's delays hold must be those the bucket's nodes are filed by.
    int held = 0;
    for (int j = 0; j < bk.slots; ++j) held += bk.held[j];
    m_scratchSeen.assign(bk.slots, 0);
    int found = 0;
    for (int id : a.resets) {
        const auto c = clocks.find(id);
        if (c == clocks.end()) continue;
        const int slot = c->second;
        if (slot < 0 || slot >= bk.slots || !bk.held[slot]) return EPlan::kEntries;
        if (!m_scratchSeen[slot]) ++found;
        m_scratchSeen[slot] = 1;
    }
    if (found != held) return EPlan::kEntries;

    plan.bucket = &bk.nodes;
    const auto vgs = bk.valueGroups.find(HashValues(s.values));
    if (vgs == bk.valueGroups.end()) return EPlan::kPlanned;
    uint32_t vg = UINT32_MAX;
    for (uint32_t c : vgs->second)
        if (m_valueGroups[c].values == s.values) vg = c;
    if (vg == UINT32_MAX) return EPlan::kPlanned;
    plan.sameValues = &m_valueGroups[vg].nodes;
    if (bk.slots == 0) return EPlan::kPlanned;

    const int p = PeriodOf(s);
    plan.period = p;
    uint32_t g = UINT32_MAX;
    for (uint32_t c : m_valueGroups[vg].periods)
        if (m_periodGroups[c].period == p) g = c;
    if (g == UINT32_MAX) return EPlan::kPlanned;
    const SPeriodGroup& group = m_periodGroups[g];
    plan.samePeriod = &group.nodes;
    plan.group = g;
    plan.bucketIndex = b;
    plan.noResets = a.resets.empty();
    plan.divisor = held > 0 ? p - 1 : p;

    // The offset's reference entry: slot 0 and the period without reset clocks; with
    // them the first slot of priority 0 (slot 0 when there is none) and period - 1.
    plan.refSlot = 0;
    plan.multiplier = static_cast<uint32_t>(p);
    if (!a.resets.empty()) {
        plan.multiplier -= 1;
        for (int j = 0; j < bk.slots; ++j) {
            if (s.priorities[j] == 0) {
                plan.refSlot = j;
                break;
            }
        }
    }
    plan.refValue = static_cast<uint32_t>(s.clockValues[plan.refSlot]);
    plan.refPriority = s.priorities[plan.refSlot];

    uint64_t groupKey = 0;
    if (!Keys(bk, g, s, groupKey, m_scratchKeys)) return EPlan::kEntries;
    plan.chains.clear();
    // Later nodes on a's line: filed under one of a's prefixes as their whole list.
    for (uint64_t k : m_scratchKeys) plan.chains.push_back(m_lists.Head(Mix(k, kOwnTag)));
    if (a.resets.empty()) {
        // Without reset clocks the newest node that a lies at or behind covers it.
        plan.extra = NewestNonNegative(plan);
    } else {
        // Earlier nodes on a's line: a's whole list is one of their prefixes.
        plan.chains.push_back(m_lists.Head(Mix(m_scratchKeys.back(), kPrefixTag)));
    }
    plan.always = group.always.size();
    return EPlan::kPlanned;
}

int32_t CWalkIndex::NextCandidate(SPlan& plan) const {
    if (!plan.samePeriod) return -1;
    const SPeriodGroup& group = m_periodGroups[plan.group];
    for (;;) {
        // The largest node number at the front of any source; every list is newest first.
        int32_t best = plan.extra;
        for (int32_t e : plan.chains)
            if (e >= 0) best = std::max(best, m_lists.Node(e));
        if (plan.always > 0) best = std::max(best, group.always[plan.always - 1]);
        if (best < 0) return -1;
        for (int32_t& e : plan.chains)
            while (e >= 0 && m_lists.Node(e) >= best) e = m_lists.Next(e);
        while (plan.always > 0 && group.always[plan.always - 1] >= best) --plan.always;
        if (plan.extra >= best) plan.extra = -1;
        // A node filed again after a change may still stand in lists of an old key.
        if (best >= plan.last) continue;
        plan.last = best;
        if (static_cast<size_t>(best) < m_refs.size() && m_refs[best].group == plan.group)
            return best;
    }
}

bool CWalkIndex::Related(const SPlan& plan, const CNode& a, const CNode& b) const {
    const SBucket& bk = m_buckets[plan.bucketIndex];
    const CState& x = a.state;
    const CState& y = b.state;
    const uint32_t d =
        (plan.refValue - static_cast<uint32_t>(y.clockValues[plan.refSlot])) * plan.multiplier -
        plan.refPriority + y.priorities[plan.refSlot];
    const int32_t offset = static_cast<int32_t>(d);
    // Without reset clocks a node at or behind the stored one is covered (2d).
    if (plan.noResets && offset >= 0) return true;
    // The earlier of the two, delayed by |offset| steps, must equal the later one.
    const CState& from = offset < 0 ? x : y;
    const CState& to = offset < 0 ? y : x;
    const int64_t steps = offset < 0 ? -static_cast<int64_t>(offset) : offset;
    // The delay moves nothing for no steps or a divisor of 0 (as NextByDelay_AA).
    const int64_t D = plan.divisor;
    const bool moves = steps != 0 && plan.period != 0 && D != 0;
    // 32-bit step counts: -offset of the most negative offset wraps to itself.
    const int64_t k = static_cast<int32_t>(static_cast<uint32_t>(steps));
    const int64_t q = moves ? k / D : 0;
    const int64_t r = moves ? k % D : 0;
    for (int j = 0; j < bk.slots; ++j) {
        const int64_t p = from.priorities[j];
        if (!moves || bk.held[j]) {
            if (from.clockValues[j] != to.clockValues[j] || from.priorities[j] != to.priorities[j])
                return false;
            continue;
        }
        int64_t value = static_cast<int64_t>(from.clockValues[j]) + q + (p < r ? 1 : 0);
        if (bk.hasMax[j] && value >= bk.max[j]) value = bk.max[j];
        if (static_cast<int32_t>(static_cast<uint32_t>(value)) != to.clockValues[j]) return false;
        int64_t rotated = p - r;
        if (rotated < 0) rotated += D;
        if (rotated < 0 || rotated >= D) rotated = (rotated % D + D) % D;
        if (static_cast<unsigned char>(rotated) != to.priorities[j]) return false;
    }
    return true;
}

void CWalkIndex::SortBlocks(SPeriodGroup& group, int slot, size_t end) {
    std::vector<int32_t>& sorted = group.sorted[slot];
    if (sorted.size() < end * kBlock) sorted.resize(end * kBlock);
    const int32_t m = group.period - 1;
    for (size_t b = group.sortedBlocks[slot]; b < end; ++b) {
        for (size_t i = b * kBlock; i < (b + 1) * kBlock; ++i)
            sorted[i] = group.value[slot][i] * m - group.priority[slot][i];
        std::sort(sorted.begin() + static_cast<ptrdiff_t>(b * kBlock),
                  sorted.begin() + static_cast<ptrdiff_t>((b + 1) * kBlock));
    }
    group.sortedBlocks[slot] = std::max(group.sortedBlocks[slot], end);
}

size_t CWalkIndex::CountNegative(const SPlan& plan, size_t begin, size_t end) {
    SPeriodGroup& group = m_periodGroups[plan.group];
    const int32_t* value = group.value[plan.refSlot].data();
    const uint8_t* priority = group.priority[plan.refSlot].data();
    auto linear = [&](size_t from, size_t to) {
        size_t negative = 0;
        for (size_t i = from; i < to; ++i) {
            const uint32_t d = (plan.refValue - static_cast<uint32_t>(value[i])) * plan.multiplier -
                               plan.refPriority + priority[i];
            negative += static_cast<uint32_t>(d) >> 31;
        }
        return negative;
    };
    const int32_t ref = static_cast<int32_t>(plan.refValue);
    const size_t first = begin / kBlock + 1;  // the first whole block
    const size_t last = end / kBlock;         // one past the last whole block
    // Offsets that cannot wrap in 32 bits: d < 0 exactly when the member's
    // value * (period - 1) - priority exceeds the new node's.
    if (!group.narrow || ref > kNarrow || ref < -kNarrow ||
        plan.multiplier != static_cast<uint32_t>(group.period - 1) || first >= last)
        return linear(begin, end);
    SortBlocks(group, plan.refSlot, last);
    const int32_t key =
        ref * static_cast<int32_t>(plan.multiplier) - static_cast<int32_t>(plan.refPriority);
    size_t negative = linear(begin, first * kBlock) + linear(last * kBlock, end);
    const std::vector<int32_t>& sorted = group.sorted[plan.refSlot];
    for (size_t b = first; b < last; ++b) {
        const auto from = sorted.begin() + static_cast<ptrdiff_t>(b * kBlock);
        const auto above = std::upper_bound(from, from + kBlock, key);
        negative += static_cast<size_t>(from + kBlock - above);
    }
    return negative;
}

int32_t CWalkIndex::NewestNonNegative(const SPlan& plan) const {
    const SPeriodGroup& group = m_periodGroups[plan.group];
    const int32_t* value = group.value[plan.refSlot].data();
    const uint8_t* priority = group.priority[plan.refSlot].data();
    for (size_t i = group.nodes.size(); i-- > 0;) {
        const uint32_t d = (plan.refValue - static_cast<uint32_t>(value[i])) * plan.multiplier -
                           plan.refPriority + priority[i];
        if (static_cast<int32_t>(d) >= 0) return group.nodes[i];
    }
    return -1;
}

}  // namespace tempa
