// Waiting and passed lists: storing a successor node as new, dropping it as covered, or
// merging it into a stored node on the same delay line.

#include <cstdint>

#include "engine/StateSpace.h"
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
    {102, sc::n2b_ReAddNodeW_P_List102}, {-20, sc::n2b_ReAddNodeW_P_List_20},
    {-21, sc::n2b_ReAddNodeW_P_List_21}, {-30, sc::n2b_ReAddNodeW_P_List_30},
    {-31, sc::n2b_ReAddNodeW_P_List_31}, {-32, sc::n2b_ReAddNodeW_P_List_32},
    {20, sc::n2b_ReAddNodeW_P_List20},   {21, sc::n2b_ReAddNodeW_P_List21},
    {22, sc::n2b_ReAddNodeW_P_List22},   {31, sc::n2b_ReAddNodeW_P_List31},
    {32, sc::n2b_ReAddNodeW_P_List32},   {33, sc::n2b_ReAddNodeW_P_List33},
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

bool ValidNode(const std::vector<CNode>& list, int j) {
    return j >= 0 && static_cast<size_t>(j) < list.size();
}

// Appends node to both lists and enters it under mask; returns its number.
int StoreNew(const CNode& node, uint64_t mask, MaskMap& M, std::deque<CNode>& waitingList,
             std::vector<CNode>& passedList) {
    passedList.push_back(node);
    const int n = static_cast<int>(passedList.size()) - 1;
    // A multimap inserts behind the entries with an equal key, so a backward walk over an
    // equal range meets the newest node first.
    M.emplace(mask, n);
    waitingList.push_back(node);
    return n;
}

}  // namespace

int CStateSpace::AddNodeW_P_List(CNode& node, std::deque<CNode>& waitingList,
                                 std::vector<CNode>& passedList) {
    ++counters[sc::n2_AddNodeW_P_List];
    CScopedTimer t(counters[sc::t2_AddNodeW_P_List]);

    const int64_t h = GetHashIndex(node.state);
    const auto found = passedIndex.find(h);
    const uint64_t mask = GetResetMask(node);
    if (found == passedIndex.end()) {
        StoreNew(node, mask, passedIndex[h], waitingList, passedList);
        ++counters[sc::n2b_ReAddNodeW_P_List10];
        return 10;
    }
    MaskMap& M = found->second;
    const auto [first, last] = M.equal_range(mask);
    if (first == last) {
        StoreNew(node, mask, M, waitingList, passedList);
        ++counters[sc::n2_AddNodeW_P_List13];
        return 13;
    }

    int merge = 0;
    int included = 0;
    int p = 0;
    bool periodKnown = false;
    const ClockMap* clocks = nullptr;
    int j = -1;
    int d = 0;
    for (auto e = last; e != first;) {
        --e;
        if (!ValidNode(passedList, e->second)) continue;
        const CNode& b = passedList[e->second];
        if (!SameValues(node.state, b.state)) {
            ++counters[sc::n2_AddNodeW_P_List15];
            continue;
        }
        if (node.state.clockValues.empty()) {
            included = 1;
            ++counters[sc::n2_AddNodeW_P_List14];
            break;
        }
        if (!periodKnown) {
            p = node.state.GetPeriod();
            periodKnown = true;
        }
        if (b.state.GetPeriod() != p) {
            ++counters[sc::n2_AddNodeW_P_List16];
            continue;
        }
        if (!clocks) {
            // The successor operations enter the map before they hand a node over.
            const auto map = clockMaps.find(h);
            clocks = map != clockMaps.end() ? &map->second : &kNoClocks;
        }
        const int offset = GetInclusionOffset(node, b, p, merge, included, *clocks);
        if (merge == 1) {
            ++counters[sc::n2_AddNodeW_P_List18];
            j = e->second;
            d = offset;
            break;
        }
        ++counters[sc::n2_AddNodeW_P_List17];
    }

    if (included == 1) return 100;
    if (merge == 0) {
        StoreNew(node, mask, M, waitingList, passedList);
        ++counters[sc::n2b_ReAddNodeW_P_List11];
        return 11;
    }
    int result;
    {
        CScopedTimer re(counters[sc::t2b_ReAddNodeW_P_List]);
        result = ReAddNodeW_P_List(j, j, node, d, p, *clocks, mask, M, waitingList, passedList);
    }
    ++counters[sc::n2b_AddNodeW_P_List];
    return result;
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
                                   uint64_t mask, MaskMap& M, std::deque<CNode>& waitingList,
                                   std::vector<CNode>& passedList) {
    const std::vector<CVariable>& variables = system ? system->variables : kNoVariables;
    auto storeNew = [&]() {
        a.next_at = start;
        StoreNew(a, mask, M, waitingList, passedList);
    };
    for (;;) {
        ++counters[sc::n2b_ReAddNodeW_P_List];
        if (!ValidNode(passedList, j)) return 0;
        // b is not used after a store, which may move the passed list.
        CNode& b = passedList[j];
        const int ta = a.theta;
        const int tb = b.theta;
        // A link outside the list ends the line like -1.
        const bool lineEnds = !ValidNode(passedList, b.next_at);

        if (a.resets.empty()) {
            CopyClocks(a, b);
            waitingList.push_back(a);
            return Outcome(*this, 102);
        }
        if (tb == -1) {
            if (ta == -1 && d >= 0) return Outcome(*this, -20);
            if (ta == -1) {
                CopyClocks(a, b);
                waitingList.push_back(a);
                return Outcome(*this, -21);
            }
            if (d >= 0) return Outcome(*this, -30);
            if (Neg(d) <= ta) {
                CopyClocks(a, b);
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
            b.theta = Add(ta, d);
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
            return Outcome(*this, 33);
        } else if (lineEnds) {
            storeNew();
            return Outcome(*this, 32);
        }
        // Follow the line to the next node on it.
        j = b.next_at;
        d = GetInclusionOffset_2(a, passedList[j], p, clocks);
    }
}

}  // namespace tempa
