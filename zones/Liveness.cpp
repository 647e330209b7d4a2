#include "zones/Liveness.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>

#include "zones/TraceBuilder.h"
#include "zones/ZoneSemantics.h"

namespace tempa::zones {

namespace {

constexpr const char* kDiagonalRefusal =
    "A<>, E[] and --> are not decided on models with diagonal constraints (x - y compared "
    "with a constant)";
constexpr const char* kTickProcess = "tick";
constexpr const char* kTickClock = "tick_z";

// The network with the tick process and clock added (see the header).
CSystem WithTick(const CSystem& base, int& tickProcess) {
    CSystem s = base;
    CVariable z;
    z.Name = kTickClock;
    z.Type = 1;
    z.Max = 1;
    s.variables.push_back(z);
    ++s.ClockNumber;
    const int zid = static_cast<int>(s.variables.size());
    CConstraint atLeastOne;
    atLeastOne.VarId = {zid};
    atLeastOne.Coef = {1};
    atLeastOne.B = 1;
    atLeastOne.R = 5;  // >=
    CJump tick;
    tick.Index = 1;
    tick.From = 1;
    tick.To = 1;
    tick.guard.AddConstraint(atLeastOne);
    tick.guard.lowerEmpty = 0;
    CAssign reset;
    reset.Target = zid;
    tick.assigns.push_back(reset);
    CLocation loc;
    loc.Name = kTickProcess;
    loc.activeClocks = {zid};
    loc.jumps.push_back(tick);
    CProcess proc;
    proc.Name = kTickProcess;
    proc.InitLocation = 1;
    proc.locations.push_back(loc);
    tickProcess = static_cast<int>(s.processes.size());
    s.processes.push_back(proc);
    ++s.ProcessNumber;
    s.properties.clear();
    return s;
}

SRational Add(const SRational& a, const SRational& b) {
    return MakeRational(a.num * b.den + b.num * a.den, a.den * b.den);
}

}  // namespace

struct CLiveness::SImpl {
    SZoneQuery query;
    CSystem system;
    int tickProcess = 0;
    std::unique_ptr<CZoneModel> model;
    std::unique_ptr<CZoneSemantics> semantics;
    int chi = 0;   // property index: the states a refuting run stays in
    int phi = -1;  // leads-to: the states that start it
    int dim = 1;
    size_t dsize = 0;
    // The (clock, constant) pairs of the formulas' clock atoms: a cell is a choice of
    // x < c, x == c or x > c for each pair whose clock is active, and decides the formulas.
    std::vector<std::pair<int, int32_t>> pairs;

    struct SNode {
        uint32_t discrete = 0;  // offsets into the pools
        uint32_t zone = 0;
        uint8_t mode = 0;
        uint8_t accepting = 0;
        uint8_t blue = 0, red = 0, cyan = 0, expanded = 0;
    };
    std::vector<SNode> nodes;
    std::vector<int32_t> discretePool;
    std::vector<Bound> zonePool;
    // Per node: (successor, transition), transition -1 for a delay into the next cell.
    std::vector<std::vector<std::pair<uint32_t, int>>> successors;
    std::unordered_map<std::string, uint32_t> index;
    std::string key;
    mutable std::vector<Bound> scratch;
    bool failed = false;
    // DecideFrom: the state the search starts in (in this network), instead of the
    // initial one.
    bool fromGiven = false;
    std::vector<int32_t> fromDiscrete;
    std::vector<Bound> fromZone;

    // A zone cut into cells: each non-empty piece with its cell (per pair -1 <, 0 ==, 1 >,
    // 2 for a clock that is not active).
    struct SPiece {
        std::vector<Bound> zone;
        std::vector<int8_t> cell;
    };

