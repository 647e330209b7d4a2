#include "compilers/core/Analysis.h"

#include <algorithm>
#include <limits>
#include <set>

namespace tempa::compiler {

namespace {

bool Fits32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

class CPass {
  public:
    CPass(CNetwork& net, CDiagnostics& diags) : m_net(net), m_diags(diags) {
        m_users.assign(net.variables.size(), -1);
        m_sharers.assign(net.variables.size(), {});
        net.sharedClocks = false;
        net.clockVariableBounds = false;
        for (size_t v = 0; v < net.variables.size(); ++v) {
            CNetVariable& var = net.variables[v];
            if (var.kind == EVarKind::Clock) {
                m_users[v] = var.owner;
                if (var.owner >= 0) m_sharers[v].insert(var.owner);
                var.clockMax = 0;
            }
        }
    }

    void Error(CSourcePos pos, EMessage id, std::vector<std::string> args = {}) {
        m_diags.Error(m_net.sourcePath, pos, id, std::move(args));
    }
    void Warning(CSourcePos pos, EMessage id, std::vector<std::string> args = {}) {
        m_diags.Warning(m_net.sourcePath, pos, id, std::move(args));
    }

    bool IsClock(int var) const {
        return var >= 0 && var < static_cast<int>(m_net.variables.size()) &&
               m_net.variables[var].kind == EVarKind::Clock;
    }

    void CheckFits(int64_t v, CSourcePos pos) {
        if (!Fits32(v)) Error(pos, EMessage::ConstantTooLarge, {std::to_string(v)});
    }

    // Records that process p reads or resets clock var at pos. A clock used by a second
    // process becomes shared (warned of once per pair): one clock, active wherever one of
    // its processes is, which only the zone graph decides.
    void UseClock(int var, int p, CSourcePos pos) {
        int& user = m_users[var];
        if (user < 0) user = p;
        if (!m_sharers[var].insert(p).second || user == p) return;
        m_net.sharedClocks = true;
        const CNetVariable& clock = m_net.variables[var];
        Warning(pos, EMessage::ClockShared,
                {clock.name, m_net.processes[user].name, m_net.processes[p].name});
    }

    bool IsShared(int var) const { return m_sharers[var].size() > 1; }

    // Checks and normalises one comparison of process p. Returns false when it is a
    // constant, with its truth in holds.
    bool Comparison(CComparison& c, int p, bool& holds) {
        if (c.terms.empty()) {
            holds = ConstantHolds(c);
            return false;
        }
        int clocks = 0;
        for (const CTerm& t : c.terms) clocks += IsClock(t.var) ? 1 : 0;
        const std::string text = CAnalysis::ComparisonText(m_net, c);
        for (const CTerm& t : c.terms) CheckFits(t.coef, c.pos);
        CheckFits(c.bound, c.pos);
        if (clocks == 0) return true;
        if (clocks > 1) {
            Error(c.pos, EMessage::TwoClocksCompared, {text});
            return true;
        }
        if (c.terms.size() > 1) {
            return ClockVariableBound(c, p, text);
        }
        CTerm& t = c.terms[0];
        if (t.coef != 1 && t.coef != -1) {
            Error(c.pos, EMessage::ClockCoefficient, {text});
            return true;
        }
        if (c.rel == ERel::Ne) {
            Error(c.pos, EMessage::ClockNotEqual, {m_net.variables[t.var].name});
            return true;
        }
        if (t.coef == -1) {
            t.coef = 1;
            c.bound = -c.bound;
            c.rel = Swapped(c.rel);
        }
        UseClock(t.var, p, c.pos);
        CNetVariable& clock = m_net.variables[t.var];
        if (Fits32(c.bound)) clock.clockMax = std::max(clock.clockMax, static_cast<int>(c.bound));
        return true;
    }

