/*
 * Explores the symbolic states reachable from the initial one and notes where properties of type 0
 * or 1 are first hit. Run takes an id from the waiting list, copies that state out of the store,
 * computes its successors, tests the properties on them, then extrapolates and stores them; newly
 * stored ids join the waiting list. What a run keeps lives in SImpl and is shared with the
 * accessors, so ids, hits and paths hold until the next Run clears them.
 */
#include "zones/ZoneGraph.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <deque>
#include <memory>

namespace tempa::zones {

namespace {

constexpr uint32_t kCheckEvery = 256;       // visits between limit and progress checks
constexpr double kProgressEveryMs = 100.0;  // progress callback at least this often

}  // namespace

struct CZoneGraph::SImpl {
    SImpl(int dim, int discreteSize) : store(dim, discreteSize) {}

    CZoneStore store;
    std::deque<uint32_t> fifo;
    std::vector<uint32_t> stack;
    std::vector<int32_t> lu;  // L then U of the discrete part being stored
    // Scratch, reused by every expansion.
    std::vector<Bound> current, next;
    std::vector<int32_t> currentDiscrete, nextDiscrete;
    std::vector<std::vector<Bound>> parts;

    void Clear() {
        store.Clear();
        fifo.clear();
        stack.clear();
    }

    // A deque does not tell its capacity, so its entries are counted; the vector is counted by
    // what it has reserved.
    uint64_t MemoryBytes() const {
        return store.MemoryBytes() + (fifo.size() + stack.capacity()) * sizeof(uint32_t);
    }
};

// The sizes depend on the model alone, so these scratch buffers are sized once here and reused by
// each Run.
CZoneGraph::CZoneGraph(const CZoneModel& model)
    : m_model(model),
      m_semantics(model),
      m_impl(std::make_unique<SImpl>(model.Dim(), model.DiscreteSize())) {
    SImpl& s = *m_impl;
    const size_t cells = static_cast<size_t>(model.Dim() * model.Dim());
    s.current.resize(cells);
    s.next.resize(cells);
    s.currentDiscrete.resize(static_cast<size_t>(model.DiscreteSize()));
    s.nextDiscrete.resize(static_cast<size_t>(model.DiscreteSize()));
}

// Defined where SImpl is complete, as its deletion through unique_ptr requires.
CZoneGraph::~CZoneGraph() = default;

uint32_t CZoneGraph::StateCount() const {
    return m_impl->store.Count();
}
bool CZoneGraph::IsRetired(uint32_t id) const {
    return m_impl->store.Record(id).retired != 0;
}
const int32_t* CZoneGraph::Discrete(uint32_t id) const {
    return m_impl->store.Discrete(id);
}
void CZoneGraph::LoadZone(uint32_t id, Bound* out) const {
    m_impl->store.Load(id, out);
}

// Climbs the parent links, which retired states keep, and reverses what it gathered. If state 3
// came from the initial state by transition 7 and state 9 from state 3 by transition 2, PathTo(9)
// gathers 2, 7 and returns 7, 2. The initial state's transition of -1 is left out.
std::vector<int> CZoneGraph::PathTo(uint32_t id) const {
    std::vector<int> path;
    while (id != kNoState) {
        const CZoneStore::SRecord& r = m_impl->store.Record(id);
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
    const int n = m_model.Dim();
    const size_t props = m_model.Properties().size();
    m_hits.assign(props, {});
    // Properties of other types are neither counted here nor tested by check, so they do not hold
    // up the end of the search.
    size_t undecided = 0;
    for (const SPropertyInfo& p : m_model.Properties())
        if (p.type == 0 || p.type == 1) ++undecided;

    const bool diagonals = m_model.HasDiagonals();
    // Diagonals: the maximal constants everywhere; otherwise the bounds of the location
    // vector, computed again for every store (cheaper than keeping them per group).
    s.lu.resize(2 * static_cast<size_t>(n));
    if (diagonals) {
        std::copy_n(m_model.Maximum().data(), n, s.lu.data());
        std::copy_n(m_model.Maximum().data(), n, s.lu.data() + n);
    }
    // L fills the first n entries and U the next n, so one pointer gives callers both. The buffer
    // is shared, and the next call may overwrite it.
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
                // Records the parent and the transition rather than an id of the state itself,
                // which is not stored yet and may turn out to be covered.
                m_hits[p] = {true, from, t};
                --undecided;
            }
        }
        // Without properties this stays false, so the whole graph is explored.
        return props > 0 && undecided == 0;
    };

    // Stores one extrapolated zone unless a live state of its group covers it.
    auto store = [&](const int32_t* discrete, const Bound* zone, uint32_t from, int t,
                     const int32_t* L) {
        const uint32_t id =
            s.store.Insert(discrete, CZoneStore::HashKey(discrete, m_model.DiscreteSize()), zone, L,
                           diagonals, from, t, 0, m_stats.covered, m_stats.retired);
        // A covered zone gets no id and is not queued; the state that covers it is explored in its
        // place.
        if (id == CZoneStore::kNoState) return;
        if (options.depthFirst)
            s.stack.push_back(id);
        else
            s.fifo.push_back(id);
        const uint64_t waiting = options.depthFirst ? s.stack.size() : s.fifo.size();
        m_stats.maxWaiting = std::max(m_stats.maxWaiting, waiting);
    };

    // Extrapolates a successor (splitting on diagonals first) and stores its parts.
    auto extrapolateAndStore = [&](const int32_t* discrete, Bound* zone, uint32_t from, int t) {
        // The zone is changed in place, or split into parts, so the properties must have been
        // tested on it before this call.
        const int32_t* L = boundsOf(discrete);
        if (!diagonals) {
            dbm::ExtrapolateLU(zone, n, L, L + n);
            store(discrete, zone, from, t, L);
            return;
        }
        m_semantics.SplitExtrapolate(discrete, zone, s.parts);
        for (const auto& part : s.parts) store(discrete, part.data(), from, t, L);
    };

    auto finish = [&](ESearchEnd end) {
        m_stats.stored = s.store.LiveCount();
        m_stats.timeMs = elapsedMs();
        m_stats.peakMemoryBytes = std::max(m_stats.peakMemoryBytes, s.MemoryBytes());
        return end;
    };

    // With no valuation to start from, the graph is empty and the search is complete with nothing
    // stored.
    if (!m_semantics.Initial(s.currentDiscrete.data(), s.current.data())) {
        return finish(ESearchEnd::Complete);
    }
    // A hit here is recorded with kNoState, for which PathTo returns an empty path.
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
        // Retiring a state does not take its id off the waiting list, so it is skipped here; its
        // zone is gone and a larger one stands for it.
        if (s.store.Record(id).retired) continue;
        ++m_stats.visited;
        // Reading the time and adding up memory happens once in 256 visits, so these limits can be
        // overrun by that much work. The memory limit is held against the peak, not the present
        // use.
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
                if (!options.progress(s.store.LiveCount(), waiting))
                    return finish(ESearchEnd::Cancelled);
            }
        }
        // Works on copies, because storing a successor below can retire the very state being
        // expanded, which then gives up its zone.
        std::copy_n(s.store.Discrete(id), m_model.DiscreteSize(), s.currentDiscrete.data());
        s.store.Load(id, s.current.data());
        for (int p = 0; p < processes; ++p) {
            for (int t : m_model.Started(p, s.currentDiscrete[static_cast<size_t>(p)] - 1)) {
                if (!m_semantics.Enabled(s.currentDiscrete.data(), t)) continue;
                if (!m_semantics.Successor(s.currentDiscrete.data(), s.current.data(), t,
                                           s.nextDiscrete.data(), s.next.data())) {
                    // A failure without an error text means that the transition has no successor
                    // from this zone, and the search goes on.
                    if (!m_semantics.Error().empty()) return finish(ESearchEnd::Failed);
                    continue;
                }
                // Comes before extrapolation, which can add valuations that no run reaches and so
                // could report a false hit.
                if (check(s.nextDiscrete.data(), s.next.data(), id, t))
                    return finish(ESearchEnd::AllDecided);
                extrapolateAndStore(s.nextDiscrete.data(), s.next.data(), id, t);
                // Counts live states, not ids given out. The test follows each stored successor,
                // so one split into several parts can pass the limit by a few.
                if (options.maxStates && s.store.LiveCount() >= options.maxStates)
                    return finish(ESearchEnd::StoppedStates);
            }
        }
    }
    return finish(ESearchEnd::Complete);
}

}  // namespace tempa::zones