    uint32_t Intern(const int32_t* d, const Bound* z, uint8_t mode, uint8_t accepting) {
        const size_t cells = static_cast<size_t>(dim * dim);
        key.assign(reinterpret_cast<const char*>(d), dsize * sizeof(int32_t));
        key.append(reinterpret_cast<const char*>(z), cells * sizeof(Bound));
        key.push_back(static_cast<char>(mode));
        key.push_back(static_cast<char>(accepting));
        auto [it, fresh] = index.emplace(key, static_cast<uint32_t>(nodes.size()));
        if (!fresh) return it->second;
        SNode node;
        node.discrete = static_cast<uint32_t>(discretePool.size() / dsize);
        node.zone = static_cast<uint32_t>(zonePool.size() / cells);
        node.mode = mode;
        node.accepting = accepting;
        discretePool.insert(discretePool.end(), d, d + dsize);
        zonePool.insert(zonePool.end(), z, z + cells);
        nodes.push_back(node);
        successors.emplace_back();
        return it->second;
    }

    const int32_t* Discrete(uint32_t id) const {
        return discretePool.data() + static_cast<size_t>(nodes[id].discrete) * dsize;
    }
    const Bound* Zone(uint32_t id) const {
        return zonePool.data() + static_cast<size_t>(nodes[id].zone) * dim * dim;
    }
    bool IsTick(int t) const {
        const auto& jumps = model->Transitions()[static_cast<size_t>(t)].jumps;
        return jumps.size() == 1 &&
               model->Jumps()[static_cast<size_t>(jumps[0])].process == tickProcess;
    }
    void Extrapolate(Bound* z) const {
        dbm::ExtrapolateLU(z, dim, model->Maximum().data(), model->Maximum().data());
    }
    // a := a and b (both canonical; a marked empty when they do not meet).
    void Intersect(Bound* a, const Bound* b) const {
        bool changed = false;
        for (int k = 0; k < dim * dim; ++k)
            if (b[k] < a[k]) {
                a[k] = b[k];
                changed = true;
            }
        if (changed) dbm::Close(a, dim);
    }

