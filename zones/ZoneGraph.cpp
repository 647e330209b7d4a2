#include "zones/ZoneGraph.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>

namespace tempa::zones {

namespace {

constexpr int16_t kNarrowInfinity = INT16_MAX;
constexpr uint32_t kCheckEvery = 256;       // visits between limit and progress checks
constexpr double kProgressEveryMs = 100.0;  // progress callback at least this often

bool FitsNarrow(Bound b) {
    return b == kInfinity || (b > -INT16_MAX && b < INT16_MAX);
}

uint64_t HashKey(const int32_t* key, int size) {
    uint64_t h = 1469598103934665603ull;
    for (int k = 0; k < size; ++k) {
        h ^= static_cast<uint32_t>(key[k]);
        h *= 1099511628211ull;
    }
    return h ^ (h >> 29);
}

// Zones of cells entries each in pages of whole zones: growing never moves (and never
// copies) what is stored, so the peak stays near the size.
template <typename T>
class CZonePages {
  public:
    void Reset(size_t cells) {
        m_cells = cells;
        // A power of 2 of zones per page (about 1 MiB), so that finding a slot is a shift.
        m_shift = 0;
        while ((size_t{2} << m_shift) * cells * sizeof(T) <= (size_t{1} << 20)) ++m_shift;
        m_perPage = size_t{1} << m_shift;
        m_pages.clear();
        m_slots = 0;
    }
    size_t Slots() const { return m_slots; }
    T* At(size_t slot) {
        return m_pages[slot >> m_shift].get() + (slot & (m_perPage - 1)) * m_cells;
    }
    const T* At(size_t slot) const {
        return m_pages[slot >> m_shift].get() + (slot & (m_perPage - 1)) * m_cells;
    }
    // A new slot at the end; its entries are the caller's to write.
    size_t Add() {
        if (m_slots == m_pages.size() * m_perPage)
            m_pages.push_back(std::make_unique<T[]>(m_perPage * m_cells));
        return m_slots++;
    }
    uint64_t Bytes() const {
        return m_pages.size() * m_perPage * m_cells * sizeof(T) +
               m_pages.capacity() * sizeof(std::unique_ptr<T[]>);
    }
    void Release() {
        std::vector<std::unique_ptr<T[]>>().swap(m_pages);
        m_slots = 0;
    }

  private:
    size_t m_cells = 1;
    size_t m_perPage = 1;
    unsigned m_shift = 0;
    size_t m_slots = 0;
    std::vector<std::unique_ptr<T[]>> m_pages;
};

}  // namespace

struct CZoneGraph::SImpl {
    struct SRecord {
        uint32_t group = 0;
        uint32_t parent = kNoState;
        int32_t transition = -1;
        uint32_t retired = 0;
        uint32_t slot = 0;  // position of the zone; a retired state gives its slot back
    };

    int n = 1;
    size_t cells = 1;
    int dsize = 0;
    bool narrow = true;
    CZonePages<int16_t> narrowZones;
    CZonePages<Bound> wideZones;
    std::vector<SRecord> records;
    std::vector<int32_t> keys;                // dsize entries per group
    std::vector<std::vector<uint32_t>> live;  // live state ids per group
    std::vector<uint32_t> table;              // group + 1, 0 empty; size a power of 2
    std::deque<uint32_t> fifo;
    std::vector<uint32_t> stack;
    uint64_t liveCount = 0;
    std::vector<uint32_t> freeSlots;
    std::vector<int32_t> lu;        // L then U of the discrete part being stored
    std::vector<Bound> negL, negU;  // lu prepared for the aLU tests
    // Scratch, reused by every expansion.
    std::vector<Bound> current, next;
    std::vector<int32_t> currentDiscrete, nextDiscrete;
    std::vector<std::vector<Bound>> parts;

    void Clear() {
        narrow = true;
        narrowZones.Reset(cells);
        wideZones.Reset(cells);
        records.clear();
        keys.clear();
        live.clear();
        table.assign(1024, 0);
        fifo.clear();
        stack.clear();
        liveCount = 0;
        freeSlots.clear();
    }

    uint64_t MemoryBytes() const {
        return narrowZones.Bytes() + wideZones.Bytes() + records.capacity() * sizeof(SRecord) +
               keys.capacity() * sizeof(int32_t) + live.capacity() * sizeof(std::vector<uint32_t>) +
               liveCount * 2 * sizeof(uint32_t) + table.capacity() * sizeof(uint32_t) +
               (fifo.size() + stack.capacity() + freeSlots.capacity()) * sizeof(uint32_t);
    }

