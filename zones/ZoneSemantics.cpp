/*
 * Computes symbolic states, each a vector of locations and variable values with a difference bound
 * matrix over the clocks, and decides properties on them. Initial and Successor end alike:
 * inactive clocks are freed, the invariants applied, then time elapses if DelayAllowed agrees and
 * the invariants are applied again. Successor does not ask Enabled, so a caller that needs that
 * check makes it first. Hit and SplitExtrapolate leave the zone they are given unchanged.
 */
#include "zones/ZoneSemantics.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>

namespace tempa::zones {

namespace {

constexpr const char* kNegativeClock = "The zone graph cannot check this model: jump ";

struct SClockAtom {
    int clock = 0;
    int rel = 0;
    int32_t num = 0;
    bool negated = false;
};

// The discrete atoms of a term decided, its clock atoms collected (those over clocks
// active in discrete; an inactive clock's atom is true, negated false). False when the
// term cannot hold in discrete.
bool SplitTerm(const CZoneModel& model, const SPropTerm& term, const int32_t* discrete,
               std::vector<SClockAtom>& clocks) {
    clocks.clear();
    const int processes = model.Processes();
    for (const SPropAtom& a : term.atoms) {
        bool r = false;
        switch (a.kind) {
            case 1:
                r = CompareRelation(discrete[processes + a.var], a.rel, a.num, false);
                break;
            case 3:
                r = discrete[a.process] == a.location;
                break;
            case 2:
                if (model.IsActive(discrete, a.var)) {
                    // Left undecided here, since the answer depends on the zone; the negation goes
                    // along so that Enumerate can pick the cuts.
                    clocks.push_back({a.var, a.rel, a.num, a.negated});
                    continue;
                }
                r = true;
                break;
            default:
                return false;  // names nothing: false, negated or not
        }
        if (a.negated) r = !r;
        if (!r) return false;
    }
    return true;
}

// Calls found(zone) for every non-empty intersection of zone with one alternative of each
// of atoms[k..] (polarity flips the atom at position flip); stops when found returns true.
bool Enumerate(const std::vector<SClockAtom>& atoms, size_t k, size_t count, size_t flip,
               const Bound* zone, int n, const std::function<bool(const Bound*)>& found) {
    if (k == count) return found(zone);
    const SClockAtom& a = atoms[k];
    std::vector<std::vector<SClockCut>> alternatives;
    // One matrix holds only a convex set, so an atom may need several alternatives: not x == 5 is
    // x < 5 or x > 5. Two such atoms give up to four intersections.
    ClockAtomAlternatives(a.clock, a.rel, a.num, k == flip ? !a.negated : a.negated, alternatives);
    std::vector<Bound> copy(static_cast<size_t>(n * n));
    for (const auto& cuts : alternatives) {
        std::memcpy(copy.data(), zone, copy.size() * sizeof(Bound));
        bool ok = true;
        for (const SClockCut& c : cuts)
            if (!dbm::Constrain(copy.data(), n, c.i, c.j, c.b)) {
                ok = false;
                break;
            }
        if (ok && Enumerate(atoms, k + 1, count, flip, copy.data(), n, found)) return true;
    }
    return false;
}

}  // namespace

// Keeps a reference to the model, which must outlive this object. Successor writes the scratch
// vectors although it is const, so calls on one object must not overlap.
CZoneSemantics::CZoneSemantics(const CZoneModel& model) : m_model(model), m_dim(model.Dim()) {
    m_activeScratch.resize(static_cast<size_t>(m_dim));
    m_sourceActive.resize(static_cast<size_t>(m_dim));
}

// Narrows zone in place and may leave it half done on false. Locations count from 1 in discrete
// but from 0 in the model's tables, hence the - 1.
bool CZoneSemantics::ApplyInvariants(const int32_t* discrete, Bound* zone) const {
    const int processes = m_model.Processes();
    const int32_t* values = discrete + processes;
    for (int p = 0; p < processes; ++p) {
        const SCondition& inv = m_model.Invariant(p, discrete[p] - 1);
        for (const SIntCondition& c : inv.ints)
            if (!HoldsInt(c, values)) return false;
        for (const SZoneAtom& a : inv.zone)
            if (!dbm::Constrain(zone, m_dim, a.i, a.j, AtomBound(a, values))) return false;
    }
    return true;
}

bool CZoneSemantics::Initial(int32_t* discrete, Bound* zone, Bound* entry) const {
    const auto& init = m_model.InitialDiscrete();
    std::copy(init.begin(), init.end(), discrete);
    dbm::InitZero(zone, m_dim);
    const auto& clocks = m_model.InitialClocks();
    // Clock 0 is the reference and is skipped. Inactive clocks are freed, not left at 0, so that
    // their values cannot tell otherwise equal states apart.
    for (int k = 1; k < m_dim; ++k) {
        if (!m_model.IsActive(discrete, k))
            dbm::Free(zone, m_dim, k);
        else if (clocks[static_cast<size_t>(k)] != 0)
            dbm::Reset(zone, m_dim, k, clocks[static_cast<size_t>(k)]);
    }
    // Needed before the delay to refuse an entry that breaks an invariant, and again after it
    // because Up drops the upper bounds: under x <= 5, x = 0 grows to x >= 0 and is cut back to 0
    // <= x <= 5.
    if (!ApplyInvariants(discrete, zone)) return false;
    if (entry) std::memcpy(entry, zone, sizeof(Bound) * static_cast<size_t>(m_dim * m_dim));
    if (!DelayAllowed(discrete)) return true;
    dbm::Up(zone, m_dim);
    return ApplyInvariants(discrete, zone);
}

// Reads no zone, so the answer holds for every clock valuation of the state.
bool CZoneSemantics::DelayAllowed(const int32_t* discrete) const {
    if (!m_model.HasUrgent()) return true;
    const int processes = m_model.Processes();
    const int32_t* values = discrete + processes;
    const auto& jumps = m_model.Jumps();
    for (int p = 0; p < processes; ++p)
        for (int t : m_model.UrgentStarted(p, discrete[p] - 1)) {
            if (!Enabled(discrete, t)) continue;
            const STransition& tr = m_model.Transitions()[static_cast<size_t>(t)];
            bool holds = true;
            for (int j : tr.jumps)
                for (const SIntCondition& c : jumps[static_cast<size_t>(j)].guard.ints)
                    holds = holds && HoldsInt(c, values);
            for (const SIntCondition& c : tr.excluded.ints) holds = holds && HoldsInt(c, values);
            if (holds) return false;
        }
    return true;
}

bool CZoneSemantics::Enabled(const int32_t* discrete, int t) const {
    const STransition& tr = m_model.Transitions()[static_cast<size_t>(t)];
    for (const auto& [process, location] : tr.partners)
        if (discrete[process] != location + 1) return false;
    for (const auto& [process, location] : tr.absent)
        if (discrete[process] == location + 1) return false;
    return true;
}

// The output buffers must be apart from the inputs, as the source is read again after the target
// is written. On false they may be partly filled, and only Error() tells a failure from a missing
// successor.
bool CZoneSemantics::Successor(const int32_t* discrete, const Bound* zone, int t,
                               int32_t* outDiscrete, Bound* outZone, Bound* entry,
                               SStepOps* ops) const {
    const STransition& tr = m_model.Transitions()[static_cast<size_t>(t)];
    const auto& jumps = m_model.Jumps();
    const int processes = m_model.Processes();
    const int32_t* values = discrete + processes;
    // Every guard's integer part on the source, in the generation's order.
    for (int j : tr.jumps)
        for (const SIntCondition& c : jumps[static_cast<size_t>(j)].guard.ints)
            if (!HoldsInt(c, values)) return false;
    const size_t cells = static_cast<size_t>(m_dim * m_dim);
    // Clock guards cut the zone before any reset, because they speak of the clocks on leaving the
    // source; their bounds use the source's variables too.
    std::memcpy(outZone, zone, cells * sizeof(Bound));
    for (int j : tr.jumps)
        for (const SZoneAtom& a : jumps[static_cast<size_t>(j)].guard.zone)
            if (!dbm::Constrain(outZone, m_dim, a.i, a.j, AtomBound(a, values))) return false;
    if (!ConstrainExcluded(tr, values, outZone, m_dim)) return false;

    const int size = m_model.DiscreteSize();
    std::copy(discrete, discrete + size, outDiscrete);
    for (int j : tr.jumps) {
        const SJumpInfo& info = jumps[static_cast<size_t>(j)];
        outDiscrete[info.process] = info.to;
    }
    if (ops) {
        ops->sets.clear();
        ops->freed.clear();
    }
    // Clocks that become active start at 0, as in the delay-line generation.
    m_model.ActiveSet(discrete, m_sourceActive.data());
    m_model.ActiveSet(outDiscrete, m_activeScratch.data());
    // Runs before the assignments so that an assigned value wins over the 0: a newly active clock
    // k set to 3 leaves {k, 0} and then {k, 3} in ops.
    for (int k = 1; k < m_dim; ++k) {
        if (m_activeScratch[static_cast<size_t>(k)] && !m_sourceActive[static_cast<size_t>(k)]) {
            dbm::Reset(outZone, m_dim, k, 0);
            if (ops) ops->sets.push_back({k, 0});
        }
    }
    int32_t* outValues = outDiscrete + processes;
    for (int j : tr.jumps) {
        const SJumpInfo& info = jumps[static_cast<size_t>(j)];
        for (const SUpdate& u : info.updates) {
            if (!u.ok) continue;
            // Computed from the values written so far, so a := 2 followed by b := a gives b = 2
            // whatever a was before.
            const int32_t v = UpdateValue(u, outValues);
            if (!u.clock) {
                outValues[u.target] = v;
                continue;
            }
            // The clock is freed below anyway, so its assignment is skipped, and a negative value
            // is no error here.
            if (!m_activeScratch[static_cast<size_t>(u.target)]) continue;
            if (v < 0) {
                m_error = kNegativeClock + std::to_string(info.jump->Index) + " of process " +
                          m_model.System().processes[static_cast<size_t>(info.process)].Name +
                          " assigns the negative value " + std::to_string(v) + " to clock " +
                          m_model.ClockName(u.target) + ".";
                return false;
            }
            dbm::Reset(outZone, m_dim, u.target, v);
            if (ops) ops->sets.push_back({u.target, v});
        }
    }
    // Must follow the guards, which may still need the old values of clocks that end with this
    // step.
    for (int k = 1; k < m_dim; ++k)
        if (!m_activeScratch[static_cast<size_t>(k)]) {
            dbm::Free(outZone, m_dim, k);
            if (ops) ops->freed.push_back(k);
        }
    // Uses the target's locations and new variable values. entry is copied after this cut and
    // before the delay, so it is the zone on arrival.
    if (!ApplyInvariants(outDiscrete, outZone)) return false;
    if (entry) std::memcpy(entry, outZone, cells * sizeof(Bound));
    if (!DelayAllowed(outDiscrete)) return true;
    dbm::Up(outZone, m_dim);
    return ApplyInvariants(outDiscrete, outZone);
}

bool CZoneSemantics::Hit(int p, const int32_t* discrete, const Bound* zone, Bound* piece) const {
    const SPropertyInfo& prop = m_model.Properties()[static_cast<size_t>(p)];
    const int n = m_dim;
    const size_t cells = static_cast<size_t>(n * n);
    std::vector<SClockAtom> atoms;
    // Returning true stops Enumerate at the first non-empty piece, which is the one the caller
    // receives.
    auto keep = [&](const Bound* z) {
        if (piece) std::memcpy(piece, z, cells * sizeof(Bound));
        return true;
    };
    if (prop.type == 0) {
        for (const SPropTerm& term : prop.terms) {
            if (!SplitTerm(m_model, term, discrete, atoms)) continue;
            if (Enumerate(atoms, 0, atoms.size(), SIZE_MAX, zone, n, keep)) return true;
        }
        return false;
    }
    if (prop.type != 1) return false;
    // The part of the zone outside the property: subtract every term that can hold.
    std::vector<std::vector<Bound>> rest{std::vector<Bound>(zone, zone + cells)};
    for (const SPropTerm& term : prop.terms) {
        if (!SplitTerm(m_model, term, discrete, atoms)) continue;
        std::vector<std::vector<Bound>> next;
        // For the term x < 3 and y < 5 the pieces are x >= 3, then x < 3 with y >= 5. A term
        // without clock atoms covers all of r and leaves no piece.
        for (const auto& r : rest) {
            // r minus the term: r inside atoms 0..k-1 and outside atom k, for every k.
            for (size_t k = 0; k < atoms.size(); ++k)
                Enumerate(atoms, 0, k + 1, k, r.data(), n, [&](const Bound* z) {
                    next.emplace_back(z, z + cells);
                    // Keeps the enumeration going, since every piece is needed and not just the
                    // first.
                    return false;
                });
        }
        rest = std::move(next);
        // Nothing lies outside the property any more, so it holds in the whole zone.
        if (rest.empty()) return false;
    }
    return keep(rest.front().data());
}

void CZoneSemantics::SplitExtrapolate(const int32_t* discrete, const Bound* zone,
                                      std::vector<std::vector<Bound>>& parts) const {
    const int n = m_dim;
    const int32_t* values = discrete + m_model.Processes();
    parts.assign(1, std::vector<Bound>(zone, zone + static_cast<size_t>(n * n)));
    // Each diagonal may double the parts, and afterwards every part lies wholly on one side of it:
    // x - y <= 2 splits into that half and y - x < -2. Empty halves are dropped.
    for (const SZoneAtom& d : m_model.Diagonals()) {
        const Bound b = AtomBound(d, values);
        std::vector<std::vector<Bound>> split;
        for (auto& part : parts) {
            if (b == kInfinity) {
                split.push_back(std::move(part));
                continue;
            }
            std::vector<Bound> inside = part;
            if (dbm::Constrain(inside.data(), n, d.i, d.j, b)) split.push_back(inside);
            if (dbm::Constrain(part.data(), n, d.j, d.i, NegateBound(b)))
                split.push_back(std::move(part));
        }
        parts.swap(split);
    }
    size_t kept = 0;
    for (auto& part : parts) {
        // Which side of every diagonal the part lies on, to put it back there.
        std::vector<std::pair<int, int>> sides;
        std::vector<Bound> sideBounds;
        for (const SZoneAtom& d : m_model.Diagonals()) {
            const Bound b = AtomBound(d, values);
            if (b == kInfinity) continue;
            // Must be read before the extrapolation, which may loosen this cell. No part straddles
            // a diagonal after the split, so this one comparison settles the side.
            if (part[static_cast<size_t>(d.i * n + d.j)] <= b) {
                sides.push_back({d.i, d.j});
                sideBounds.push_back(b);
            } else {
                sides.push_back({d.j, d.i});
                sideBounds.push_back(NegateBound(b));
            }
        }
        // The same constants serve as lower and upper limits. The result may reach back over a
        // diagonal, which the cuts that follow undo.
        dbm::ExtrapolateLU(part.data(), n, m_model.Maximum().data(), m_model.Maximum().data());
        bool ok = true;
        for (size_t k = 0; k < sides.size() && ok; ++k)
            ok = dbm::Constrain(part.data(), n, sides[k].first, sides[k].second, sideBounds[k]);
        if (ok) parts[kept++].swap(part);
    }
    parts.resize(kept);
}

}  // namespace tempa::zones