    // The constraints of a cell.
    std::vector<SClockCut> Cuts(const std::vector<int8_t>& cell) const {
        std::vector<SClockCut> cuts;
        for (size_t k = 0; k < pairs.size(); ++k) {
            const auto [x, c] = pairs[k];
            const int8_t v = cell[k];
            if (v == -1 || v == 0) cuts.push_back({x, 0, MakeBound(c, v == -1)});
            if (v == 1 || v == 0)
                cuts.push_back({0, x, MakeBound(-static_cast<int64_t>(c), v == 1)});
        }
        return cuts;
    }
    // The cell of a zone that lies inside one.
    std::vector<int8_t> CellOf(const int32_t* d, const Bound* z) const {
        std::vector<int8_t> cell(pairs.size(), 2);
        for (size_t k = 0; k < pairs.size(); ++k) {
            const auto [x, c] = pairs[k];
            if (!model->IsActive(d, x)) continue;
            if (z[x * dim] <= MakeBound(c, true))
                cell[k] = -1;
            else if (z[x] <= MakeBound(-static_cast<int64_t>(c), true))
                cell[k] = 1;
            else
                cell[k] = 0;
        }
        return cell;
    }
    // The non-empty pieces of z in the cells, into out (reused).
    void Split(const int32_t* d, const Bound* z, std::vector<SPiece>& out) const {
        out.assign(1, {std::vector<Bound>(z, z + dim * dim), std::vector<int8_t>(pairs.size(), 2)});
        for (size_t k = 0; k < pairs.size(); ++k) {
            const auto [x, c] = pairs[k];
            if (!model->IsActive(d, x)) continue;
            std::vector<SPiece> next;
            for (const SPiece& piece : out)
                for (int8_t v = -1; v <= 1; ++v) {
                    SPiece part = piece;
                    part.cell[k] = v;
                    bool ok = true;
                    if (v <= 0)
                        ok = dbm::Constrain(part.zone.data(), dim, x, 0, MakeBound(c, v < 0));
                    if (ok && v >= 0)
                        ok = dbm::Constrain(part.zone.data(), dim, 0, x,
                                            MakeBound(-static_cast<int64_t>(c), v > 0));
                    if (ok) next.push_back(std::move(part));
                }
            out.swap(next);
        }
    }
    // Whether time passing from a valuation of cell `from` enters cell `to` next: the
    // pairs at == move on to >, the others stay; or, when no pair is at ==, some pairs
    // below reach == together and the others stay.
    static bool NextCell(const std::vector<int8_t>& from, const std::vector<int8_t>& to) {
        const bool anyEqual = std::find(from.begin(), from.end(), 0) != from.end();
        bool reached = false;
        for (size_t k = 0; k < from.size(); ++k) {
            const int8_t a = from[k], b = to[k];
            if (a == 2 || a == 1) {
                if (b != a) return false;
            } else if (a == 0) {
                if (b != 1) return false;
            } else if (anyEqual) {
                if (b != -1) return false;
            } else if (b == 0) {
                reached = true;
            } else if (b != -1) {
                return false;
            }
        }
        return anyEqual || reached;
    }
    // Time passing from z in the locations of d, as far as the invariants allow: the one
    // delay step of this search besides the successors' (whose zones are closed under it).
    // False when nothing is left.
    bool Elapse(const int32_t* d, Bound* z) const {
        if (!semantics->DelayAllowed(d)) return false;
        dbm::Up(z, dim);
        const int32_t* values = d + model->Processes();
        for (int p = 0; p < model->Processes(); ++p)
            for (const SZoneAtom& a : model->Invariant(p, d[p] - 1).zone)
                if (!dbm::Constrain(z, dim, a.i, a.j, AtomBound(a, values))) return false;
        return true;
    }
    // The valuations of the piece (entry points in one cell) that time passing reaches
    // without leaving the cell, within the time-closed zone closed: into out. Where no
    // time may pass, closed is the entry itself and this is the piece.
    void Within(const Bound* piece, const Bound* closed, const std::vector<int8_t>& cell,
                Bound* out) const {
        std::memcpy(out, piece, sizeof(Bound) * static_cast<size_t>(dim * dim));
        dbm::Up(out, dim);
        Intersect(out, closed);
        for (const SClockCut& c : Cuts(cell))
            if (!dbm::Constrain(out, dim, c.i, c.j, c.b)) return;
    }
    // The monitor of a leads-to starts at some moment of piece (inside the time-closed
    // zone closed), where the tick clock starts at 0: out = the valuations time passing
    // reaches from there inside the cell, the tick clock at most the time since the
    // start. The tick clock of the piece itself (forgotten before the monitor starts, or
    // the run's real time) must not let the first tick come early.
    void StartMonitor(const int32_t* d, const Bound* piece, const Bound* closed,
                      const std::vector<int8_t>& cell, Bound* out) const {
        const size_t cells = static_cast<size_t>(dim * dim);
        std::memcpy(out, piece, cells * sizeof(Bound));
        dbm::Reset(out, dim, dim - 1, 0);
        if (!semantics->DelayAllowed(d)) return;  // no time passes: the start itself
        dbm::Up(out, dim);
        scratch.assign(closed, closed + cells);
        dbm::Free(scratch.data(), dim, dim - 1);
        Intersect(out, scratch.data());
        for (const SClockCut& c : Cuts(cell))
            if (!dbm::Constrain(out, dim, c.i, c.j, c.b)) return;
    }
    // Monitored nodes for the pieces of the time-closed zone closed: each piece of entry
    // (whose points are entered) in a chi cell, closed under delays inside its cell.
    void Enter(const int32_t* d, const Bound* entry, const Bound* closed, uint8_t accepting,
               int via, std::vector<std::pair<uint32_t, int>>& out) {
        std::vector<SPiece> pieces;
        std::vector<Bound> z(static_cast<size_t>(dim * dim));
        Split(d, entry, pieces);
        for (const SPiece& piece : pieces) {
            if (!semantics->Hit(chi, d, piece.zone.data())) continue;
            Within(piece.zone.data(), closed, piece.cell, z.data());
            if (dbm::IsEmpty(z.data())) continue;
            Extrapolate(z.data());
            out.push_back({Intern(d, z.data(), 1, accepting), via});
        }
    }
    // Monitors started in the time-closed zone closed: a piece in a cell of phi and chi.
    void Start(const int32_t* d, const Bound* closed, int via,
               std::vector<std::pair<uint32_t, int>>& out) {
        std::vector<SPiece> pieces;
        std::vector<Bound> z(static_cast<size_t>(dim * dim));
        Split(d, closed, pieces);
        for (const SPiece& piece : pieces) {
            if (!semantics->Hit(chi, d, piece.zone.data()) ||
                (phi >= 0 && !semantics->Hit(phi, d, piece.zone.data())))
                continue;
            StartMonitor(d, piece.zone.data(), closed, piece.cell, z.data());
            if (dbm::IsEmpty(z.data())) continue;
            Extrapolate(z.data());
            out.push_back({Intern(d, z.data(), 1, 0), via});
        }
    }

