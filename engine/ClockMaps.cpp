// Location-vector index, clock maps of successor states and reset masks.

#include <cstdint>
#include <optional>

#include "engine/ModelLookup.h"
#include "engine/StateSpace.h"
#include "platform/Ticks.h"

namespace tempa {

namespace {

const std::vector<int> kNoClocks;

// True when a jump of proc from -> to leaves the active-clock list as it is; an unknown
// location has no active clocks. Called for every successor, so the process is looked up
// once and the short lists compared in place.
bool SameClockList(const CSystem& system, int proc, int from, int to) {
    if (proc < 1 || proc > ProcessCount(system)) return true;
    const auto& locations = system.processes[proc - 1].locations;
    const auto clocksOf = [&](int loc) -> const std::vector<int>& {
        if (loc < 1 || static_cast<size_t>(loc) > locations.size()) return kNoClocks;
        return locations[loc - 1].activeClocks;
    };
    const std::vector<int>& a = clocksOf(from);
    const std::vector<int>& b = clocksOf(to);
    if (&a == &b) return true;
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Rebuilds newMap and nw's clock arrays from the active clocks of nw's locations: slots in
// order of first appearance; a clock known to srcMap keeps src's value and priority, a new
// one starts at 0 with priority period.
void RebuildClockMap(const CSystem& system, CState& nw, const CState& src, ClockMap& newMap,
                     const ClockMap& srcMap, int period) {
    // The caller may hand the same object as source and target; work from copies then.
    // The copy is a copy construction, so it counts no state construction.
    std::optional<CState> srcCopy;
    ClockMap srcMapCopy;
    const CState* from = &src;
    const ClockMap* fromMap = &srcMap;
    if (&nw == &src) from = &srcCopy.emplace(src);
    if (&newMap == &srcMap) {
        srcMapCopy = srcMap;
        fromMap = &srcMapCopy;
    }
    newMap.clear();
    nw.clockValues.clear();
    nw.priorities.clear();
    const int n = ProcessCount(system);
    for (int i = 1; i <= n; ++i) {
        const CLocation* location = CurrentLocation(system, nw, i);
        if (!location) continue;
        for (int c : location->activeClocks) {
            if (newMap.count(c)) continue;
            newMap.emplace(c, static_cast<int>(nw.clockValues.size()));
            const int s = FindSlot(*fromMap, c, *from);
            if (s >= 0) {
                nw.clockValues.push_back(from->clockValues[s]);
                nw.priorities.push_back(from->priorities[s]);
            } else {
                nw.clockValues.push_back(0);
                nw.priorities.push_back(static_cast<unsigned char>(period));
            }
        }
    }
}

// Fills nw's clock arrays for the known map: clocks of srcMap keep src's entries, the
// others start at 0 with priority period.
void RebuildClockValues(CState& nw, const CState& src, const ClockMap& map, const ClockMap& srcMap,
                        int period) {
    std::optional<CState> srcCopy;
    const CState* from = &src;
    if (&nw == &src) from = &srcCopy.emplace(src);
    nw.clockValues.assign(map.size(), 0);
    nw.priorities.assign(map.size(), static_cast<unsigned char>(period));
    for (const auto& [id, slot] : map) {
        if (slot < 0 || static_cast<size_t>(slot) >= nw.clockValues.size()) continue;
        const int s = FindSlot(srcMap, id, *from);
        if (s < 0) continue;
        nw.clockValues[slot] = from->clockValues[s];
        nw.priorities[slot] = from->priorities[s];
    }
}

}  // namespace

void CStateSpace::ComputeWeights() {
    m_weights.clear();
    m_weightsOverflow = false;
    if (!system) return;
    const int n = std::max(system->ProcessNumber, 0);
    const int known = ProcessCount(*system);
    constexpr uint64_t kLimit = uint64_t{1} << 62;
    // The product is kept saturated at kLimit + 1 so that it never overflows; a model
    // beyond the limit is refused by Generate, so its weights need not be exact.
    uint64_t product = 1;
    m_weights.reserve(n);
    for (int i = 0; i < n; ++i) {
        m_weights.push_back(static_cast<int64_t>(std::min(product, kLimit)));
        const uint64_t count = i < known ? system->processes[i].locations.size() : 1;
        if (count != 0 && product > kLimit / count)
            product = kLimit + 1;
        else
            product *= count;
    }
    m_weightsOverflow = product > kLimit;
}

int64_t CStateSpace::GetHashIndex(const CState& state) {
    ++counters[sc::n20_GetHashIndex];
    CScopedTimer t(counters[sc::t20_GetHashIndex]);
    if (!system || system->ProcessNumber < 1) return 0;
    // The model may have been refilled since SetSystem.
    if (m_weights.size() != static_cast<size_t>(system->ProcessNumber)) ComputeWeights();
    // Unsigned arithmetic: a location number outside its process must not overflow.
    uint64_t index = 0;
    const size_t n = std::min(m_weights.size(), state.locations.size());
    const int* locations = state.locations.data();
    const int64_t* weights = m_weights.data();
    for (size_t i = 0; i < n; ++i) {
        const uint64_t digit = static_cast<uint64_t>(static_cast<int64_t>(locations[i]) - 1);
        index += digit * static_cast<uint64_t>(weights[i]);
    }
    return static_cast<int64_t>(index);
}

int CStateSpace::GetNewClockMap(CState& nw, const CState& src, ClockMap& newMap,
                                const ClockMap& srcMap, int proc, int from, int to, int period) {
    ++counters[sc::n21_GetNewClockMap];
    CScopedTimer t(counters[sc::t21_GetNewClockMap]);
    if (!system) return 0;
    if (SameClockList(*system, proc, from, to)) {
        if (&newMap != &srcMap) newMap = srcMap;
        return 0;
    }
    RebuildClockMap(*system, nw, src, newMap, srcMap, period);
    return 1;
}

int CStateSpace::GetNewClockMap_Syn(CState& nw, const CState& src, ClockMap& newMap,
                                    const ClockMap& srcMap, int proc1, int from1, int to1,
                                    int proc2, int from2, int to2, int period) {
    ++counters[sc::n21_GetNewClockMap];
    if (!system) return 0;
    if (SameClockList(*system, proc1, from1, to1) && SameClockList(*system, proc2, from2, to2)) {
        if (&newMap != &srcMap) newMap = srcMap;
        return 0;
    }
    RebuildClockMap(*system, nw, src, newMap, srcMap, period);
    return 1;
}

int CStateSpace::GetNewClockMap_Brd(CState& nw, const CState& src, ClockMap& newMap,
                                    const ClockMap& srcMap, int period) {
    ++counters[sc::n21_GetNewClockMap];
    if (!system) return 1;
    RebuildClockMap(*system, nw, src, newMap, srcMap, period);
    return 1;
}

int CStateSpace::GetNewClockValue(CState& nw, const CState& src, const ClockMap& map,
                                  const ClockMap& srcMap, int proc, int from, int to, int period) {
    ++counters[sc::n22_GetNewClockValue];
    CScopedTimer t(counters[sc::t22_GetNewClockValue]);
    if (!system || SameClockList(*system, proc, from, to)) return 0;
    RebuildClockValues(nw, src, map, srcMap, period);
    return 1;
}

int CStateSpace::GetNewClockValue_Syn(CState& nw, const CState& src, const ClockMap& map,
                                      const ClockMap& srcMap, int proc1, int from1, int to1,
                                      int proc2, int from2, int to2, int period) {
    ++counters[sc::n22_GetNewClockValue];
    CScopedTimer t(counters[sc::t22_GetNewClockValue]);
    if (!system) return 0;
    if (SameClockList(*system, proc1, from1, to1) && SameClockList(*system, proc2, from2, to2))
        return 0;
    // Only the exits that return 0 are timed.
    t.Cancel();
    RebuildClockValues(nw, src, map, srcMap, period);
    return 1;
}

int CStateSpace::GetNewClockValue_Brd(CState& nw, const CState& src, const ClockMap& map,
                                      const ClockMap& srcMap, int period) {
    ++counters[sc::n22_GetNewClockValue];
    RebuildClockValues(nw, src, map, srcMap, period);
    return 1;
}

ClockMap* CStateSpace::FindClockMap(int64_t h) {
    if (m_clockMemo && m_lastClockMap && m_lastClockIndex == h) return m_lastClockMap;
    const auto it = clockMaps.find(h);
    if (it == clockMaps.end()) return nullptr;
    if (m_clockMemo) {
        m_lastClockIndex = h;
        m_lastClockMap = &it->second;
    }
    return &it->second;
}

uint64_t CStateSpace::GetResetMask(const CNode& node) const {
    const int64_t v = system ? system->VarNumber : 0;
    uint64_t mask = 0;
    for (int c : node.resets) {
        const int64_t exponent = static_cast<int64_t>(c) - v - 1;
        // An integer-variable id gives a negative exponent and adds nothing; clock
        // numbers of 64 and more are refused before generation, so they add nothing here.
        if (exponent >= 0 && exponent < 64) mask += uint64_t{1} << exponent;
    }
    return mask;
}

}  // namespace tempa
