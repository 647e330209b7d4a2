// Waiting and passed lists: storing a successor node as new, dropping it as covered, or
// merging it into a stored node on the same delay line.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <span>

#include "engine/StateSpace.h"
#include "model/GlobalCounters.h"
#include "platform/Ticks.h"

namespace tempa {

namespace {

constexpr int kUnrelated = -10000;

const std::vector<CVariable> kNoVariables;
const ClockMap kNoClocks;

// Offsets, delay ranges and their sums are 32-bit quantities that wrap.
int Neg(int a) {
    return static_cast<int>(0u - static_cast<uint32_t>(a));
}
int Add(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int Sub(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The outcome codes of ReAddNodeW_P_List and the counter each one bumps.
struct SOutcome {
    int code;
    sc::Id counter;
};
constexpr SOutcome kOutcomes[] = {
    {outcome::kNoResets, sc::n2b_ReAddNodeW_P_List102},
    {outcome::kUnboundedCovered, sc::n2b_ReAddNodeW_P_List_20},
    {outcome::kUnboundedEarlier, sc::n2b_ReAddNodeW_P_List_21},
    {outcome::kBoundedInUnboundedCovered, sc::n2b_ReAddNodeW_P_List_30},
    {outcome::kBoundedInUnboundedEarlier, sc::n2b_ReAddNodeW_P_List_31},
    {outcome::kUnboundedLineEnds, sc::n2b_ReAddNodeW_P_List_32},
    {outcome::kCovered, sc::n2b_ReAddNodeW_P_List20},
    {outcome::kExtends, sc::n2b_ReAddNodeW_P_List21},
    {outcome::kAfterLineEnds, sc::n2b_ReAddNodeW_P_List22},
    {outcome::kEarlier, sc::n2b_ReAddNodeW_P_List31},
    {outcome::kLineEnds, sc::n2b_ReAddNodeW_P_List32},
    {outcome::kSpans, sc::n2b_ReAddNodeW_P_List33},
};

int Outcome(CStateSpace& space, int code) {
    for (const SOutcome& o : kOutcomes)
        if (o.code == code) ++space.counters[o.counter];
    return code;
}

// A clock entry of a state, 0 for a slot the state does not have (a broken store must
// not make the offset read outside the arrays).
uint32_t ValueAt(const CState& s, size_t slot) {
    return slot < s.clockValues.size() ? static_cast<uint32_t>(s.clockValues[slot]) : 0u;
}
uint32_t PriorityAt(const CState& s, size_t slot) {
    return slot < s.priorities.size() ? s.priorities[slot] : 0u;
}

// Steps from b to a on their delay line. Without reset clocks slot 0 and multiplier p;
// with reset clocks the first slot of priority 0 (slot 0 when there is none: a node
// whose reset clocks all sit in higher classes still needs a reference) and p - 1.
int Offset(const CNode& a, const CNode& b, int p) {
    size_t slot = 0;
    uint32_t m = static_cast<uint32_t>(p);
    if (!a.resets.empty()) {
        m -= 1;
        const auto& pr = a.state.priorities;
        for (size_t i = 0; i < pr.size(); ++i) {
            if (pr[i] == 0) {
                slot = i;
                break;
            }
        }
    }
    const uint32_t d = (ValueAt(a.state, slot) - ValueAt(b.state, slot)) * m -
                       PriorityAt(a.state, slot) + PriorityAt(b.state, slot);
    return static_cast<int>(d);
}

// True when a's values equal b's over a's entries (an entry b lacks is a difference).
bool SameValues(const CState& a, const CState& b) {
    if (b.values.size() < a.values.size()) return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (a.values[i] != b.values[i]) return false;
    return true;
}

void CopyClocks(const CNode& from, CNode& to) {
    to.state.clockValues = from.state.clockValues;
    to.state.priorities = from.state.priorities;
}

// Bulk counts wrap like the counters they add to.
uint32_t Count32(size_t n) {
    return static_cast<uint32_t>(n);
}
void AddGlobal(gc::Id id, size_t n) {
    g_counters[id] += Count32(n);
}

// Counts the nodes a walk passed over as visiting each of them counts it; true when
// some had the new node's values (the walk has then asked for its period).
bool PassOver(CStateSpace& space, const CDelayLineWalk::SPassed& s, const CNode& node) {
    auto& counters = space.counters;
    counters[sc::n2_AddNodeW_P_List15] += Count32(s.otherValues);
    const size_t same = s.otherPeriod + s.unrelated;
    if (same == 0) return false;
    AddGlobal(gc::ns3_GetPeriod, same);
    counters[sc::n2_AddNodeW_P_List16] += Count32(s.otherPeriod);
    if (s.unrelated == 0) return true;
    counters[sc::n4_GetInclusionOffset] += Count32(s.unrelated);
    counters[sc::n2_AddNodeW_P_List17] += Count32(s.unrelated);
    AddGlobal(gc::ns6_IsSameClock, s.unrelated);
    if (node.resets.empty()) {
        AddGlobal(gc::ns1_NByDelay, s.unrelated);
        counters[sc::n4_GetInclusionOffset2a] += Count32(s.unrelated);
    } else {
        AddGlobal(gc::ns2_NByDelay_AA, s.unrelated);
        counters[sc::n4_GetInclusionOffset3a] += Count32(s.behind);
        counters[sc::n4_GetInclusionOffset3c] += Count32(s.unrelated - s.behind);
        counters[sc::n20_GetHashIndex] += Count32(s.unrelated - s.behind);
    }
    return true;
}

bool ValidNode(const NodeStore& list, int j) {
    return j >= 0 && static_cast<size_t>(j) < list.size();
}

// Appends node to both lists and enters it under mask; returns its number.
int StoreNew(const CNode& node, uint64_t mask, MaskMap& M, CNodeQueue& waitingList,
             NodeStore& passedList) {
    passedList.push_back(node);
    const int n = static_cast<int>(passedList.size()) - 1;
    // Filed behind the nodes of an equal mask, so a backward walk over them meets the
    // newest node first.
    M.emplace(mask, n);
    waitingList.push_back(node);
    return n;
}

}  // namespace

CWalkIndex::EPlan CStateSpace::PlanWalk(int64_t h, uint64_t mask, const CNode& node,
                                        const NodeStore& passedList) {
    if (!m_walk.Active() || &passedList != &passed) return CWalkIndex::EPlan::kEntries;
    const auto map = clockMaps.find(h);
    if (map == clockMaps.end()) return CWalkIndex::EPlan::kEntries;
#ifndef NDEBUG
    m_indexedWalk.relates = [this, h](const CNode& a, int32_t b) { return Relates(a, b, h); };
#endif
    return m_walk.Plan(h, mask, node, map->second, m_indexedWalk.Plan());
}

int CStateSpace::AddNodeW_P_List(CNode& node, CNodeQueue& waitingList, NodeStore& passedList) {
    ++counters[sc::n2_AddNodeW_P_List];
    CScopedTimer t(counters[sc::t2_AddNodeW_P_List]);
    assert(node.state.clockValues.size() == node.state.priorities.size());

    const int64_t h = GetHashIndex(node.state);
    const auto found = passedIndex.find(h);
    if (m_walk.Active() && &passedList == &passed) m_walk.SetStore(&passed);
    const uint64_t mask = GetResetMask(node);
    // Every stored node is filed in the walk index too (when it follows this store).
    auto file = [&](int n) {
        if (!m_walk.Active() || &passedList != &passed) return;
        const auto map = clockMaps.find(h);
        // The node stored is node itself.
        m_walk.Add(h, mask, n, node, map != clockMaps.end() ? map->second : kNoClocks,
                   system ? system->variables : kNoVariables, system ? system->VarNumber : 0);
    };
    if (found == passedIndex.end()) {
        file(StoreNew(node, mask, passedIndex[h], waitingList, passedList));
        ++counters[sc::n2b_ReAddNodeW_P_List10];
        return 10;
    }
    MaskMap& M = found->second;
    // With the walk index the nodes of the bucket need not be looked up in M.
    const CWalkIndex::EPlan planned = PlanWalk(h, mask, node, passedList);
    // Not moved during the walk: nothing is filed before it ends.
    std::span<const int> entries;
    if (planned == CWalkIndex::EPlan::kEntries) entries = M.Nodes(mask);
    if (planned == CWalkIndex::EPlan::kEmpty ||
        (planned == CWalkIndex::EPlan::kEntries && entries.empty())) {
        file(StoreNew(node, mask, M, waitingList, passedList));
        ++counters[sc::n2_AddNodeW_P_List13];
        return 13;
    }

    int merge = 0;
    int included = 0;
    int p = 0;
    bool periodKnown = false;
    auto period = [&] {
        if (!periodKnown) {
            p = node.state.GetPeriod();
            periodKnown = true;
        }
    };
    const ClockMap* clocks = nullptr;
    int j = -1;
    int d = 0;
    // Candidate n decoded (nothing is stored before the walk ends).
    m_candidateNo = -1;
    auto fetch = [&](int n) -> const CNode& {
        if (m_candidateNo != n) {
            passedList.Get(static_cast<size_t>(n), m_candidate);
            m_candidateNo = n;
        }
        return m_candidate;
    };
    // The stored nodes newest first, until one is related to node: one that includes it
    // ends the walk, as does the first one GetInclusionOffset merges it with.
    auto visit = [&](int n) {
        if (!ValidNode(passedList, n)) return false;
        const CNode& b = fetch(n);
        if (!SameValues(node.state, b.state)) {
            ++counters[sc::n2_AddNodeW_P_List15];
            return false;
        }
        if (node.state.clockValues.empty()) {
            included = 1;
            ++counters[sc::n2_AddNodeW_P_List14];
            return true;
        }
        period();
        if (b.state.GetPeriod() != p) {
            ++counters[sc::n2_AddNodeW_P_List16];
            return false;
        }
        if (!clocks) {
            // The successor operations enter the map before they hand a node over.
            const auto map = clockMaps.find(h);
            clocks = map != clockMaps.end() ? &map->second : &kNoClocks;
        }
        const int offset = GetInclusionOffset(node, b, p, merge, included, *clocks);
        if (merge == 1) {
            ++counters[sc::n2_AddNodeW_P_List18];
            j = n;
            d = offset;
            return true;
        }
        ++counters[sc::n2_AddNodeW_P_List17];
        return false;
    };
    CDelayLineWalk& walk = planned == CWalkIndex::EPlan::kEntries
                               ? static_cast<CDelayLineWalk&>(m_entryWalk.Begin(entries))
                               : m_indexedWalk.Begin(m_walk, passedList, node);
    CDelayLineWalk::SPassed skipped;
    for (int32_t n = walk.Next(skipped);; n = walk.Next(skipped)) {
        if (PassOver(*this, skipped, node)) period();
        if (n < 0 || visit(n)) break;
    }

    if (included == 1) return 100;
    if (merge == 0) {
        file(StoreNew(node, mask, M, waitingList, passedList));
        ++counters[sc::n2b_ReAddNodeW_P_List11];
        return 11;
    }
    int result;
    {
        CScopedTimer re(counters[sc::t2b_ReAddNodeW_P_List]);
        result = ReAddNodeW_P_List(j, j, node, d, p, *clocks, mask, M, waitingList, passedList);
        m_repeat.AfterReAdd(result, passedList.size());
    }
    ++counters[sc::n2b_AddNodeW_P_List];
    return result;
}

bool CStateSpace::Relates(const CNode& a, int32_t b, int64_t h) {
    // GetInclusionOffset with every counter it changes put back.
    const auto saved = counters;
    uint32_t savedGlobal[gc::kCount];
    std::copy(std::begin(g_counters), std::end(g_counters), savedGlobal);
    CNode stored(kNoCount);
    passed.Get(static_cast<size_t>(b), stored);
    const auto map = clockMaps.find(h);
    int merge = 0;
    int included = 0;
    GetInclusionOffset(a, stored, a.state.GetPeriod(), merge, included,
                       map != clockMaps.end() ? map->second : kNoClocks);
    counters = saved;
    std::copy(std::begin(savedGlobal), std::end(savedGlobal), std::begin(g_counters));
    return merge == 1;
}

int CStateSpace::GetInclusionOffset(const CNode& a, const CNode& b, int p, int& merge,
                                    int& included, const ClockMap& clocks) {
    ++counters[sc::n4_GetInclusionOffset];
    CScopedTimer t(counters[sc::t4_GetInclusionOffset]);
    if (merge == 1) merge = 0;
    if (included == 1) included = 0;
    work.clockValues.clear();
    work.priorities.clear();
    const std::vector<CVariable>& variables = system ? system->variables : kNoVariables;

    const int d = Offset(a, b, p);
    if (a.resets.empty()) {
        if (d >= 0) {
            // Slot 0 alone decides: a node without reset clocks at or behind the stored
            // one is covered by the delays the stored node's successors take.
            merge = 1;
            included = 1;
            ++counters[sc::n4_GetInclusionOffset2d];
            t.Cancel();
            return 0;
        }
        work.NextByDelay(a.state, Neg(d), p, clocks, variables);
        if (work.IsSameClock(b.state)) {
            merge = 1;
            ++counters[sc::n4_GetInclusionOffset2b];
            return d;
        }
        ++counters[sc::n4_GetInclusionOffset2a];
        return kUnrelated;
    }

    if (d < 0) {
        work.NextByDelay_AA(a.state, Neg(d), a.resets, p, clocks, variables);
        if (work.IsSameClock(b.state)) {
            merge = 1;
            ++counters[sc::n4_GetInclusionOffset3b];
            return d;
        }
        ++counters[sc::n4_GetInclusionOffset3a];
        return kUnrelated;
    }
    const auto map = clockMaps.find(GetHashIndex(b.state));
    const ClockMap& bClocks = map != clockMaps.end() ? map->second : kNoClocks;
    work.NextByDelay_AA(b.state, d, a.resets, p, bClocks, variables);
    if (work.IsSameClock(a.state)) {
        merge = 1;
        ++counters[sc::n4_GetInclusionOffset3d];
        return d;
    }
    ++counters[sc::n4_GetInclusionOffset3c];
    return kUnrelated;
}

int CStateSpace::GetInclusionOffset_2(const CNode& a, const CNode& b, int p,
                                      const ClockMap& /*clocks*/) {
    ++counters[sc::n4b_GetInclusionOffset_2];
    CScopedTimer t(counters[sc::t4b_GetInclusionOffset_2]);
    if (a.resets.empty()) ++counters[sc::n4b_GetInclusionOffset_2aa];
    return Offset(a, b, p);
}

int CStateSpace::ReAddNodeW_P_List(int start, int j, CNode& a, int d, int p, const ClockMap& clocks,
                                   uint64_t mask, MaskMap& M, CNodeQueue& waitingList,
                                   NodeStore& passedList) {
    const std::vector<CVariable>& variables = system ? system->variables : kNoVariables;
    const bool filed = m_walk.Active() && &passedList == &passed;
    auto storeNew = [&]() {
        a.next_at = start;
        const int n = StoreNew(a, mask, M, waitingList, passedList);
        if (filed) m_walk.AddBeside(start, n, a);
    };
    // b, a decoded copy of node j, is written back after each change. When its clock
    // arrays changed the walk index files it again.
    CNode& b = m_lineNode;
    auto changed = [&](int n) {
        // The walk index finds the node under its old clock arrays (the walk that
        // called this one is over, so its scratch node is free).
        if (filed) passedList.GetClocks(static_cast<size_t>(n), m_candidateClocks.state);
        passedList.Set(static_cast<size_t>(n), b);
        if (filed) m_walk.Update(n, m_candidateClocks.state, b);
    };
    bool fetched = false;  // b already holds node j
    for (;;) {
        ++counters[sc::n2b_ReAddNodeW_P_List];
        if (!ValidNode(passedList, j)) return 0;
        m_repeat.BeforeReAddPass(passedList, j);
        if (!fetched) passedList.Get(static_cast<size_t>(j), b);
        fetched = false;
        const int ta = a.theta;
        const int tb = b.theta;
        // A link outside the list ends the line like -1.
        const bool lineEnds = !ValidNode(passedList, b.next_at);

        if (a.resets.empty()) {
            CopyClocks(a, b);
            changed(j);
            waitingList.push_back(a);
            return Outcome(*this, 102);
        }
        if (tb == -1) {
            if (ta == -1 && d >= 0) return Outcome(*this, -20);
            if (ta == -1) {
                CopyClocks(a, b);
                changed(j);
                waitingList.push_back(a);
                return Outcome(*this, -21);
            }
            if (d >= 0) return Outcome(*this, -30);
            if (Neg(d) <= ta) {
                CopyClocks(a, b);
                changed(j);
                a.theta = Neg(d);
                waitingList.push_back(a);
                return Outcome(*this, -31);
            }
            if (lineEnds) {
                storeNew();
                return Outcome(*this, -32);
            }
        } else if (d >= 0 && d <= tb) {
            if (ta <= Sub(tb, d)) return Outcome(*this, 20);
            a.state.NextByDelay_AA(b.state, tb, a.resets, p, clocks, variables);
            a.theta = Sub(Add(ta, d), tb);
            waitingList.push_back(a);
            passedList.SetTheta(static_cast<size_t>(j), Add(ta, d));
            return Outcome(*this, 21);
        } else if (d > tb) {
            // Also a negative d beyond a negative (invalid) range of b.
            if (lineEnds) {
                storeNew();
                return Outcome(*this, 22);
            }
        } else if (Neg(d) <= ta) {
            if (ta <= Sub(tb, d)) {
                b.theta = Sub(tb, d);
                CopyClocks(a, b);
                changed(j);
                a.theta = Neg(d);
                waitingList.push_back(a);
                return Outcome(*this, 31);
            }
            a.theta = Neg(d);
            waitingList.push_back(a);
            // The part after b's range is queued as b delayed to its end, before b takes
            // over a's whole range and clocks.
            b.state.NextByDelay_AA(tb, a.resets, p, clocks, variables);
            b.theta = Add(Sub(ta, tb), d);
            waitingList.push_back(b);
            b.theta = ta;
            CopyClocks(a, b);
            changed(j);
            return Outcome(*this, 33);
        } else if (lineEnds) {
            storeNew();
            return Outcome(*this, 32);
        }
        // Follow the line to the next node on it.
        j = b.next_at;
        passedList.Get(static_cast<size_t>(j), b);
        fetched = true;
        d = GetInclusionOffset_2(a, b, p, clocks);
    }
}

}  // namespace tempa