    void Load(uint32_t id, Bound* out) const {
        const size_t slot = records[id].slot;
        if (narrow) {
            const int16_t* z = narrowZones.At(slot);
            for (size_t k = 0; k < cells; ++k)
                out[k] = z[k] == kNarrowInfinity ? kInfinity : static_cast<Bound>(z[k]);
        } else {
            std::memcpy(out, wideZones.At(slot), cells * sizeof(Bound));
        }
    }

    void Widen() {
        for (size_t slot = 0; slot < narrowZones.Slots(); ++slot) {
            Bound* to = wideZones.At(wideZones.Add());
            const int16_t* from = narrowZones.At(slot);
            for (size_t k = 0; k < cells; ++k)
                to[k] = from[k] == kNarrowInfinity ? kInfinity : from[k];
        }
        narrowZones.Release();
        narrow = false;
    }

    // Stores z in a free slot or a new one; returns the slot.
    uint32_t Append(const Bound* z) {
        if (narrow) {
            bool fits = true;
            for (size_t k = 0; k < cells && fits; ++k) fits = FitsNarrow(z[k]);
            if (!fits) Widen();
        }
        size_t slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = narrow ? narrowZones.Add() : wideZones.Add();
        }
        if (narrow) {
            int16_t* to = narrowZones.At(slot);
            for (size_t k = 0; k < cells; ++k)
                to[k] = z[k] == kInfinity ? kNarrowInfinity : static_cast<int16_t>(z[k]);
        } else {
            std::memcpy(wideZones.At(slot), z, cells * sizeof(Bound));
        }
        return static_cast<uint32_t>(slot);
    }

    // Whether the zone z is covered by live state id, read in place.
    // L and U are the prepared bounds of PrepareALU.
    bool Covered(const Bound* z, uint32_t id, bool diagonals, const Bound* L,
                 const Bound* U) const {
        const size_t slot = records[id].slot;
        if (narrow) {
            const int16_t* zp = narrowZones.At(slot);
            return diagonals ? dbm::IsIncludedAs(z, zp, n)
                             : dbm::IsIncludedALUPrepared(z, zp, n, L, U);
        }
        const Bound* zp = wideZones.At(slot);
        return diagonals ? dbm::IsIncludedAs(z, zp, n) : dbm::IsIncludedALUPrepared(z, zp, n, L, U);
    }
    // Whether the zone z covers live state id, read in place.
    bool Covers(const Bound* z, uint32_t id, bool diagonals, const Bound* L, const Bound* U) const {
        const size_t slot = records[id].slot;
        if (narrow) {
            const int16_t* zs = narrowZones.At(slot);
            return diagonals ? dbm::IsIncludedAs(zs, z, n)
                             : dbm::IsIncludedALUPrepared(zs, z, n, L, U);
        }
        const Bound* zs = wideZones.At(slot);
        return diagonals ? dbm::IsIncludedAs(zs, z, n) : dbm::IsIncludedALUPrepared(zs, z, n, L, U);
    }

    uint32_t Group(const int32_t* key) {
        const size_t mask = table.size() - 1;
        size_t slot = HashKey(key, dsize) & mask;
        while (table[slot] != 0) {
            const uint32_t g = table[slot] - 1;
            if (std::equal(key, key + dsize, keys.data() + static_cast<size_t>(g) * dsize))
                return g;
            slot = (slot + 1) & mask;
        }
        const uint32_t g = static_cast<uint32_t>(live.size());
        keys.insert(keys.end(), key, key + dsize);
        live.emplace_back();
        table[slot] = g + 1;
        if (live.size() * 2 > table.size()) Rehash();
        return g;
    }

    void Rehash() {
        std::vector<uint32_t> bigger(table.size() * 2, 0);
        const size_t mask = bigger.size() - 1;
        for (uint32_t g = 0; g < live.size(); ++g) {
            size_t slot = HashKey(keys.data() + static_cast<size_t>(g) * dsize, dsize) & mask;
            while (bigger[slot] != 0) slot = (slot + 1) & mask;
            bigger[slot] = g + 1;
        }
        table.swap(bigger);
    }
};

CZoneGraph::CZoneGraph(const CZoneModel& model)
    : m_model(model), m_semantics(model), m_impl(std::make_unique<SImpl>()) {
    SImpl& s = *m_impl;
    s.n = model.Dim();
    s.cells = static_cast<size_t>(s.n * s.n);
    s.dsize = model.DiscreteSize();
    s.current.resize(s.cells);
    s.next.resize(s.cells);
    s.currentDiscrete.resize(static_cast<size_t>(s.dsize));
    s.nextDiscrete.resize(static_cast<size_t>(s.dsize));
    s.Clear();
}

CZoneGraph::~CZoneGraph() = default;

