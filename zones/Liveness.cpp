#include "zones/Liveness.h"

#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>

#include "zones/TraceBuilder.h"
#include "zones/ZoneSemantics.h"

namespace tempa::zones {

namespace {

constexpr const char* kClockAtomRefusal =
    "A<>, E[] and --> are decided over locations and integer values only; this property "
    "compares a clock";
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
    std::vector<std::vector<std::pair<uint32_t, int>>> successors;
    std::unordered_map<std::string, uint32_t> index;
    std::string key;
    mutable std::vector<Bound> scratch;
    bool failed = false;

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
    // The monitor of a leads-to starts at some moment of the (time-closed) zone z, where
    // the tick clock starts at 0: out = the valuations w of z with z(w) at most the time
    // since some valuation of z. The tick clock of z itself (forgotten before the monitor
    // starts, or the run's real time) must not let the first tick come early.
    void StartMonitor(const Bound* z, Bound* out) const {
        const size_t cells = static_cast<size_t>(dim * dim);
        std::memcpy(out, z, cells * sizeof(Bound));
        dbm::Reset(out, dim, dim - 1, 0);
        dbm::Up(out, dim);
        std::vector<Bound>& rest = scratch;
        rest.assign(z, z + cells);
        dbm::Free(rest.data(), dim, dim - 1);
        for (int i = 0; i < dim; ++i)
            for (int j = 0; j < dim; ++j)
                if (i != j && rest[static_cast<size_t>(i * dim + j)] != kInfinity &&
                    !dbm::Constrain(out, dim, i, j, rest[static_cast<size_t>(i * dim + j)]))
                    return;
    }

    // The product successors of id, computed once.
    void Expand(uint32_t id) {
        if (nodes[id].expanded) return;
        nodes[id].expanded = 1;
        const size_t cells = static_cast<size_t>(dim * dim);
        std::vector<int32_t> d(Discrete(id), Discrete(id) + dsize), nd(dsize);
        std::vector<Bound> z(Zone(id), Zone(id) + cells), nz(cells), started(cells);
        const uint8_t mode = nodes[id].mode;
        std::vector<std::pair<uint32_t, int>> out;
        for (int p = 0; p < model->Processes(); ++p)
            for (int t : model->Started(p, d[static_cast<size_t>(p)] - 1)) {
                if (!semantics->Enabled(d.data(), t)) continue;
                if (!semantics->Successor(d.data(), z.data(), t, nd.data(), nz.data())) {
                    if (!semantics->Error().empty()) failed = true;
                    continue;
                }
                const uint8_t tick = IsTick(t) ? 1 : 0;
                // Before the monitor starts ticks lead nowhere: a tick keeps the locations,
                // so the state it reaches could have started the monitor itself.
                if (mode == 0 && tick) continue;
                const bool inChi = semantics->Hit(chi, nd.data(), nz.data());
                const bool inPhi = phi >= 0 && semantics->Hit(phi, nd.data(), nz.data());
                if (mode == 1 && inChi) {
                    Extrapolate(nz.data());
                    out.push_back({Intern(nd.data(), nz.data(), 1, tick), t});
                    continue;
                }
                if (mode == 1) continue;
                if (inPhi && inChi) {
                    StartMonitor(nz.data(), started.data());
                    Extrapolate(started.data());
                    out.push_back({Intern(nd.data(), started.data(), 1, 0), t});
                }
                // The tick clock means nothing before the monitor starts: forgotten, so
                // that these states do not multiply by its values.
                Extrapolate(nz.data());
                dbm::Free(nz.data(), dim, dim - 1);
                out.push_back({Intern(nd.data(), nz.data(), 0, 0), t});
            }
        successors[id] = std::move(out);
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
}

CLiveness::~CLiveness() = default;

SQueryOutcome CLiveness::Decide(const SQueryLimits& limits, SQueryStatistics& stats) {
    SImpl& s = *m_impl;
    SQueryOutcome outcome;
    if (HasClockAtom(s.query.first) || HasClockAtom(s.query.second)) {
        outcome.refusal = kClockAtomRefusal;
        return outcome;
    }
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
    std::vector<int32_t> d(s.dsize);
    std::vector<Bound> z(cells);
    // found: a cycle; the path of transitions and where its loop starts.
    bool found = false, stopped = false;
    std::vector<int> lasso;
    size_t loopAt = 0;
    if (s.semantics->Initial(d.data(), z.data())) {
        const bool inChi = s.semantics->Hit(s.chi, d.data(), z.data());
        const bool inPhi = s.phi >= 0 && s.semantics->Hit(s.phi, d.data(), z.data());
        std::vector<uint32_t> roots;
        if (inChi && (s.phi < 0 || inPhi)) {
            // The initial tick clock is the run's time: the monitor starts at time 0.
            std::vector<Bound> root = z;
            s.Extrapolate(root.data());
            roots.push_back(s.Intern(d.data(), root.data(), 1, 0));
        }
        s.Extrapolate(z.data());
        if (s.phi >= 0) {
            dbm::Free(z.data(), s.dim, s.dim - 1);
            roots.push_back(s.Intern(d.data(), z.data(), 0, 0));
        }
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
                    for (size_t k = 1; k < blue.size(); ++k) {
                        if (blue[k - 1].id == next) loopAt = k - 1;
                        lasso.push_back(blue[k].via);
                    }
                    if (blue.back().id == next) loopAt = blue.size() - 1;
                    for (size_t k = 1; k < red.size(); ++k) lasso.push_back(red[k].via);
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
    if (!found) return outcome;
    const CTraceBuilder builder(*s.model);
    std::optional<STrace> built = builder.Build(s.chi, lasso);
    if (!built) return outcome;
    // Ticks left out: their delays go to the next step; the tick clock and process too.
    STrace trace;
    SRational carried;
    for (size_t k = 0; k < built->steps.size(); ++k) {
        STraceStep step = built->steps[k];
        step.locations.pop_back();
        step.clocks.pop_back();
        const bool tick = step.jumps.size() == 1 && step.jumps[0].process == s.tickProcess;
        if (k == loopAt + 1) trace.loopStart = static_cast<int>(trace.steps.size());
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

}  // namespace tempa::zones