    // The product successors of id, computed once.
    void Expand(uint32_t id) {
        if (nodes[id].expanded) return;
        nodes[id].expanded = 1;
        const size_t cells = static_cast<size_t>(dim * dim);
        std::vector<int32_t> d(Discrete(id), Discrete(id) + dsize), nd(dsize);
        std::vector<Bound> z(Zone(id), Zone(id) + cells), nz(cells), entry(cells);
        const uint8_t mode = nodes[id].mode;
        std::vector<std::pair<uint32_t, int>> out;
        for (int p = 0; p < model->Processes(); ++p)
            for (int t : model->Started(p, d[static_cast<size_t>(p)] - 1)) {
                if (!semantics->Enabled(d.data(), t)) continue;
                if (!semantics->Successor(d.data(), z.data(), t, nd.data(), nz.data(),
                                          entry.data())) {
                    if (!semantics->Error().empty()) failed = true;
                    continue;
                }
                const uint8_t tick = IsTick(t) ? 1 : 0;
                if (mode == 1) {
                    Enter(nd.data(), entry.data(), nz.data(), tick, t, out);
                    continue;
                }
                // Before the monitor starts ticks lead nowhere: a tick keeps the locations,
                // so the state it reaches could have started the monitor itself.
                if (tick) continue;
                Start(nd.data(), nz.data(), t, out);
                // The tick clock means nothing before the monitor starts: forgotten, so
                // that these states do not multiply by its values.
                Extrapolate(nz.data());
                dbm::Free(nz.data(), dim, dim - 1);
                out.push_back({Intern(nd.data(), nz.data(), 0, 0), t});
            }
        // Time passing into the next cell, while it stays in chi.
        if (mode == 1 && !pairs.empty()) {
            const std::vector<int8_t> from = CellOf(d.data(), z.data());
            std::vector<Bound> later = z;
            std::vector<SPiece> pieces;
            if (Elapse(d.data(), later.data())) Split(d.data(), later.data(), pieces);
            for (SPiece& piece : pieces) {
                if (!NextCell(from, piece.cell) ||
                    !semantics->Hit(chi, d.data(), piece.zone.data()))
                    continue;
                Extrapolate(piece.zone.data());
                out.push_back({Intern(d.data(), piece.zone.data(), 1, 0), -1});
            }
        }
        successors[id] = std::move(out);
    }