    // A guard or invariant comparing one clock with an expression over integer variables,
    // x rel bound - sum(coef * v): kept as it is for the zone graph, which evaluates the
    // bound in every discrete state (the delay-line check refuses the model). Normalised
    // to coefficient 1 on the clock; the clock's largest constant is the bound's largest
    // value over the variables' declared ranges.
    bool ClockVariableBound(CComparison& c, int p, const std::string& text) {
        auto clock = std::find_if(c.terms.begin(), c.terms.end(),
                                  [&](const CTerm& t) { return IsClock(t.var); });
        if (clock->coef != 1 && clock->coef != -1) {
            Error(c.pos, EMessage::ClockCoefficient, {text});
            return true;
        }
        if (c.rel == ERel::Ne) {
            Error(c.pos, EMessage::ClockNotEqual, {m_net.variables[clock->var].name});
            return true;
        }
        if (clock->coef == -1) {
            for (CTerm& t : c.terms) t.coef = -t.coef;
            c.bound = -c.bound;
            c.rel = Swapped(c.rel);
        }
        std::rotate(c.terms.begin(), clock, clock + 1);  // the clock first
        UseClock(c.terms[0].var, p, c.pos);
        m_net.clockVariableBounds = true;
        int64_t high = c.bound;
        for (size_t k = 1; k < c.terms.size(); ++k) {
            const CNetVariable& v = m_net.variables[c.terms[k].var];
            high -= std::min(c.terms[k].coef * v.min, c.terms[k].coef * v.max);
        }
        CNetVariable& x = m_net.variables[c.terms[0].var];
        if (Fits32(high)) x.clockMax = std::max(x.clockMax, static_cast<int>(high));
        return true;
    }

    // Checks a guard or an invariant and drops its comparisons that always hold; false
    // when one never holds (those stay in the list, for the caller's message).
    bool Conjunction(std::vector<CComparison>& list, int p) {
        bool satisfiable = true;
        std::vector<CComparison> kept;
        for (CComparison& c : list) {
            bool holds = true;
            if (Comparison(c, p, holds)) {
                kept.push_back(std::move(c));
            } else if (!holds) {
                satisfiable = false;
                kept.push_back(std::move(c));
            }
        }
        list = std::move(kept);
        return satisfiable;
    }

    // The values each integer variable can have when the edge is taken: its declared range,
    // narrowed by the guard's comparisons of that variable alone with a constant.
    std::vector<std::pair<int64_t, int64_t>> GuardedRanges(const CNetEdge& e) const {
        std::vector<std::pair<int64_t, int64_t>> ranges;
        for (const CNetVariable& v : m_net.variables) ranges.emplace_back(v.min, v.max);
        for (const CComparison& c : e.guard) {
            if (c.terms.size() != 1 || IsClock(c.terms[0].var)) continue;
            const int64_t coef = c.terms[0].coef;
            if (coef != 1 && coef != -1) continue;
            const ERel rel = coef == 1 ? c.rel : Swapped(c.rel);
            const int64_t b = coef == 1 ? c.bound : -c.bound;
            auto& [lo, hi] = ranges[static_cast<size_t>(c.terms[0].var)];
            if (rel == ERel::Eq || rel == ERel::Le) hi = std::min(hi, b);
            if (rel == ERel::Eq || rel == ERel::Ge) lo = std::max(lo, b);
            if (rel == ERel::Lt) hi = std::min(hi, b - 1);
            if (rel == ERel::Gt) lo = std::max(lo, b + 1);
        }
        return ranges;
    }

    // A constant outside the target's declared range is an error; an expression whose
    // values over the ranges of the variables it reads (ranges) reach outside it is
    // warned of. The target's range in ranges becomes what the assignment gives.
    void AssignmentRange(const CUpdate& u, bool splitCopy,
                         std::vector<std::pair<int64_t, int64_t>>& ranges) {
        const CNetVariable& target = m_net.variables[u.target];
        if (target.min > target.max) return;
        int64_t lo = u.value.constant, hi = u.value.constant;
        for (const CTerm& t : u.value.terms) {
            const auto [vlo, vhi] = ranges[static_cast<size_t>(t.var)];
            if (vlo > vhi) return;  // a guard no value passes: nothing is assigned
            const int64_t a = t.coef * vlo, b = t.coef * vhi;
            lo += std::min(a, b);
            hi += std::max(a, b);
        }
        const std::string range[] = {std::to_string(target.min), std::to_string(target.max)};
        if (u.value.IsConstant() && !splitCopy) {
            if (lo < target.min || lo > target.max)
                Error(u.pos, EMessage::AssignmentOutsideRange,
                      {std::to_string(lo), target.name, range[0], range[1]});
        } else if (lo < target.min || hi > target.max) {
            Warning(u.pos, EMessage::AssignmentMayLeaveRange,
                    {target.name, std::to_string(lo), std::to_string(hi), range[0], range[1]});
        }
        ranges[static_cast<size_t>(u.target)] = {lo, hi};
    }

