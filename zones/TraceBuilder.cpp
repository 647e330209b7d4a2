/*
 * Turns a path of transitions and delays into one concrete run with exact rational times. Build
 * and BuildTo wrap their arguments for BuildAlong, which works in three passes over arrays indexed
 * by path position: zones, entries and clock sets are filled going forward, goal is narrowed going
 * backward from the target, and the concrete clocks then walk from the initial state into one goal
 * after another. Slot i describes the state before path step i, so the arrays have one slot more
 * than the path. A pass that finds no valuation or no delay ends the build without a trace.
 */
#include "zones/TraceBuilder.h"

#include <cassert>
#include <cstring>

#include "zones/Dbm.h"
#include "zones/ZoneSemantics.h"

namespace tempa::zones {

namespace {

// Products of two 64-bit values fit in 128 bits, so sums and comparisons of fractions are formed
// in this type before they are reduced. __extension__ keeps pedantic builds from warning about it.
__extension__ typedef __int128 Wide;

// Does the work of MakeRational on 128-bit input, with Euclid's loop written out. When num is 0
// the loop leaves a = den, so zero has the single form 0/1.
SRational Make(Wide num, Wide den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    Wide a = num < 0 ? -num : num, b = den;
    while (b != 0) {
        const Wide r = a % b;
        a = b;
        b = r;
    }
    if (a > 1) {
        num /= a;
        den /= a;
    }
    return {static_cast<int64_t>(num), static_cast<int64_t>(den)};
}
SRational Add(const SRational& a, const SRational& b) {
    return Make(static_cast<Wide>(a.num) * b.den + static_cast<Wide>(b.num) * a.den,
                static_cast<Wide>(a.den) * b.den);
}
SRational Sub(const SRational& a, const SRational& b) {
    return Add(a, {-b.num, b.den});
}
// Cross-multiplies instead of dividing; denominators are positive, so the order is kept. 1/3
// against 2/5 compares 5 with 6 and gives -1.
int Cmp(const SRational& a, const SRational& b) {
    const Wide l = static_cast<Wide>(a.num) * b.den, r = static_cast<Wide>(b.num) * a.den;
    return l < r ? -1 : (l > r ? 1 : 0);
}
int64_t Floor(const SRational& a) {
    // Integer division rounds towards zero, so a negative value with a remainder needs one less:
    // -3/2 gives q = -1 and then -2.
    int64_t q = a.num / a.den;
    if (a.num % a.den != 0 && a.num < 0) --q;
    return q;
}
SRational Int(int64_t v) {
    return {v, 1};
}

// The simplest rational strictly between a and b (a < b).
SRational Simplest(const SRational& a, const SRational& b) {
    // Takes the next integer above a when it lies below b. Otherwise both ends lie in [fl, fl +
    // 1], and the search goes on between the reciprocals of their fractional parts, which swap
    // places. For 1/3 and 1/2 it looks between 2 and 3, finds 5/2 and returns 2/5.
    const int64_t fl = Floor(a);
    if (Cmp(Int(fl + 1), b) < 0) return Int(fl + 1);
    const SRational a1 = Sub(a, Int(fl)), b1 = Sub(b, Int(fl));  // 0 <= a1 < b1 <= 1
    const SRational rb = Make(b1.den, b1.num);
    SRational inner;
    if (a1.num == 0) {
        // Here a is an integer, so its fractional part has no reciprocal. The smallest integer
        // above 1/b1 has a reciprocal strictly between 0 and b1: for 0 and 1/3 the result is 1/4.
        inner = Int(Floor(rb) + 1);
    } else {
        inner = Simplest(rb, Make(a1.den, a1.num));
    }
    return Add(Int(fl), Make(inner.den, inner.num));
}

// An admissible delay: lower bound lo (strict or not), upper bound hi (strict or not, or
// none). False when there is none.
bool PickDelay(const SRational& lo, bool loStrict, bool hasHi, const SRational& hi, bool hiStrict,
               SRational& out) {
    // Equal ends leave a single point, admissible only when neither end is strict. The test also
    // secures lo < hi, which Simplest needs.
    if (hasHi) {
        const int c = Cmp(lo, hi);
        if (c > 0 || (c == 0 && (loStrict || hiStrict))) return false;
    }
    if (!loStrict) {
        out = lo;
        return true;
    }
    // Without an upper bound the next whole number above lo will do: 3 for lo = 2 as well as for
    // lo = 5/2.
    if (!hasHi) {
        out = Int(Floor(lo) + 1);
        return true;
    }
    out = Simplest(lo, hi);
    return true;
}

// The entry-wise minimum is the intersection, but it can leave entries looser than the others
// imply; closing makes them tight again. Whether anything is left is for the caller to test.
void Intersect(Bound* a, const Bound* b, int n) {
    for (int k = 0; k < n * n; ++k) a[k] = std::min(a[k], b[k]);
    dbm::Close(a, n);
}

}  // namespace

std::optional<STrace> CTraceBuilder::Build(int property, const std::vector<int>& path) const {
    const CZoneSemantics semantics(m_model);
    return BuildTo(property, path, [&](const int32_t* discrete, const Bound* zone, Bound* piece) {
        return semantics.Hit(property, discrete, zone, piece);
    });
}

std::optional<STrace> CTraceBuilder::BuildTo(int property, const std::vector<int>& path,
                                             const CTarget& target) const {
    // These steps keep an empty cell, so restrict leaves every zone on the path whole.
    std::vector<SPathStep> steps(path.size());
    for (size_t i = 0; i < path.size(); ++i) steps[i].transition = path[i];
    return BuildAlong(property, {}, steps, target);
}

std::optional<STrace> CTraceBuilder::BuildAlong(int property, const SPathStep& start,
                                                const std::vector<SPathStep>& path,
                                                const CTarget& target,
                                                std::vector<int>* stepOf) const {
    const int n = m_model.Dim();
    const size_t cells = static_cast<size_t>(n * n);
    const int dsize = m_model.DiscreteSize();
    const int processes = m_model.Processes();
    const size_t steps = path.size();
    CZoneSemantics semantics(m_model);

    std::vector<std::vector<int32_t>> discrete(steps + 1,
                                               std::vector<int32_t>(static_cast<size_t>(dsize)));
    std::vector<std::vector<Bound>> zones(steps + 1, std::vector<Bound>(cells));
    std::vector<std::vector<Bound>> entries(steps + 1, std::vector<Bound>(cells));
    std::vector<SStepOps> ops(steps + 1);
    // full: the time-closed zone of the state a piece lies in (its invariants applied).
    std::vector<Bound> full(cells);
    // Restricts zones[i] (full in it) to the step's cell: entries[i] too when direct.
    auto restrict = [&](size_t i, const SPathStep& step) {
        if (step.cell.empty()) return true;
        Bound* z = zones[i].data();
        Bound* e = entries[i].data();
        // A direct step rebuilds the zone from its entry: the entry is cut to the cell first, then
        // time passes from there, within the invariants held in full. Cutting zones[i] alone would
        // keep points whose delay began outside the cell.
        if (step.direct) {
            for (const SClockCut& c : step.cell)
                if (!dbm::Constrain(e, n, c.i, c.j, c.b)) return false;
            std::memcpy(z, e, cells * sizeof(Bound));
            if (semantics.DelayAllowed(discrete[i].data())) dbm::Up(z, n);
            Intersect(z, full.data(), n);
        }
        for (const SClockCut& c : step.cell)
            if (!dbm::Constrain(z, n, c.i, c.j, c.b)) return false;
        return true;
    };
    if (!semantics.Initial(discrete[0].data(), zones[0].data(), entries[0].data()))
        return std::nullopt;
    // full follows the discrete state: a jump replaces it, while a delay step keeps it because the
    // state and its invariants stay the same.
    full = zones[0];
    if (!restrict(0, start)) return std::nullopt;
    for (size_t i = 0; i < steps; ++i) {
        const int t = path[i].transition;
        if (t < 0) {
            // A delay: the piece's future within its state, in the next cell.
            discrete[i + 1] = discrete[i];
            if (!semantics.DelayAllowed(discrete[i].data())) return std::nullopt;
            entries[i + 1] = zones[i];
            zones[i + 1] = zones[i];
            dbm::Up(zones[i + 1].data(), n);
            Intersect(zones[i + 1].data(), full.data(), n);
            if (dbm::IsEmpty(zones[i + 1].data())) return std::nullopt;
            SPathStep direct = path[i];
            // The entry of a delay is the previous piece, which lies in the previous cell. A
            // direct restriction would cut that piece to the new cell and could empty it, so the
            // flag is cleared.
            direct.direct = false;
            if (!restrict(i + 1, direct)) return std::nullopt;
            continue;
        }
        if (!semantics.Enabled(discrete[i].data(), t) ||
            !semantics.Successor(discrete[i].data(), zones[i].data(), t, discrete[i + 1].data(),
                                 zones[i + 1].data(), entries[i + 1].data(), &ops[i + 1]))
            return std::nullopt;
        full = zones[i + 1];
        if (!restrict(i + 1, path[i])) return std::nullopt;
    }
    // Backward: goal[i] is the part of zones[i] from which the rest is reachable.
    std::vector<std::vector<Bound>> goal(steps + 1, std::vector<Bound>(cells));
    if (!target(discrete[steps].data(), zones[steps].data(), goal[steps].data()))
        return std::nullopt;
    std::vector<Bound> e(cells);
    for (size_t i = steps; i > 0; --i) {
        // Steps back over the time spent in state i: the past of the goal, cut to the valuations
        // with which the state is entered.
        std::memcpy(e.data(), goal[i].data(), cells * sizeof(Bound));
        if (semantics.DelayAllowed(discrete[i].data())) dbm::Down(e.data(), n);
        Intersect(e.data(), entries[i].data(), n);
        if (dbm::IsEmpty(e.data())) return std::nullopt;
        if (path[i - 1].transition < 0) {
            goal[i - 1] = e;  // the points of the piece from which the delay gets there
            continue;
        }
        const SStepOps& op = ops[i];
        // Undoes the clock sets last first. If a step sets x to 1 and then to 2, the state after
        // it has x = 2, so 2 must be matched and x freed before 1 is matched; the other order
        // would find nothing.
        for (auto it = op.sets.rbegin(); it != op.sets.rend(); ++it) {
            const auto [clock, value] = *it;
            if (!dbm::Constrain(e.data(), n, clock, 0, MakeBound(value, false)) ||
                !dbm::Constrain(e.data(), n, 0, clock,
                                MakeBound(-static_cast<int64_t>(value), false)))
                return std::nullopt;
            dbm::Free(e.data(), n, clock);
        }
        Intersect(e.data(), zones[i - 1].data(), n);
        // Guards are judged on the integers as they were before the jump, so values points into
        // slot i - 1, past the process locations.
        const int32_t* values = discrete[i - 1].data() + processes;
        const STransition& tr = m_model.Transitions()[static_cast<size_t>(path[i - 1].transition)];
        bool ok = !dbm::IsEmpty(e.data());
        for (int j : tr.jumps)
            for (const SZoneAtom& a : m_model.Jumps()[static_cast<size_t>(j)].guard.zone)
                if (ok) ok = dbm::Constrain(e.data(), n, a.i, a.j, AtomBound(a, values));
        if (ok) ok = ConstrainExcluded(tr, values, e.data(), n);
        if (!ok) return std::nullopt;
        goal[i - 1] = e;
    }

    // Forward: concrete values, all clocks (inactive ones keep running).
    STrace trace;
    trace.property = property + 1;
    std::vector<SRational> clocks(static_cast<size_t>(n));
    // Entry 0 is the reference clock; it stays 0 and record leaves it out of the trace.
    for (int k = 1; k < n; ++k)
        clocks[static_cast<size_t>(k)] = Int(m_model.InitialClocks()[static_cast<size_t>(k)]);
    auto record = [&](const SRational& delay, std::vector<STraceJump> jumps, size_t i) {
        STraceStep step;
        step.delay = delay;
        step.jumps = std::move(jumps);
        for (int p = 0; p < processes; ++p)
            step.locations.push_back(discrete[i][static_cast<size_t>(p)] - 1);
        for (int v = processes; v < dsize; ++v)
            step.values.push_back(discrete[i][static_cast<size_t>(v)]);
        step.clocks.assign(clocks.begin() + 1, clocks.end());
        trace.steps.push_back(std::move(step));
    };
    auto delayInto = [&](const std::vector<Bound>& g, SRational& delay) {
        SRational lo = Int(0), hi;
        bool loStrict = false, hasHi = false, hiStrict = false;
        // Waiting moves all clocks alike and leaves their differences unchanged, so only the
        // bounds against the reference clock matter: column 0 holds the upper ones, row 0 the
        // lower ones. With x at 1/2 and a goal of 2 < x <= 3, the delay lies in (3/2, 5/2] and 2
        // is picked.
        for (int k = 1; k < n; ++k) {
            const SRational& c = clocks[static_cast<size_t>(k)];
            const Bound up = g[static_cast<size_t>(k * n)];
            if (up != kInfinity) {
                const SRational h = Sub(Int(BoundConstant(up)), c);
                const int cmp = hasHi ? Cmp(h, hi) : -1;
                // On a tie the strict bound wins, being the tighter one.
                if (cmp < 0 || (cmp == 0 && IsStrict(up))) {
                    hi = h;
                    hiStrict = IsStrict(up) || (cmp == 0 && hiStrict);
                    hasHi = true;
                }
            }
            const Bound low = g[static_cast<size_t>(k)];
            const SRational l = Sub(Int(-static_cast<int64_t>(BoundConstant(low))), c);
            const int cmp = Cmp(l, lo);
            if (cmp > 0 || (cmp == 0 && IsStrict(low))) {
                lo = l;
                loStrict = IsStrict(low) || (cmp == 0 && loStrict);
            }
        }
        return PickDelay(lo, loStrict, hasHi, hi, hiStrict, delay);
    };
    record(Int(0), {}, 0);
    // Delays of delay steps are carried into the next step with jumps.
    SRational pending;
    std::vector<size_t> openDelays;
    if (stepOf) stepOf->assign(steps, 0);
    // Lets time pass until the clocks lie in g; the delay is 0 when they already do.
    auto wait = [&](const std::vector<Bound>& g) {
        SRational delay;
        if (!delayInto(g, delay)) return false;
        for (int k = 1; k < n; ++k)
            clocks[static_cast<size_t>(k)] = Add(clocks[static_cast<size_t>(k)], delay);
        pending = Add(pending, delay);
        return true;
    };
    // Gives the newest trace step to the path steps still open. A delay and a jump with waits of 1
    // and 1/2 yield one trace step with delay 3/2, and both entries of stepOf become 1.
    auto close = [&]() {
        if (stepOf)
            for (size_t d : openDelays) (*stepOf)[d] = static_cast<int>(trace.steps.size()) - 1;
        openDelays.clear();
    };
    for (size_t i = 0; i < steps; ++i) {
        if (!wait(goal[i])) return std::nullopt;
        if (path[i].transition < 0) {
            openDelays.push_back(i);
            continue;
        }
        // Replays the sets in their own order, so the last one of a clock stands, and before
        // record copies the clocks.
        for (const auto& [clock, value] : ops[i + 1].sets)
            clocks[static_cast<size_t>(clock)] = Int(value);
        std::vector<STraceJump> jumps;
        for (int j : m_model.Transitions()[static_cast<size_t>(path[i].transition)].jumps) {
            const SJumpInfo& info = m_model.Jumps()[static_cast<size_t>(j)];
            jumps.push_back({info.process, info.location, info.position});
        }
        record(pending, std::move(jumps), i + 1);
        pending = SRational{};
        openDelays.push_back(i);
        close();
    }
    if (!wait(goal[steps])) return std::nullopt;
    // Time spent after the last jump becomes a step without jumps. With none left over, the open
    // delay steps map to the step recorded last.
    if (pending.num != 0) record(pending, {}, steps);
    close();
    return trace;
}

}  // namespace tempa::zones