uint32_t CZoneGraph::StateCount() const {
    return static_cast<uint32_t>(m_impl->records.size());
}
bool CZoneGraph::IsRetired(uint32_t id) const {
    return m_impl->records[id].retired != 0;
}
const int32_t* CZoneGraph::Discrete(uint32_t id) const {
    return m_impl->keys.data() + static_cast<size_t>(m_impl->records[id].group) * m_impl->dsize;
}
void CZoneGraph::LoadZone(uint32_t id, Bound* out) const {
    m_impl->Load(id, out);
}

std::vector<int> CZoneGraph::PathTo(uint32_t id) const {
    std::vector<int> path;
    while (id != kNoState) {
        const auto& r = m_impl->records[id];
        if (r.transition >= 0) path.push_back(r.transition);
        id = r.parent;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

ESearchEnd CZoneGraph::Run(const SSearchOptions& options) {
    SImpl& s = *m_impl;
    s.Clear();
    m_stats = {};
    const auto start = std::chrono::steady_clock::now();
    auto elapsedMs = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    const int n = s.n;
    const size_t props = m_model.Properties().size();
    m_hits.assign(props, {});
    size_t undecided = 0;
    for (const SPropertyInfo& p : m_model.Properties())
        if (p.type == 0 || p.type == 1) ++undecided;

    const bool diagonals = m_model.HasDiagonals();
    // Diagonals: the maximal constants everywhere; otherwise the bounds of the location
    // vector, computed again for every store (cheaper than keeping them per group).
    s.lu.resize(2 * static_cast<size_t>(n));
    s.negL.resize(static_cast<size_t>(n));
    s.negU.resize(static_cast<size_t>(n));
    if (diagonals) {
        std::copy_n(m_model.Maximum().data(), n, s.lu.data());
        std::copy_n(m_model.Maximum().data(), n, s.lu.data() + n);
    }
    auto boundsOf = [&](const int32_t* discrete) {
        if (!diagonals) m_model.LocalBounds(discrete, s.lu.data(), s.lu.data() + n);
        return s.lu.data();
    };

    // Decides the undecided properties on a new state; true when all are decided.
    auto check = [&](const int32_t* discrete, const Bound* zone, uint32_t from, int t) {
        for (size_t p = 0; p < props; ++p) {
            if (m_hits[p].hit) continue;
            const int type = m_model.Properties()[p].type;
            if (type != 0 && type != 1) continue;
            if (m_semantics.Hit(static_cast<int>(p), discrete, zone)) {
                m_hits[p] = {true, from, t};
                --undecided;
            }
        }
        return props > 0 && undecided == 0;
    };

    // Stores one extrapolated zone unless a live state of its group covers it.
    auto store = [&](const int32_t* discrete, const Bound* zone, uint32_t from, int t,
                     const int32_t* L) {
        const uint32_t g = s.Group(discrete);
        dbm::PrepareALU(L, L + n, n, s.negL.data(), s.negU.data());
        auto& list = s.live[g];
        // The newest zones first: a new zone is most often covered by a recent one.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            if (s.Covered(zone, *it, diagonals, s.negL.data(), s.negU.data())) {
                ++m_stats.covered;
                return;
            }
        }
        for (size_t k = 0; k < list.size();) {
            if (s.Covers(zone, list[k], diagonals, s.negL.data(), s.negU.data())) {
                s.records[list[k]].retired = 1;
                s.freeSlots.push_back(s.records[list[k]].slot);
                ++m_stats.retired;
                --s.liveCount;
                list[k] = list.back();
                list.pop_back();
            } else {
                ++k;
            }
        }
        const uint32_t id = static_cast<uint32_t>(s.records.size());
        const uint32_t slot = s.Append(zone);
        s.records.push_back({g, from, t, 0, slot});
        list.push_back(id);
        ++s.liveCount;
        if (options.depthFirst)
            s.stack.push_back(id);
        else
            s.fifo.push_back(id);
        const uint64_t waiting = options.depthFirst ? s.stack.size() : s.fifo.size();
        m_stats.maxWaiting = std::max(m_stats.maxWaiting, waiting);
    };

    // Extrapolates a successor (splitting on diagonals first) and stores its parts.
    auto extrapolateAndStore = [&](const int32_t* discrete, Bound* zone, uint32_t from, int t) {
        const int32_t* L = boundsOf(discrete);
        if (!diagonals) {
            dbm::ExtrapolateLU(zone, n, L, L + n);
            store(discrete, zone, from, t, L);
            return;
        }
        const int32_t* values = discrete + m_model.Processes();
        s.parts.assign(1, std::vector<Bound>(zone, zone + s.cells));
        for (const SZoneAtom& d : m_model.Diagonals()) {
            const Bound b = AtomBound(d, values);
            std::vector<std::vector<Bound>> split;
            for (auto& part : s.parts) {
                if (b == kInfinity) {
                    split.push_back(std::move(part));
                    continue;
                }
                std::vector<Bound> inside = part;
                if (dbm::Constrain(inside.data(), n, d.i, d.j, b)) split.push_back(inside);
                if (dbm::Constrain(part.data(), n, d.j, d.i, NegateBound(b)))
                    split.push_back(std::move(part));
            }
            s.parts.swap(split);
        }
        for (auto& part : s.parts) {
            // Which side of every diagonal the part lies on, to put it back there.
            std::vector<std::pair<int, int>> sides;
            std::vector<Bound> sideBounds;
            for (const SZoneAtom& d : m_model.Diagonals()) {
                const Bound b = AtomBound(d, values);
                if (b == kInfinity) continue;
                if (part[static_cast<size_t>(d.i * n + d.j)] <= b) {
                    sides.push_back({d.i, d.j});
                    sideBounds.push_back(b);
                } else {
                    sides.push_back({d.j, d.i});
                    sideBounds.push_back(NegateBound(b));
                }
            }
            dbm::ExtrapolateLU(part.data(), n, m_model.Maximum().data(), m_model.Maximum().data());
            bool ok = true;
            for (size_t k = 0; k < sides.size() && ok; ++k)
                ok = dbm::Constrain(part.data(), n, sides[k].first, sides[k].second, sideBounds[k]);
            if (ok) store(discrete, part.data(), from, t, L);
        }
    };

    auto finish = [&](ESearchEnd end) {
        m_stats.stored = s.liveCount;
        m_stats.timeMs = elapsedMs();
        m_stats.peakMemoryBytes = std::max(m_stats.peakMemoryBytes, s.MemoryBytes());
        return end;
    };

    if (!m_semantics.Initial(s.currentDiscrete.data(), s.current.data())) {
        return finish(ESearchEnd::Complete);
    }
    if (check(s.currentDiscrete.data(), s.current.data(), kNoState, -1))
        return finish(ESearchEnd::AllDecided);
    extrapolateAndStore(s.currentDiscrete.data(), s.current.data(), kNoState, -1);

    double lastProgress = 0;
    uint32_t sinceCheck = 0;
    const int processes = m_model.Processes();
    while (options.depthFirst ? !s.stack.empty() : !s.fifo.empty()) {
        uint32_t id;
        if (options.depthFirst) {
            id = s.stack.back();
            s.stack.pop_back();
        } else {
            id = s.fifo.front();
            s.fifo.pop_front();
        }
        if (s.records[id].retired) continue;
        ++m_stats.visited;
        if (++sinceCheck >= kCheckEvery) {
            sinceCheck = 0;
            const double now = elapsedMs();
            m_stats.peakMemoryBytes = std::max(m_stats.peakMemoryBytes, s.MemoryBytes());
            if (options.maxMemoryBytes && m_stats.peakMemoryBytes > options.maxMemoryBytes)
                return finish(ESearchEnd::StoppedMemory);
            if (options.maxSeconds > 0 && now > options.maxSeconds * 1000.0)
                return finish(ESearchEnd::StoppedTime);
            if (options.progress && now - lastProgress >= kProgressEveryMs) {
                lastProgress = now;
                const uint64_t waiting = options.depthFirst ? s.stack.size() : s.fifo.size();
                if (!options.progress(s.liveCount, waiting)) return finish(ESearchEnd::Cancelled);
            }
        }
        std::copy_n(Discrete(id), s.dsize, s.currentDiscrete.data());
        s.Load(id, s.current.data());
        for (int p = 0; p < processes; ++p) {
            for (int t : m_model.Started(p, s.currentDiscrete[static_cast<size_t>(p)] - 1)) {
                if (!m_semantics.Enabled(s.currentDiscrete.data(), t)) continue;
                if (!m_semantics.Successor(s.currentDiscrete.data(), s.current.data(), t,
                                           s.nextDiscrete.data(), s.next.data())) {
                    if (!m_semantics.Error().empty()) return finish(ESearchEnd::Failed);
                    continue;
                }
                if (check(s.nextDiscrete.data(), s.next.data(), id, t))
                    return finish(ESearchEnd::AllDecided);
                extrapolateAndStore(s.nextDiscrete.data(), s.next.data(), id, t);
                if (options.maxStates && s.liveCount >= options.maxStates)
                    return finish(ESearchEnd::StoppedStates);
            }
        }
    }
    return finish(ESearchEnd::Complete);
}

}  // namespace tempa::zones