    void Updates(CNetEdge& e, int p) {
        std::vector<std::pair<int64_t, int64_t>> ranges = GuardedRanges(e);
        for (CUpdate& u : e.updates) {
            CheckFits(u.value.constant, u.pos);
            for (const CTerm& t : u.value.terms) CheckFits(t.coef, u.pos);
            if (IsClock(u.target)) {
                const std::string& name = m_net.variables[u.target].name;
                UseClock(u.target, p, u.pos);
                if (!u.value.IsConstant())
                    Error(u.pos, EMessage::ClockAssignedExpression, {name});
                else if (u.value.constant < 0)
                    Error(u.pos, EMessage::ClockResetNegative,
                          {name, std::to_string(u.value.constant)});
                continue;
            }
            bool readsClock = false;
            for (const CTerm& t : u.value.terms)
                if (IsClock(t.var)) {
                    readsClock = true;
                    Error(u.pos, EMessage::AssignmentReadsClock,
                          {m_net.variables[u.target].name, m_net.variables[t.var].name});
                }
            if (!readsClock) AssignmentRange(u, e.splitCopy, ranges);
        }
        // Only the last reset of a clock counts: an earlier one would make the compiled
        // jump list the clock twice among its resets.
        std::set<int> seen;
        std::vector<CUpdate> kept;
        for (auto it = e.updates.rbegin(); it != e.updates.rend(); ++it) {
            if (IsClock(it->target) && !seen.insert(it->target).second) continue;
            kept.push_back(std::move(*it));
        }
        std::reverse(kept.begin(), kept.end());
        e.updates = std::move(kept);
    }

    // Whether a jump on an urgent channel can be taken must not depend on clocks, so
    // that the zone graph decides "no delay" on the discrete state alone.
    void UrgentGuard(const CNetEdge& e) {
        if (e.channel < 0 || e.channel >= static_cast<int>(m_net.channels.size()) ||
            !m_net.channels[e.channel].urgent)
            return;
        for (const CComparison& c : e.guard)
            for (const CTerm& t : c.terms)
                if (IsClock(t.var)) {
                    Error(c.pos, EMessage::UrgentClockGuard,
                          {m_net.channels[e.channel].name, CAnalysis::ComparisonText(m_net, c)});
                    return;
                }
    }

    void Process(int p) {
        CNetProcess& proc = m_net.processes[p];
        if (proc.locations.empty()) {
            Error(proc.pos, EMessage::ProcessWithoutLocation, {proc.name});
            return;
        }
        if (proc.initial < 0 || proc.initial >= static_cast<int>(proc.locations.size()))
            Error(proc.pos, EMessage::ProcessWithoutInitial, {proc.name});
        for (CNetLocation& l : proc.locations)
            if (!Conjunction(l.invariant, p))
                for (const CComparison& c : l.invariant)
                    if (c.terms.empty())
                        Error(c.pos, EMessage::InvariantAlwaysFalse,
                              {CAnalysis::ComparisonText(m_net, c)});
        std::vector<CNetEdge> kept;
        std::set<int> broadcastReceived;
        for (CNetEdge& e : proc.edges) {
            if (!Conjunction(e.guard, p)) {
                const auto it = std::find_if(e.guard.begin(), e.guard.end(),
                                             [](const CComparison& c) { return c.terms.empty(); });
                Warning(it != e.guard.end() ? it->pos : e.pos, EMessage::GuardAlwaysFalse,
                        {it != e.guard.end() ? CAnalysis::ComparisonText(m_net, *it)
                                             : std::string("false")});
                continue;
            }
            Updates(e, p);
            UrgentGuard(e);
            if (e.channel >= static_cast<int>(m_net.channels.size()) ||
                (e.channel < 0 && e.dir != ESyncDir::None)) {
                Error(e.pos, EMessage::UnknownChannelNumber, {std::to_string(e.channel)});
            } else if (e.channel >= 0 && e.dir == ESyncDir::Receive &&
                       m_net.channels[e.channel].missable && e.from >= 0 &&
                       e.from < static_cast<int>(proc.locations.size()) &&
                       proc.locations[static_cast<size_t>(e.from)].committed &&
                       m_plainSenders.count(e.channel)) {
                Error(e.pos, EMessage::MissableCommittedReceiver,
                      {m_net.channels[e.channel].name,
                       proc.locations[static_cast<size_t>(e.from)].name});
            } else if (e.channel >= 0 && e.dir == ESyncDir::Receive &&
                       m_net.channels[e.channel].broadcast && !m_net.channels[e.channel].missable &&
                       !broadcastReceived.insert(e.channel).second) {
                Error(e.pos, EMessage::BroadcastReceivedTwice,
                      {proc.name, m_net.channels[e.channel].name});
            }
            kept.push_back(std::move(e));
        }
        proc.edges = std::move(kept);
    }