    // The builder's step from node a to node b by t.
    CTraceBuilder::SPathStep Step(uint32_t a, uint32_t b, int t) const {
        CTraceBuilder::SPathStep step;
        step.transition = t;
        step.direct = nodes[a].mode == 1;
        if (nodes[b].mode == 1) step.cell = Cuts(CellOf(Discrete(b), Zone(b)));
        return step;
    }
};

CLiveness::CLiveness(const CSystem& base, const SZoneQuery& query)
    : m_impl(std::make_unique<SImpl>()) {
    SImpl& s = *m_impl;
    s.query = query;
    s.system = WithTick(base, s.tickProcess);
    if (query.type == kQueryLeadsTo) {
        s.system.properties = {PropertyOfTerms(query.second), PropertyOfTerms(query.first)};
        s.phi = 1;
    } else {
        s.system.properties = {PropertyOfTerms(query.first)};
    }
    s.system.PropNum = static_cast<int>(s.system.properties.size());
    s.model = std::make_unique<CZoneModel>(s.system);
    s.semantics = std::make_unique<CZoneSemantics>(*s.model);
    s.dim = s.model->Dim();
    s.dsize = static_cast<size_t>(s.model->DiscreteSize());
    const int firstClock = s.system.VarNumber;
    for (const auto* formula : {&query.first, &query.second})
        for (const SQueryTerm& term : *formula)
            for (const SQueryAtom& a : term) {
                const std::pair<int, int32_t> pair{a.var - firstClock, a.num};
                if (a.kind == 2 && pair.first >= 1 && pair.first < s.dim &&
                    std::find(s.pairs.begin(), s.pairs.end(), pair) == s.pairs.end())
                    s.pairs.push_back(pair);
            }
}

CLiveness::~CLiveness() = default;

SQueryOutcome CLiveness::Decide(const SQueryLimits& limits, SQueryStatistics& stats) {
    SImpl& s = *m_impl;
    SQueryOutcome outcome;
    if (!s.model->Refusal().empty()) {
        outcome.refusal = s.model->Refusal();
        return outcome;
    }
    // Without extrapolation the search need not end.
    if (s.model->HasDiagonals()) {
        outcome.refusal = kDiagonalRefusal;
        return outcome;
    }
    const auto start = std::chrono::steady_clock::now();
    const size_t cells = static_cast<size_t>(s.dim * s.dim);
    s.nodes.clear();
    s.discretePool.clear();
    s.zonePool.clear();
    s.successors.clear();
    s.index.clear();
    std::vector<int32_t> d(s.dsize);
    std::vector<Bound> z(cells), entry(cells);
    // found: a cycle; the nodes and transitions of the lasso and where its loop starts.
    bool found = false, stopped = false;
    std::vector<uint32_t> lassoNodes;
    std::vector<int> lasso;
    size_t loopAt = 0;
    const bool initial = s.fromGiven || s.semantics->Initial(d.data(), z.data(), entry.data());
    if (initial) {
        std::vector<std::pair<uint32_t, int>> starts;
        if (s.fromGiven) {
            // Every run from every valuation of the given state: monitored from there on.
            s.Start(s.fromDiscrete.data(), s.fromZone.data(), -1, starts);
        } else if (s.phi < 0) {
            s.Enter(d.data(), entry.data(), z.data(), 0, -1, starts);
        } else {
            // The initial tick clock is the run's time; the monitor may start at once.
            s.Start(d.data(), z.data(), -1, starts);
            s.Extrapolate(z.data());
            dbm::Free(z.data(), s.dim, s.dim - 1);
            starts.push_back({s.Intern(d.data(), z.data(), 0, 0), -1});
        }
        std::vector<uint32_t> roots;
        for (const auto& [id, via] : starts) roots.push_back(id);
        struct SFrame {
            uint32_t id;
            size_t next;
            int via;
        };
        std::vector<SFrame> blue, red;
        auto over = [&] {
            if (s.failed) return true;
            if (limits.maxStates && s.nodes.size() >= limits.maxStates) return true;
            return limits.maxSeconds > 0 &&
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
                       limits.maxSeconds;
        };
        // The red search from seed: true when it meets the blue stack (lasso filled).
        auto redSearch = [&](uint32_t seed) {
            red.clear();
            red.push_back({seed, 0, -1});
            while (!red.empty()) {
                SFrame& f = red.back();
                s.Expand(f.id);
                if (f.next >= s.successors[f.id].size()) {
                    red.pop_back();
                    continue;
                }
                const auto [next, t] = s.successors[f.id][f.next++];
                if (s.nodes[next].cyan) {
                    for (size_t k = 0; k < blue.size(); ++k) {
                        if (blue[k].id == next) loopAt = k;
                        lassoNodes.push_back(blue[k].id);
                        if (k > 0) lasso.push_back(blue[k].via);
                    }
                    for (size_t k = 1; k < red.size(); ++k) {
                        lassoNodes.push_back(red[k].id);
                        lasso.push_back(red[k].via);
                    }
                    lassoNodes.push_back(next);
                    lasso.push_back(t);
                    return true;
                }
                if (!s.nodes[next].red) {
                    s.nodes[next].red = 1;
                    red.push_back({next, 0, t});
                }
            }
            return false;
        };
        for (uint32_t root : roots) {
            if (found || stopped || s.nodes[root].blue) continue;
            blue.clear();
            blue.push_back({root, 0, -1});
            s.nodes[root].blue = s.nodes[root].cyan = 1;
            while (!blue.empty() && !found) {
                if (over()) {
                    stopped = true;
                    break;
                }
                SFrame& f = blue.back();
                s.Expand(f.id);
                if (f.next < s.successors[f.id].size()) {
                    const auto [next, t] = s.successors[f.id][f.next++];
                    if (!s.nodes[next].blue) {
                        s.nodes[next].blue = s.nodes[next].cyan = 1;
                        blue.push_back({next, 0, t});
                    }
                    continue;
                }
                const uint32_t id = f.id;
                if (s.nodes[id].accepting && redSearch(id)) {
                    found = true;
                    break;
                }
                s.nodes[id].cyan = 0;
                blue.pop_back();
            }
        }
    }
    stats.stored += s.nodes.size();
    for (const auto& node : s.nodes) stats.visited += node.expanded;
    stats.timeMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (s.failed) {
        outcome.refusal = s.semantics->Error();
        return outcome;
    }
    if (!found && stopped) return outcome;
    outcome.decided = true;
    // A cycle refutes A<> and -->, and witnesses E[].
    outcome.holds = found == (s.query.type == kQueryAlways);
    if (!found || s.fromGiven) return outcome;
    const CTraceBuilder builder(*s.model);
    // The root's step: entered in its cell, or (a monitor started at once) anyhow there.
    CTraceBuilder::SPathStep first;
    const uint32_t root = lassoNodes.front();
    if (s.nodes[root].mode == 1) {
        first.direct = s.phi < 0;
        first.cell = s.Cuts(s.CellOf(s.Discrete(root), s.Zone(root)));
    }
    std::vector<CTraceBuilder::SPathStep> path;
    for (size_t k = 0; k < lasso.size(); ++k)
        path.push_back(s.Step(lassoNodes[k], lassoNodes[k + 1], lasso[k]));
    std::vector<int> stepOf;
    std::optional<STrace> built = builder.BuildAlong(
        s.chi, first, path,
        [&](const int32_t* discrete, const Bound* zone, Bound* piece) {
            return s.semantics->Hit(s.chi, discrete, zone, piece);
        },
        &stepOf);
    if (!built) return outcome;
    const size_t loopStep =
        loopAt < stepOf.size() ? static_cast<size_t>(stepOf[loopAt]) : built->steps.size() - 1;
    // Ticks left out: their delays go to the next step; the tick clock and process too.
    STrace trace;
    SRational carried;
    for (size_t k = 0; k < built->steps.size(); ++k) {
        STraceStep step = built->steps[k];
        step.locations.pop_back();
        step.clocks.pop_back();
        const bool tick = step.jumps.size() == 1 && step.jumps[0].process == s.tickProcess;
        if (k == loopStep) trace.loopStart = static_cast<int>(trace.steps.size());
        if (tick) {
            carried = Add(carried, step.delay);
            if (k + 1 == built->steps.size()) {
                step.jumps.clear();
                step.delay = carried;
                trace.steps.push_back(std::move(step));
            }
            continue;
        }
        step.delay = Add(step.delay, carried);
        carried = SRational{};
        trace.steps.push_back(std::move(step));
    }
    if (trace.loopStart >= static_cast<int>(trace.steps.size()))
        trace.loopStart = static_cast<int>(trace.steps.size()) - 1;
    outcome.trace = std::move(trace);
    return outcome;
}

SQueryOutcome CLiveness::DecideFrom(const int32_t* discrete, const Bound* zone,
                                    const SQueryLimits& limits, SQueryStatistics& stats) {
    SImpl& s = *m_impl;
    // The tick process is the last one; its clock the last zone index, free here.
    const int processes = s.model->Processes() - 1;
    s.fromDiscrete.assign(discrete, discrete + processes);
    s.fromDiscrete.push_back(1);
    s.fromDiscrete.insert(s.fromDiscrete.end(), discrete + processes,
                          discrete + processes + s.model->Values());
    const int n = s.dim - 1;
    s.fromZone.assign(static_cast<size_t>(s.dim * s.dim), kInfinity);
    dbm::InitUniversal(s.fromZone.data(), s.dim);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j && zone[i * n + j] != kInfinity)
                dbm::Constrain(s.fromZone.data(), s.dim, i, j, zone[i * n + j]);
    s.fromGiven = true;
    SQueryOutcome outcome = Decide(limits, stats);
    s.fromGiven = false;
    return outcome;
}

}  // namespace tempa::zones
