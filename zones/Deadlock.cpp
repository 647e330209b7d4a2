/*
 * Computes which valuations of a zone can still take a transition and which are stuck, and
 * searches the zone graph for states meeting goals built on that. EnabledZone works one transition
 * backwards to its enabling zone, LivePart gathers the pasts of those zones, DeadlockedPart
 * subtracts them, and GoalHolds tests a property on the result. Search runs GoalHolds on the
 * initial state and on successors, then stores them extrapolated. The const methods write to
 * shared mutable buffers, so one object cannot serve two threads at once.
 */
#include "zones/Deadlock.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>

namespace tempa::zones {

CDeadlock::CDeadlock(const CZoneModel& model)
    : m_model(model), m_semantics(model), m_dim(model.Dim()), m_union(model.Dim()) {
    // The buffers are sized once here and reused by the calls below, which therefore leave no
    // lasting result in them.
    const size_t n = static_cast<size_t>(m_dim);
    m_outDiscrete.resize(static_cast<size_t>(model.DiscreteSize()));
    m_sourceActive.resize(n);
    m_targetActive.resize(n);
    m_setValue.resize(n);
    m_scratch.resize(n * n);
    m_past.resize(n * n);
}

bool CDeadlock::EnabledZone(const int32_t* discrete, int t, Bound* out) const {
    // Mirrors CZoneSemantics::Successor backwards: the target invariants on the values
    // after the step, the clocks the step sets fixed and then forgotten, the guards.
    const STransition& tr = m_model.Transitions()[static_cast<size_t>(t)];
    const auto& jumps = m_model.Jumps();
    const int processes = m_model.Processes();
    const int n = m_dim;
    const int32_t* values = discrete + processes;
    // Integer guards read the values before the step, so they are tested before any update is
    // applied.
    for (int j : tr.jumps)
        for (const SIntCondition& c : jumps[static_cast<size_t>(j)].guard.ints)
            if (!HoldsInt(c, values)) return false;
    std::copy(discrete, discrete + m_model.DiscreteSize(), m_outDiscrete.begin());
    for (int j : tr.jumps) {
        const SJumpInfo& info = jumps[static_cast<size_t>(j)];
        m_outDiscrete[static_cast<size_t>(info.process)] = info.to;
    }
    m_model.ActiveSet(discrete, m_sourceActive.data());
    m_model.ActiveSet(m_outDiscrete.data(), m_targetActive.data());
    // -1 marks a clock the step leaves alone; a value of 0 or more is what the step sets it to.
    std::fill(m_setValue.begin(), m_setValue.end(), -1);
    // A clock that becomes active in the target starts at 0, unless an update below gives it
    // another value.
    for (int k = 1; k < n; ++k)
        if (m_targetActive[static_cast<size_t>(k)] && !m_sourceActive[static_cast<size_t>(k)])
            m_setValue[static_cast<size_t>(k)] = 0;
    int32_t* outValues = m_outDiscrete.data() + processes;
    for (int j : tr.jumps)
        for (const SUpdate& u : jumps[static_cast<size_t>(j)].updates) {
            if (!u.ok) continue;
            // Updates run in order on the target's values, so a later one sees the earlier ones:
            // from v = 2, v := v + 1 followed by w := v gives w = 3.
            const int32_t v = UpdateValue(u, outValues);
            if (!u.clock) {
                outValues[u.target] = v;
                continue;
            }
            // A clock that is inactive in the target is skipped before the sign test, so a
            // negative value for it does not block the step.
            if (!m_targetActive[static_cast<size_t>(u.target)]) continue;
            if (v < 0) return false;  // the step fails; the search reports it
            m_setValue[static_cast<size_t>(u.target)] = v;
        }
    dbm::InitUniversal(out, n);
    for (int p = 0; p < processes; ++p) {
        // Locations are numbered from 1 in the discrete state and from 0 in the model's lookups,
        // hence the - 1.
        const SCondition& inv = m_model.Invariant(p, m_outDiscrete[static_cast<size_t>(p)] - 1);
        for (const SIntCondition& c : inv.ints)
            if (!HoldsInt(c, outValues)) return false;
        for (const SZoneAtom& a : inv.zone)
            if (!dbm::Constrain(out, n, a.i, a.j, AtomBound(a, outValues))) return false;
    }
    // Fixing the clock must come before freeing it. With the target invariant x <= 5, setting x to
    // 3 passes and leaves the old x unrestricted, while setting it to 7 empties the zone and the
    // transition is not enabled.
    for (int k = 1; k < n; ++k) {
        const int32_t v = m_setValue[static_cast<size_t>(k)];
        if (v >= 0) {
            if (!dbm::Constrain(out, n, k, 0, MakeBound(v, false)) ||
                !dbm::Constrain(out, n, 0, k, MakeBound(-static_cast<int64_t>(v), false)))
                return false;
            dbm::Free(out, n, k);
        } else if (!m_targetActive[static_cast<size_t>(k)]) {
            dbm::Free(out, n, k);
        }
    }
    // Guards speak of the clocks before the step, so they are added after the frees; earlier, Free
    // would drop a guard on a clock that the step resets.
    for (int j : tr.jumps)
        for (const SZoneAtom& a : jumps[static_cast<size_t>(j)].guard.zone)
            if (!dbm::Constrain(out, n, a.i, a.j, AtomBound(a, values))) return false;
    return ConstrainExcluded(tr, values, out, n);
}

void CDeadlock::LivePart(const int32_t* discrete, const Bound* zone, CZoneUnion& out) const {
    out.Clear();
    const size_t cells = static_cast<size_t>(m_dim * m_dim);
    for (int p = 0; p < m_model.Processes(); ++p)
        for (int t : m_model.Started(p, discrete[p] - 1)) {
            if (!m_semantics.Enabled(discrete, t)) continue;
            if (!EnabledZone(discrete, t, m_scratch.data())) continue;
            // The past of (zone and enabled) within zone.
            bool ok = true;
            // Intersects with the zone through its finite off-diagonal bounds; an infinite bound
            // restricts nothing.
            for (int i = 0; i < m_dim && ok; ++i)
                for (int j = 0; j < m_dim && ok; ++j)
                    if (i != j && zone[i * m_dim + j] != kInfinity)
                        ok = dbm::Constrain(m_scratch.data(), m_dim, i, j, zone[i * m_dim + j]);
            if (!ok) continue;
            // Where time may not pass, only the valuations that enable the transition at once
            // count as live.
            if (m_semantics.DelayAllowed(discrete)) dbm::Down(m_scratch.data(), m_dim);
            // Down can reach below the zone, so its result is cut back to it. For 2 <= x <= 5 and
            // a guard x == 4, the past is x <= 4 and the live piece 2 <= x <= 4, which leaves 4 <
            // x <= 5 deadlocked if no other transition helps.
            std::memcpy(m_past.data(), zone, cells * sizeof(Bound));
            for (int i = 0; i < m_dim && ok; ++i)
                for (int j = 0; j < m_dim && ok; ++j)
                    if (i != j && m_scratch[static_cast<size_t>(i * m_dim + j)] != kInfinity)
                        ok = dbm::Constrain(m_past.data(), m_dim, i, j,
                                            m_scratch[static_cast<size_t>(i * m_dim + j)]);
            if (ok) out.Add(m_past.data());
        }
}

void CDeadlock::DeadlockedPart(const int32_t* discrete, const Bound* zone, CZoneUnion& out) const {
    // A local union, because GoalHolds passes m_union as out and the live pieces must survive
    // while out is rebuilt.
    CZoneUnion live(m_dim);
    LivePart(discrete, zone, live);
    out.Clear();
    out.Add(zone);
    for (size_t k = 0; k < live.Size() && !out.Empty(); ++k) out.Subtract(live.Zone(k));
}

bool CDeadlock::GoalHolds(const SDeadlockGoal& goal, const int32_t* discrete, const Bound* zone,
                          Bound* piece) const {
    if (goal.polarity == 0) return m_semantics.Hit(goal.property, discrete, zone, piece);
    if (goal.polarity > 0)
        DeadlockedPart(discrete, zone, m_union);
    else
        LivePart(discrete, zone, m_union);
    // The property has to hold within a single piece; the first piece that satisfies it ends the
    // loop and is the one reported.
    for (size_t k = 0; k < m_union.Size(); ++k)
        if (m_semantics.Hit(goal.property, discrete, m_union.Zone(k), piece)) return true;
    return false;
}

// Explores breadth first. The output vectors are reset here, while stats is added to, so one
// object can collect several searches.
bool CDeadlock::Search(const std::vector<SDeadlockGoal>& goals, size_t queries,
                       const SQueryLimits& limits, std::vector<bool>& hit,
                       std::vector<std::vector<int>>& path, std::vector<int>& goal,
                       SQueryStatistics& stats) {
    const auto start = std::chrono::steady_clock::now();
    const int n = m_dim;
    const size_t cells = static_cast<size_t>(n * n);
    const size_t dsize = static_cast<size_t>(m_model.DiscreteSize());
    hit.assign(queries, false);
    path.assign(queries, {});
    goal.assign(queries, -1);
    // Counts the distinct queries that have a goal: goals for queries 0, 0 and 2 give 2. With no
    // goals it is 0 and the search ends at the initial state.
    size_t open = 0;
    {
        std::vector<bool> has(queries, false);
        for (const SDeadlockGoal& g : goals) has[static_cast<size_t>(g.query)] = true;
        open = static_cast<size_t>(std::count(has.begin(), has.end(), true));
    }
    std::vector<std::vector<int32_t>> discretes;
    std::vector<std::vector<Bound>> zones;
    std::vector<uint32_t> parent;
    std::vector<int> via;
    std::vector<bool> retired;
    std::map<std::vector<int32_t>, std::vector<uint32_t>> groups;
    std::deque<uint32_t> waiting;
    // Walks the parent links to the root, whose via is -1, then reverses: if 4 led from the root
    // to state 1, pathTo(1, 7) gives 4, 7.
    auto pathTo = [&](uint32_t id, int last) {
        std::vector<int> p;
        if (last >= 0) p.push_back(last);
        for (uint32_t s = id; s != UINT32_MAX && via[s] >= 0; s = parent[s]) p.push_back(via[s]);
        std::reverse(p.begin(), p.end());
        return p;
    };
    // Decides the goals on a state reached from `from` by t (from UINT32_MAX: initial).
    auto check = [&](const int32_t* d, const Bound* z, uint32_t from, int t) {
        for (size_t k = 0; k < goals.size(); ++k) {
            const size_t q = static_cast<size_t>(goals[k].query);
            // Once a query is hit its later goals are skipped, so goal and path keep the first
            // match and open drops once per query.
            if (hit[q] || !GoalHolds(goals[k], d, z)) continue;
            hit[q] = true;
            goal[q] = static_cast<int>(k);
            path[q] = from == UINT32_MAX ? std::vector<int>{} : pathTo(from, t);
            --open;
        }
        return open == 0;
    };
    auto store = [&](const int32_t* d, Bound* z, uint32_t from, int t) {
        // This changes the caller's zone in place, so check has to run before store.
        dbm::ExtrapolateLU(z, n, m_model.Maximum().data(), m_model.Maximum().data());
        std::vector<int32_t> key(d, d + dsize);
        auto& group = groups[key];
        for (uint32_t other : group)
            if (!retired[other] && dbm::IsIncluded(z, zones[other].data(), n)) return;
        // Covered states are only flagged, not erased: ids index the parallel vectors, and paths
        // may still run through a retired parent.
        for (uint32_t other : group)
            if (!retired[other] && dbm::IsIncluded(zones[other].data(), z, n))
                retired[other] = true;
        const uint32_t id = static_cast<uint32_t>(zones.size());
        discretes.push_back(std::move(key));
        zones.emplace_back(z, z + cells);
        parent.push_back(from);
        via.push_back(t);
        retired.push_back(false);
        group.push_back(id);
        waiting.push_back(id);
    };
    auto finish = [&](bool complete) {
        stats.stored += zones.size();
        stats.timeMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        return complete;
    };
    std::vector<int32_t> d(dsize), nd(dsize);
    std::vector<Bound> z(cells), nz(cells);
    // Without an initial state there is nothing to explore, which counts as a complete search with
    // no hits.
    if (!m_semantics.Initial(d.data(), z.data())) return finish(true);
    if (check(d.data(), z.data(), UINT32_MAX, -1)) return finish(true);
    store(d.data(), z.data(), UINT32_MAX, -1);
    while (!waiting.empty()) {
        const uint32_t id = waiting.front();
        waiting.pop_front();
        // The state was covered after it was queued; the larger zone that replaced it has its own
        // place in the queue.
        if (retired[id]) continue;
        ++stats.visited;
        // A limit of 0 means none. Retired states count too, since they still take up memory.
        if (limits.maxStates && zones.size() >= limits.maxStates) return finish(false);
        if (limits.maxSeconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
                limits.maxSeconds)
            return finish(false);
        // Copies, because store appends to these vectors during the loop and could move their
        // contents.
        d = discretes[id];
        z = zones[id];
        for (int p = 0; p < m_model.Processes(); ++p)
            for (int t : m_model.Started(p, d[static_cast<size_t>(p)] - 1)) {
                if (!m_semantics.Enabled(d.data(), t)) continue;
                if (!m_semantics.Successor(d.data(), z.data(), t, nd.data(), nz.data())) {
                    // A failed step ends the search as incomplete; an empty error means this
                    // transition merely has no successor here.
                    if (!m_semantics.Error().empty()) return finish(false);
                    continue;
                }
                if (check(nd.data(), nz.data(), id, t)) return finish(true);
                store(nd.data(), nz.data(), id, t);
            }
    }
    // The queue ran dry, so a query still not hit has no reachable state that satisfies it.
    return finish(true);
}

}  // namespace tempa::zones