    void ActiveClocks(int p, bool reduce) {
        CNetProcess& proc = m_net.processes[p];
        std::vector<int> own, shared;
        for (size_t v = 0; v < m_net.variables.size(); ++v) {
            if (!IsClock(static_cast<int>(v))) continue;
            if (IsShared(static_cast<int>(v)) && m_sharers[v].count(p))
                shared.push_back(static_cast<int>(v));
            else if (m_users[v] == p)
                own.push_back(static_cast<int>(v));
        }
        // Clocks are listed by their id in the file, which keeps declaration order.
        std::vector<std::set<int>> active(proc.locations.size());
        if (!reduce) {
            for (auto& a : active) a.insert(own.begin(), own.end());
        } else {
            auto addClocks = [&](std::set<int>& into, const std::vector<CComparison>& list) {
                for (const CComparison& c : list)
                    for (const CTerm& t : c.terms)
                        if (IsClock(t.var)) into.insert(t.var);
            };
            for (size_t l = 0; l < proc.locations.size(); ++l)
                addClocks(active[l], proc.locations[l].invariant);
            for (const CNetEdge& e : proc.edges)
                if (e.from >= 0 && e.from < static_cast<int>(active.size()))
                    addClocks(active[e.from], e.guard);
            for (bool changed = true; changed;) {
                changed = false;
                for (const CNetEdge& e : proc.edges) {
                    if (e.from < 0 || e.to < 0 || e.from >= static_cast<int>(active.size()) ||
                        e.to >= static_cast<int>(active.size()))
                        continue;
                    for (int c : active[e.to]) changed = active[e.from].insert(c).second || changed;
                }
            }
        }
        // A shared clock stays active in every location of each process that uses it:
        // another process may read it whatever this one does.
        for (auto& a : active) a.insert(shared.begin(), shared.end());
        // Clocks that only properties read stay active everywhere, even when reducing.
        for (int c : m_unowned)
            if (m_users[c] == p)
                for (auto& a : active) a.insert(c);
        const std::vector<int> ids = m_net.FileIds();
        for (size_t l = 0; l < proc.locations.size(); ++l) {
            std::vector<int>& list = proc.locations[l].activeClocks;
            list.assign(active[l].begin(), active[l].end());
            std::sort(list.begin(), list.end(), [&](int a, int b) { return ids[a] < ids[b]; });
        }
    }

    // Every index a front end put into the network lies inside its list; the rest of
    // the pass and the writer rely on it.
    bool CheckReferences() {
        const int errorsBefore = m_diags.ErrorCount();
        const int vars = static_cast<int>(m_net.variables.size());
        auto variable = [&](int v, CSourcePos pos) {
            if (v < 0 || v >= vars)
                Error(pos, EMessage::UnknownVariableNumber, {std::to_string(v + 1)});
        };
        auto comparisons = [&](const std::vector<CComparison>& list) {
            for (const CComparison& c : list)
                for (const CTerm& t : c.terms) variable(t.var, c.pos);
        };
        for (const CNetProcess& proc : m_net.processes) {
            const int locs = static_cast<int>(proc.locations.size());
            for (const CNetLocation& l : proc.locations) comparisons(l.invariant);
            for (const CNetEdge& e : proc.edges) {
                for (int l : {e.from, e.to})
                    if (l < 0 || l >= locs)
                        Error(e.pos, EMessage::UnknownLocationNumber,
                              {std::to_string(l + 1), proc.name});
                comparisons(e.guard);
                for (const CUpdate& u : e.updates) {
                    variable(u.target, u.pos);
                    for (const CTerm& t : u.value.terms) variable(t.var, u.pos);
                }
            }
        }
        return m_diags.ErrorCount() == errorsBefore;
    }

