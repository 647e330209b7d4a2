#include "engine/WalkIndex.h"

#include <algorithm>
#include <span>

#include "engine/Hashing.h"
#include "engine/ModelLookup.h"
#include "engine/NodeStore.h"

namespace tempa {

namespace {

uint64_t HashValues(std::span<const int> values) {
    uint64_t h = values.size();
    for (int v : values) h = hashing::Combine(h, static_cast<uint32_t>(v));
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
    m_trie.Clear();
    m_twinSetOf.clear();
    m_twinSets.clear();
    m_freeTwinSets.clear();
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

bool CWalkIndex::Keys(const SBucket& bk, uint32_t g, const CState& s, uint64_t& key,
                      std::vector<uint32_t>& labels) const {
    labels.clear();
    const int p = m_periodGroups[g].period;
    bool anyHeld = false;
    for (char h : bk.held) anyHeld = anyHeld || h;
    const int64_t D = anyHeld ? p - 1 : p;
    key = hashing::Combine(0x5EED, g);
    if (D <= 0) {
        // No clock moves: only an equal node is related.
        for (int j = 0; j < bk.slots; ++j) {
            key = hashing::Combine(key, static_cast<uint32_t>(s.clockValues[j]));
            key = hashing::Combine(key, s.priorities[j]);
        }
        return true;
    }
    // Held clocks exactly; the others' priorities relative to the first of them (a delay
    // shifts them all alike, modulo D).
    int first = -1;
    for (int j = 0; j < bk.slots; ++j) {
        if (bk.held[j]) {
            key = hashing::Combine(key, static_cast<uint32_t>(s.clockValues[j]));
            key = hashing::Combine(key, 0x100u + s.priorities[j]);
            continue;
        }
        // An unnormalised priority does not move as the line below assumes.
        if (s.priorities[j] >= D) return false;
        if (first < 0) first = j;
        key = hashing::Combine(
            key, static_cast<uint64_t>((s.priorities[j] - s.priorities[first] + D) % D));
    }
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
    for (SClock* c = begin; c != end; ++c) {
        const uint64_t label = hashing::Combine(static_cast<uint64_t>(c->slot),
                                                static_cast<uint64_t>(c->t - begin->t));
        labels.push_back(static_cast<uint32_t>(label ^ (label >> 32)));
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
        // Group numbers must stay below kInBucket.
        if (!create || m_periodGroups.size() >= kInBucket) return UINT32_MAX;
        SValueGroup& values = m_valueGroups[vg];
        if (!values.listed && !values.periods.empty()) {
            // A second period group: the value group keeps a list of its own.
            values.nodes = m_periodGroups[values.periods[0]].nodes;
            values.listed = true;
            m_scratchMissing = true;
        }
        SPeriodGroup group;
        group.valueGroup = vg;
        group.period = period;
        group.slots = bk.slots;
        group.multiplier = static_cast<uint32_t>(period) - (bk.resets ? 1u : 0u);
        group.cells.Reset(bk.slots);
        m_periodGroups.push_back(std::move(group));
        const uint32_t g = static_cast<uint32_t>(m_periodGroups.size()) - 1;
        m_valueGroups[vg].periods.push_back(g);
        return g;
    }
    return UINT32_MAX;
}

void CWalkIndex::SetRef(int32_t n, uint32_t ref) {
    const size_t i = static_cast<size_t>(n);
    if (i >= m_refs.size()) m_refs.Resize(i + 1);
    m_refs.Set(i, PackRef(ref));
}

void CWalkIndex::File(int32_t n, uint32_t b, const CState& s) {
    SetRef(n, kInBucket | b);
    const SBucket& bk = m_buckets[b];
    if (bk.slots == 0) return;
    m_scratchMissing = false;
    const uint32_t g = PeriodGroup(b, s, PeriodOf(s), true);
    if (g == UINT32_MAX) {
        // A node the index cannot place would be missing from its counts.
        m_broken = true;
        return;
    }
    SPeriodGroup& group = m_periodGroups[g];
    // n is in no list of its value group while that is the list of its period groups.
    if (m_scratchMissing) InsertSorted(m_valueGroups[group.valueGroup].nodes, n);
    SetRef(n, g);
    const auto at = std::lower_bound(group.nodes.begin(), group.nodes.end(), n);
    const size_t pos = static_cast<size_t>(at - group.nodes.begin());
    group.nodes.insert(at, n);
    group.cells.Insert(pos, group.nodes.size() - 1, group.multiplier, s);
    uint32_t t = CDelayLineTree::kNone;
    if (!TreeNode(bk, g, s, true, t)) {
        InsertSorted(group.always, n);
        return;
    }
    FileTwin(t, g, n, s);
}

bool CWalkIndex::TreeNode(const SBucket& bk, uint32_t g, const CState& s, bool create,
                          uint32_t& t) {
    uint64_t root = 0;
    if (!Keys(bk, g, s, root, m_scratchLabels)) return false;
    // Once, under its whole list: later nodes find it on the path of their own list,
    // earlier ones below the end of theirs.
    t = m_trie.Root(root, create);
    for (size_t i = 0; i < m_scratchLabels.size() && t != CDelayLineTree::kNone; ++i)
        t = m_trie.Child(t, m_scratchLabels[i], create, create && i + 1 < m_scratchLabels.size());
    return true;
}

bool CWalkIndex::SameClocks(int32_t m, uint32_t g, const CState& s) {
    if (!m_store || m < 0 || static_cast<size_t>(m) >= m_store->size() || Ref(m) != g) return false;
    m_store->GetClocks(static_cast<size_t>(m), m_scratchClocks);
    return m_scratchClocks.clockValues == s.clockValues &&
           m_scratchClocks.priorities == s.priorities;
}

void CWalkIndex::FileTwin(uint32_t t, uint32_t g, int32_t n, const CState& s) {
    // The twin is looked for among the newest nodes that stand in t only: one missed
    // leaves the node filed alone, which adds a candidate and changes no count.
    int32_t newest = -1;
    int32_t chain = m_trie.Head(t);
    for (size_t looked = 0; chain != -1 && looked < kTwinLooks; ++looked) {
        const int32_t m = m_trie.Node(chain);
        if (m != n && SameClocks(m, g, s)) {
            newest = m;
            break;
        }
        chain = m_trie.Next(chain);
    }
    if (newest < 0) {
        m_trie.File(t, n);
        return;
    }
    uint32_t set;
    if (const auto found = m_twinSetOf.find(newest); found != m_twinSetOf.end()) {
        set = found->second;
    } else {
        if (m_freeTwinSets.empty()) {
            set = static_cast<uint32_t>(m_twinSets.size());
            m_twinSets.emplace_back();
        } else {
            set = m_freeTwinSets.back();
            m_freeTwinSets.pop_back();
        }
        m_twinSets[set].assign(1, newest);
        m_twinSetOf[newest] = set;
    }
    InsertSorted(m_twinSets[set], n);
    m_twinSetOf[n] = set;
    if (n > newest) {
        m_trie.Unfile(t, newest);
        m_trie.File(t, n);
    }
}

void CWalkIndex::UnfileTwin(uint32_t t, int32_t n) {
    const auto found = m_twinSetOf.find(n);
    if (found == m_twinSetOf.end()) {
        if (t != CDelayLineTree::kNone) m_trie.Unfile(t, n);
        return;
    }
    const uint32_t set = found->second;
    std::vector<int32_t>& twins = m_twinSets[set];
    m_twinSetOf.erase(found);
    const bool stands = twins.back() == n;
    EraseValue(twins, n);
    if (stands && t != CDelayLineTree::kNone) {
        // The newest twin left takes its place.
        m_trie.Unfile(t, n);
        m_trie.File(t, twins.back());
    }
    if (twins.size() == 1) {
        m_twinSetOf.erase(twins.back());
        twins.clear();
        m_freeTwinSets.push_back(set);
    }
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
        bk.resets = !node.resets.empty();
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
    const uint32_t b = sibling < 0 ? UINT32_MAX : BucketOfRef(Ref(sibling));
    if (b == UINT32_MAX) {
        // A node the index cannot place would be missing from its counts.
        m_broken = true;
        return;
    }
    AddToBucket(b, n, node);
}

void CWalkIndex::AddToBucket(uint32_t b, int32_t n, const CNode& node) {
    if (n == INT32_MAX) {
        // Own lists keep a single node as -2 - n.
        m_broken = true;
        return;
    }
    SetRef(n, kInBucket | b);
    SBucket& bk = m_buckets[b];
    if (!bk.usable) return;
    const CState& s = node.state;
    if (static_cast<int>(s.values.size()) != bk.values ||
        static_cast<int>(s.clockValues.size()) != bk.slots ||
        static_cast<int>(s.priorities.size()) != bk.slots || node.resets.empty() == bk.resets) {
        // The walk of this bucket goes entry by entry from now on.
        bk.usable = false;
        return;
    }
    // New nodes carry the highest numbers, so positions in these lists never move.
    const std::vector<int32_t>& inBucket = BucketNodes(b);
    if (!inBucket.empty() && inBucket.back() >= n) {
        bk.usable = false;
        return;
    }
    std::vector<uint32_t>& candidates = bk.valueGroups[HashValues(s.values)];
    uint32_t vg = UINT32_MAX;
    for (uint32_t c : candidates)
        if (m_valueGroups[c].values == s.values) vg = c;
    if (vg == UINT32_MAX) {
        if (bk.firstValueGroup != UINT32_MAX && !bk.listed) {
            // A second value group: the bucket keeps a list of its own.
            bk.nodes = ValueNodes(bk.firstValueGroup);
            bk.listed = true;
        }
        SValueGroup group;
        group.bucket = b;
        group.values = s.values;
        group.listed = bk.slots == 0;
        m_valueGroups.push_back(std::move(group));
        vg = static_cast<uint32_t>(m_valueGroups.size()) - 1;
        candidates.push_back(vg);
        if (bk.firstValueGroup == UINT32_MAX) bk.firstValueGroup = vg;
    }
    if (bk.listed) bk.nodes.push_back(n);
    SValueGroup& values = m_valueGroups[vg];
    const std::vector<int32_t>& sameValues = ValueNodes(vg);
    if (!sameValues.empty() && sameValues.back() >= n) {
        bk.usable = false;
        return;
    }
    if (values.listed) values.nodes.push_back(n);
    File(n, b, s);
}

void CWalkIndex::Update(int32_t n, const CState& before, const CNode& node) {
    if (!m_active || n < 0) return;
    const uint32_t ref = Ref(n);
    const uint32_t b = BucketOfRef(ref);
    if (b == UINT32_MAX || !m_buckets[b].usable) return;
    const SBucket& bk = m_buckets[b];
    const CState& s = node.state;
    if (static_cast<int>(s.clockValues.size()) != bk.slots ||
        static_cast<int>(s.priorities.size()) != bk.slots ||
        static_cast<int>(before.clockValues.size()) != bk.slots ||
        static_cast<int>(before.priorities.size()) != bk.slots) {
        m_buckets[b].usable = false;
        return;
    }
    if (!(ref & kInBucket)) {
        // Out of the tree under its old clock arrays (a node filed without a key is in
        // the always-list only).
        uint32_t t = CDelayLineTree::kNone;
        if (TreeNode(bk, ref, before, false, t)) UnfileTwin(t, n);
        SPeriodGroup& group = m_periodGroups[ref];
        const auto at = std::lower_bound(group.nodes.begin(), group.nodes.end(), n);
        if (at != group.nodes.end() && *at == n) {
            const size_t pos = static_cast<size_t>(at - group.nodes.begin());
            group.nodes.erase(at);
            group.cells.Erase(pos, group.nodes.size() + 1);
        }
        EraseValue(group.always, n);
    }
    File(n, b, s);
}

size_t CWalkIndex::BucketPosition(int32_t n) const {
    const std::vector<int32_t>& nodes = BucketNodes(BucketOfRef(Ref(n)));
    return static_cast<size_t>(std::lower_bound(nodes.begin(), nodes.end(), n) - nodes.begin());
}

size_t CWalkIndex::ValuesPosition(int32_t n) const {
    const std::vector<int32_t>& nodes = ValueNodes(m_periodGroups[Ref(n)].valueGroup);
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
        static_cast<int>(clocks.size()) != bk.slots || a.resets.empty() == bk.resets)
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

    plan.bucket = &BucketNodes(b);
    const auto vgs = bk.valueGroups.find(HashValues(s.values));
    if (vgs == bk.valueGroups.end()) return EPlan::kPlanned;
    uint32_t vg = UINT32_MAX;
    for (uint32_t c : vgs->second)
        if (m_valueGroups[c].values == s.values) vg = c;
    if (vg == UINT32_MAX) return EPlan::kPlanned;
    plan.sameValues = &ValueNodes(vg);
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

    uint64_t key = 0;
    if (!Keys(bk, g, s, key, m_scratchLabels)) return EPlan::kEntries;
    plan.chains.clear();
    // Later nodes on a's line: their whole list is one of a's prefixes.
    uint32_t t = m_trie.Root(key, false);
    for (size_t i = 0; t != CDelayLineTree::kNone; ++i) {
        if (m_trie.Head(t) != -1) plan.chains.push_back(m_trie.Head(t));
        if (i == m_scratchLabels.size()) break;
        t = m_trie.Child(t, m_scratchLabels[i], false, false);
    }
    if (a.resets.empty()) {
        // Without reset clocks the newest node that a lies at or behind covers it.
        plan.extra = NewestNonNegative(plan);
    } else if (t != CDelayLineTree::kNone) {
        // Earlier nodes on a's line: their list begins with a's whole list.
        m_trie.Descendants(t, plan.chains, m_scratchStack);
    }
    if (plan.chains.size() > kScanned)
        std::make_heap(plan.chains.begin(), plan.chains.end(),
                       [this](int32_t x, int32_t y) { return m_trie.Node(x) < m_trie.Node(y); });
    plan.always = group.always.size();
    return EPlan::kPlanned;
}

int32_t CWalkIndex::NextCandidate(SPlan& plan) const {
    if (!plan.samePeriod) return -1;
    const SPeriodGroup& group = m_periodGroups[plan.group];
    // Many chains form a heap with the newest node on top; a few are scanned.
    const auto older = [this](int32_t x, int32_t y) { return m_trie.Node(x) < m_trie.Node(y); };
    std::vector<int32_t>& chains = plan.chains;
    for (;;) {
        // The largest node number at the front of any source; every list is newest first.
        int32_t best = plan.extra;
        const bool heap = chains.size() > kScanned;
        if (heap) {
            best = std::max(best, m_trie.Node(chains.front()));
        } else {
            for (int32_t e : chains)
                if (e != -1) best = std::max(best, m_trie.Node(e));
        }
        if (plan.always > 0) best = std::max(best, group.always[plan.always - 1]);
        if (best < 0) return -1;
        if (heap) {
            while (!chains.empty() && m_trie.Node(chains.front()) >= best) {
                std::pop_heap(chains.begin(), chains.end(), older);
                int32_t& e = chains.back();
                while (e != -1 && m_trie.Node(e) >= best) e = m_trie.Next(e);
                if (e == -1)
                    chains.pop_back();
                else
                    std::push_heap(chains.begin(), chains.end(), older);
            }
        } else {
            for (int32_t& e : chains)
                while (e != -1 && m_trie.Node(e) >= best) e = m_trie.Next(e);
        }
        while (plan.always > 0 && group.always[plan.always - 1] >= best) --plan.always;
        if (plan.extra >= best) plan.extra = -1;
        // A node filed again after a change may still stand in lists of an old key.
        if (best >= plan.last) continue;
        plan.last = best;
        if (Ref(best) == plan.group) return best;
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

namespace {

uint32_t RefCell(const CWalkIndex::SPlan& plan) {
    return plan.refValue * plan.multiplier - plan.refPriority;
}

}  // namespace

size_t CWalkIndex::CountNegative(const SPlan& plan, size_t begin, size_t end) {
    SPeriodGroup& group = m_periodGroups[plan.group];
    const int64_t exact =
        static_cast<int64_t>(static_cast<int32_t>(plan.refValue)) * plan.multiplier -
        plan.refPriority;
    return group.cells.CountNegative(plan.refSlot, begin, end, RefCell(plan), exact,
                                     plan.multiplier == group.multiplier);
}

int32_t CWalkIndex::NewestNonNegative(const SPlan& plan) const {
    const SPeriodGroup& group = m_periodGroups[plan.group];
    const size_t end = group.nodes.size();
    const size_t i = group.cells.LastNonNegative(plan.refSlot, end, RefCell(plan));
    return i < end ? group.nodes[i] : -1;
}

}  // namespace tempa