    bool Run(const CAnalysisOptions& options) {
        const int errorsBefore = m_diags.ErrorCount();
        if (!CheckReferences()) return false;
        if (m_net.processes.empty()) Error({1, 1}, EMessage::NoProcess);
        for (const CNetVariable& v : m_net.variables) {
            if (v.kind != EVarKind::Int) continue;
            if (v.min > v.max)
                Error(v.pos, EMessage::VariableRangeEmpty,
                      {v.name, std::to_string(v.min), std::to_string(v.max)});
            else if (v.init < v.min || v.init > v.max)
                Error(
                    v.pos, EMessage::InitialOutsideRange,
                    {std::to_string(v.init), v.name, std::to_string(v.min), std::to_string(v.max)});
        }
        // A sender outside committed locations needs a committed receiver to join while
        // another process is committed, which a broadcast receivers may miss cannot ensure.
        for (const CNetProcess& proc : m_net.processes)
            for (const CNetEdge& e : proc.edges)
                if (e.dir == ESyncDir::Send && e.channel >= 0 && e.from >= 0 &&
                    e.from < static_cast<int>(proc.locations.size()) &&
                    !proc.locations[static_cast<size_t>(e.from)].committed)
                    m_plainSenders.insert(e.channel);
        for (size_t p = 0; p < m_net.processes.size(); ++p) Process(static_cast<int>(p));
        for (size_t v = 0; v < m_net.variables.size(); ++v) {
            CNetVariable& var = m_net.variables[v];
            if (var.kind != EVarKind::Clock) continue;
            if (m_users[v] < 0 && !m_net.processes.empty()) {
                // A clock no edge or invariant reads is still a clock a property may ask
                // about (a global stopwatch): it must be active somewhere, or every atom
                // on it would count as true. It is never reset, so the first process can
                // carry it in all its locations without changing what the model does.
                Warning(var.pos, EMessage::ClockUnused, {var.name});
                m_users[v] = 0;
                m_unowned.push_back(static_cast<int>(v));
            }
            var.owner = m_users[v];
        }
        for (size_t p = 0; p < m_net.processes.size(); ++p)
            ActiveClocks(static_cast<int>(p), options.reduceClocks);
        return m_diags.ErrorCount() == errorsBefore;
    }

  private:
    CNetwork& m_net;
    CDiagnostics& m_diags;
    std::vector<int> m_users;              // per variable: the process that uses the clock, -1 none
    std::vector<std::set<int>> m_sharers;  // per clock: every process that uses it
    std::vector<int> m_unowned;            // clocks that no process reads, given to the first
    std::set<int> m_plainSenders;          // channels sent on outside committed locations
};

}  // namespace

bool CAnalysis::Run(CNetwork& network, const CAnalysisOptions& options, CDiagnostics& diags) {
    CPass pass(network, diags);
    return pass.Run(options);
}

int CAnalysis::Ceiling(int largest) {
    return largest < std::numeric_limits<int>::max() ? largest + 1 : largest;
}

std::string CAnalysis::ComparisonText(const CNetwork& network, const CComparison& c) {
    std::string s;
    for (const CTerm& t : c.terms) {
        const std::string name = t.var >= 0 && t.var < static_cast<int>(network.variables.size())
                                     ? network.variables[t.var].name
                                     : "?";
        const int64_t mag = t.coef < 0 ? -t.coef : t.coef;
        if (s.empty())
            s += t.coef < 0 ? "-" : "";
        else
            s += t.coef < 0 ? " - " : " + ";
        if (mag != 1) s += std::to_string(mag) + "*";
        s += name;
    }
    if (s.empty()) s = "0";
    return s + " " + RelText(c.rel) + " " + std::to_string(c.bound);
}

}  // namespace tempa::compiler
