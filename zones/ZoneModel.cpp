/*
 * Compiles a CSystem into the tables the zone search reads: conditions split into integer parts
 * and clock bounds, updates, transitions made of jumps taken together, properties, and the clock
 * constants for extrapolation. The constructor runs Prepare, which does this in a fixed order;
 * LocalBounds, ActiveSet and IsActive then only read the result. What cannot be expressed goes to
 * Refuse, and preparation continues after it, so later steps must cope with bad targets and
 * locations. The free functions evaluate compiled conditions and updates for a given vector of
 * integer values, in wrapping 32-bit arithmetic.
 */
#include "zones/ZoneModel.h"

#include <algorithm>
#include <cassert>

namespace tempa::zones {

namespace {

// Refusal texts: the thing named, then what is wrong with it.
constexpr const char* kRefusalPrefix = "The zone graph cannot check this model: ";
constexpr const char* kNotZoneGuard =
    " has a guard that is not a zone constraint (clocks must appear alone with coefficient "
    "1 or -1, or as a difference x - y, and never with \"!=\").";
constexpr const char* kNotZoneInvariant =
    " has an invariant that is not a zone constraint (clocks must appear alone with "
    "coefficient 1 or -1, or as a difference x - y, and never with \"!=\").";
constexpr const char* kClockInAssignment =
    " has an assignment whose right-hand side reads a clock.";
constexpr const char* kBadTarget = " assigns to an id that names no variable or clock.";
constexpr const char* kBadLocation = " leads to a location its process does not have.";
constexpr const char* kBadInitial = " starts in a location it does not have.";
constexpr const char* kUrgentClockGuard =
    " synchronises on an urgent channel and has a guard that compares a clock.";
constexpr const char* kTooManyChoices =
    " sends on a broadcast channel that receivers may miss, and the choices of its receivers "
    "to join or stay out exceed 4096.";
// Limits two things in AddMissable: the ways one process can stay out at a location, and the
// product of the choices of all receiving processes.
constexpr size_t kMaxMissableChoices = 4096;

// Keeps the low 32 bits, so 2147483648 becomes -2147483648. Evaluation sums in 64 bits and wraps
// the result through here.
int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

// The range of constant + sum of terms over the variables' declared ranges.
void TermRange(const CSystem& system, int32_t constant, const std::vector<SIntTerm>& terms,
               int64_t& low, int64_t& high) {
    low = high = constant;
    for (const SIntTerm& t : terms) {
        const CVariable& v = system.variables[static_cast<size_t>(t.var)];
        // A negative coefficient swaps the ends: -2 times a range of 1..5 gives -2 and -10, so the
        // smaller product goes to low and the larger to high.
        const int64_t a = static_cast<int64_t>(t.coef) * v.Min;
        const int64_t b = static_cast<int64_t>(t.coef) * v.Max;
        low += std::min(a, b);
        high += std::max(a, b);
    }
}

// Stays above kNoBound, so that a real constant, however small, is not mistaken for a clock
// without a bound.
int32_t ClampBound(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, kNoBound + 1, kMaxConstant));
}

}  // namespace

// The complement of x_i - x_j <= c is x_j - x_i < -c: the clocks trade places, strictness flips,
// and the constant and its terms change sign. x - y <= 3 becomes y - x < -3.
SZoneAtom NegatedAtom(const SZoneAtom& atom) {
    SZoneAtom out;
    out.i = atom.j;
    out.j = atom.i;
    out.strict = !atom.strict;
    out.constant = Wrap(-static_cast<int64_t>(atom.constant));
    for (const SIntTerm& t : atom.terms)
        out.terms.push_back({Wrap(-static_cast<int64_t>(t.coef)), t.var});
    return out;
}

// Fails, leaving out untouched, for a relation outside 1..6. HoldsInt takes such a condition as
// true, so it has no negation that could hold.
bool NegatedCondition(const SIntCondition& condition, SIntCondition& out) {
    // ==, <, <=, >, >=, != and their negations.
    constexpr int kNegated[] = {0, 6, 5, 4, 3, 2, 1};
    if (condition.R < 1 || condition.R > 6) return false;
    out = condition;
    out.R = kNegated[condition.R];
    return true;
}

// Applies the conditions under which receivers stay out of a transition. Integer conditions come
// first, as they need no change to the zone. On false the zone may already be partly narrowed, so
// callers must not use it further.
bool ConstrainExcluded(const STransition& t, const int32_t* values, Bound* zone, int dim) {
    for (const SIntCondition& c : t.excluded.ints)
        if (!HoldsInt(c, values)) return false;
    for (const SZoneAtom& a : t.excluded.zone)
        if (!dbm::Constrain(zone, dim, a.i, a.j, AtomBound(a, values))) return false;
    return true;
}

// Turns the atom into a fixed bound for the given integer values: x <= 2 + 3 * v with v = 4 gives
// x <= 14. The bound holds only for the values it was made with and must be made anew when they
// change.
Bound AtomBound(const SZoneAtom& atom, const int32_t* values) {
    int64_t c = atom.constant;
    for (const SIntTerm& t : atom.terms) c += static_cast<int64_t>(t.coef) * values[t.var];
    return MakeBound(Wrap(c), atom.strict);
}

// Relations are numbered 1 to 6 as ==, <, <=, >, >=, !=. For other numbers the caller decides the
// answer through unknown.
bool CompareRelation(int64_t left, int rel, int64_t right, bool unknown) {
    switch (rel) {
        case 1:
            return left == right;
        case 2:
            return left < right;
        case 3:
            return left <= right;
        case 4:
            return left > right;
        case 5:
            return left >= right;
        case 6:
            return left != right;
        default:
            return unknown;
    }
}

// The left side is wrapped to 32 bits before it is compared, and an unknown relation counts as
// true.
bool HoldsInt(const SIntCondition& condition, const int32_t* values) {
    int64_t s = 0;
    for (const SIntTerm& t : condition.terms) s += static_cast<int64_t>(t.coef) * values[t.var];
    return CompareRelation(Wrap(s), condition.R, condition.B, true);
}

// Wraps the sum and then the total, so a sum of 2147483647 with constant 1 gives -2147483648.
// Reads values but does not write them; storing the result is up to the caller.
int32_t UpdateValue(const SUpdate& update, const int32_t* values) {
    int64_t s = 0;
    for (const SIntTerm& t : update.terms) s += static_cast<int64_t>(t.coef) * values[t.var];
    return Wrap(static_cast<int64_t>(update.constant) + Wrap(s));
}

// Appends to out the alternatives that together make up the atom, each a list of cuts that must
// all hold, and returns how many it added. An empty alternative puts no condition on the clock,
// and a return of 0 means the atom cannot hold. "not x == 5" has relation 6 after negation and
// yields x < 5 and x > 5 as two alternatives.
int ClockAtomAlternatives(int clock, int rel, int32_t num, bool negate,
                          std::vector<std::vector<SClockCut>>& out) {
    // The atom as "x rel num"; negation turns the relation into its complement.
    static constexpr int kComplement[7] = {0, 6, 5, 4, 3, 2, 1};
    if (rel < 1 || rel > 6) {
        // Never true; negated always true.
        if (negate) out.push_back({});
        return negate ? 1 : 0;
    }
    if (negate) rel = kComplement[rel];
    const Bound le = MakeBound(num, false);
    const Bound lt = MakeBound(num, true);
    const Bound ge = MakeBound(-static_cast<int64_t>(num), false);  // -x <= -num
    const Bound gt = MakeBound(-static_cast<int64_t>(num), true);
    switch (rel) {
        case 1:
            out.push_back({{clock, 0, le}, {0, clock, ge}});
            return 1;
        case 2:
            out.push_back({{clock, 0, lt}});
            return 1;
        case 3:
            out.push_back({{clock, 0, le}});
            return 1;
        case 4:
            out.push_back({{0, clock, gt}});
            return 1;
        case 5:
            out.push_back({{0, clock, ge}});
            return 1;
        // A zone is convex and cannot leave out a single point, so != needs one alternative on
        // each side of num.
        default:
            out.push_back({{clock, 0, lt}});
            out.push_back({{0, clock, gt}});
            return 2;
    }
}

CZoneModel::CZoneModel(const CSystem& system) : m_system(system) {
    Prepare();
}

// Keeps the first message only; later ones are often consequences of it. It does not stop the
// caller, which goes on building its tables.
void CZoneModel::Refuse(const std::string& message) {
    if (m_refusal.empty()) m_refusal = kRefusalPrefix + message;
}

// Clocks count from 1 and follow the integer variables: with three integers m_firstClockId is 4,
// and clock 1 is variables[3].
const std::string& CZoneModel::ClockName(int clock) const {
    return m_system.variables[static_cast<size_t>(m_firstClockId - 1 + clock - 1)].Name;
}

const std::string& CZoneModel::ValueName(int value) const {
    return m_system.variables[static_cast<size_t>(value)].Name;
}

// Sorts each constraint into an integer condition or one or two clock atoms, and fails when a
// constraint is neither. On failure out keeps what was compiled before it.
bool CZoneModel::CompileCondition(const CConjunction& conjunction, SCondition& out) {
    const int clocks = m_dim - 1;
    auto compile = [&](const CConstraint& c) {
        std::vector<SIntTerm> ints;
        // Coefficients are summed for each clock before they are judged, so x + y - x counts as y
        // alone, and x - x drops out.
        std::vector<int> clockCoef(static_cast<size_t>(clocks) + 1, 0);
        bool anyClock = false;
        const size_t terms = std::min(c.Coef.size(), c.VarId.size());
        for (size_t t = 0; t < terms; ++t) {
            const int id = c.VarId[t];
            if (id >= 1 && id <= m_values) {
                ints.push_back({c.Coef[t], id - 1});
            } else if (id > m_values && id - m_values <= clocks) {
                clockCoef[static_cast<size_t>(id - m_values)] += c.Coef[t];
                anyClock = true;
            } else {
                return false;
            }
        }
        if (!anyClock) {
            out.ints.push_back({std::move(ints), c.R, c.B});
            return true;
        }
        int plus = 0, minus = 0, count = 0;
        for (int k = 1; k <= clocks; ++k) {
            const int coef = clockCoef[static_cast<size_t>(k)];
            if (coef == 0) continue;
            ++count;
            // Accepts at most one clock with coefficient 1 and one with -1. The side left at 0
            // names the reference clock, so a lone x reads as x - 0 and -x as 0 - x. A second
            // clock of the same sign, as in x + y, is refused.
            if (coef == 1 && plus == 0) {
                plus = k;
            } else if (coef == -1 && minus == 0) {
                minus = k;
            } else {
                return false;
            }
        }
        if (count == 0) {
            // The clock terms cancel: an integer condition after all.
            out.ints.push_back({std::move(ints), c.R, c.B});
            return true;
        }
        // != is ruled out here because its solutions are not convex, and so is any unknown
        // relation.
        if (c.R < 1 || c.R > 5) return false;
        // x_plus - x_minus R B - sum(ints).
        SZoneAtom upper{plus, minus, c.R == 2, c.B, {}};
        // The same constraint read from the other side, with all signs turned. For x - 2 * v <= 5
        // the upper atom is x - 0 <= 5 + 2 * v; for >= the lower atom 0 - x <= -5 - 2 * v is used.
        // == needs both.
        SZoneAtom lower{minus, plus, c.R == 4, -c.B, {}};
        for (const SIntTerm& t : ints) {
            upper.terms.push_back({-t.coef, t.var});
            lower.terms.push_back({t.coef, t.var});
        }
        if (c.R == 1 || c.R == 2 || c.R == 3) out.zone.push_back(upper);
        if (c.R == 1 || c.R == 4 || c.R == 5) out.zone.push_back(lower);
        return true;
    };
    // Every constraint in upper is compiled, whereas those in lower count only when they are > or
    // >=; other relations there are passed over and cannot cause a refusal.
    for (const CConstraint& c : conjunction.upper)
        if (!compile(c)) return false;
    for (const CConstraint& c : conjunction.lower)
        if ((c.R == 4 || c.R == 5) && !compile(c)) return false;
    return true;
}

// Resolves the target to an integer or a clock and compiles the right-hand side, which may read
// integers only. False means either a bad target or a term that is no integer variable; Prepare
// looks at the target again to tell which.
bool CZoneModel::CompileUpdate(const CAssign& assign, SUpdate& out) {
    const int clocks = m_dim - 1;
    if (assign.Target >= 1 && assign.Target <= m_values) {
        out.clock = false;
        out.target = assign.Target - 1;
    } else if (assign.Target > m_values && assign.Target - m_values <= clocks) {
        out.clock = true;
        out.target = assign.Target - m_values;
    } else {
        return false;
    }
    out.constant = assign.Const;
    // Records whether coefficients and variables pair up; when they do not, just the common
    // leading part is compiled.
    out.ok = assign.Coef.size() == assign.VarId.size();
    const size_t terms = std::min(assign.Coef.size(), assign.VarId.size());
    for (size_t t = 0; t < terms; ++t) {
        const int id = assign.VarId[t];
        if (id < 1 || id > m_values) return false;
        out.terms.push_back({assign.Coef[t], id - 1});
    }
    return true;
}

// Builds the tables in order of need: sizes, the initial state, conditions and jumps, and then the
// transitions that refer to jumps by index. ComputeBounds must come last, because it takes the
// constants that PrepareProperties left in m_lower and m_upper as the property bounds before it
// adds those of guards and invariants.
void CZoneModel::Prepare() {
    const CSystem& s = m_system;
    int clocks = 0;
    m_values = 0;
    for (const CVariable& v : s.variables) {
        if (v.Type == 0) {
            ++m_values;
            m_initialDiscrete.push_back(0);
        }
    }
    // Ids 1..values are the integer variables, the clocks follow (the model's order).
    for (size_t k = static_cast<size_t>(m_values); k < s.variables.size(); ++k) {
        if (s.variables[k].Type != 1) break;
        ++clocks;
    }
    // With three integers and two clocks, ids 1..3 are integers and 4..5 clocks, so id - m_values
    // gives clock numbers 1 and 2. m_dim is 3, as index 0 is kept for the reference clock.
    m_firstClockId = m_values + 1;
    m_dim = clocks + 1;
    m_lower.assign(static_cast<size_t>(m_dim), kNoBound);
    m_upper.assign(static_cast<size_t>(m_dim), kNoBound);
    // The reference clock is constantly 0, so its bounds are 0 and not missing.
    m_lower[0] = m_upper[0] = 0;
    m_initialClocks.assign(static_cast<size_t>(m_dim), 0);
    // Clocks cannot be negative, so an initial value below 0 is raised to 0.
    for (int k = 1; k < m_dim; ++k)
        m_initialClocks[static_cast<size_t>(k)] =
            std::max(0, s.variables[static_cast<size_t>(m_values + k - 1)].InitValue);

    const int processes = static_cast<int>(s.processes.size());
    // The discrete part holds one location for each process, counted from 1, and then the integer
    // values. With two processes and three integers, slots 0..1 are locations and slots 2..4
    // values.
    m_initialDiscrete.assign(static_cast<size_t>(processes + m_values), 0);
    {
        int pos = 0;
        for (const CVariable& v : s.variables)
            if (v.Type == 0 && pos < m_values)
                m_initialDiscrete[static_cast<size_t>(processes + pos++)] = v.InitValue;
    }
    // Numbers the locations of all processes in one row. Processes with 3 and 2 locations get
    // bases 0 and 3, so location 1 of process 1, both counted from 0, has slot 4. The tables by
    // location below share this numbering.
    int base = 0;
    for (int p = 0; p < processes; ++p) {
        m_locationBase.push_back(base);
        base += static_cast<int>(s.processes[static_cast<size_t>(p)].locations.size());
        const CProcess& proc = s.processes[static_cast<size_t>(p)];
        m_initialDiscrete[static_cast<size_t>(p)] = proc.InitLocation;
        if (proc.InitLocation < 1 || proc.InitLocation > static_cast<int>(proc.locations.size()))
            Refuse("process " + proc.Name + kBadInitial);
    }
    m_invariants.resize(static_cast<size_t>(base));
    m_active.resize(static_cast<size_t>(base));
    m_started.resize(static_cast<size_t>(base));
    m_urgentStarted.resize(static_cast<size_t>(base));

    // Jumps first, so that transitions can name them by index.
    std::vector<std::vector<std::vector<int>>> jumpIndex(static_cast<size_t>(processes));
    for (int p = 0; p < processes; ++p) {
        const CProcess& proc = s.processes[static_cast<size_t>(p)];
        jumpIndex[static_cast<size_t>(p)].resize(proc.locations.size());
        for (int l = 0; l < static_cast<int>(proc.locations.size()); ++l) {
            const CLocation& loc = proc.locations[static_cast<size_t>(l)];
            const std::string where = "location " + proc.Name + "." + loc.Name;
            SCondition& inv = m_invariants[static_cast<size_t>(m_locationBase[p] + l)];
            if (!CompileCondition(loc.invariant, inv)) Refuse(where + kNotZoneInvariant);
            for (int id : loc.activeClocks)
                if (id > m_values && id - m_values < m_dim)
                    m_active[static_cast<size_t>(m_locationBase[p] + l)].push_back(id - m_values);
            for (int q = 0; q < static_cast<int>(loc.jumps.size()); ++q) {
                const CJump& jump = loc.jumps[static_cast<size_t>(q)];
                SJumpInfo info;
                // Points into the system's own jump, so the system's processes must stay in place
                // while the model is used.
                info.jump = &jump;
                info.process = p;
                info.location = l;
                info.position = q;
                info.to = jump.To;
                const std::string name = "jump " + std::to_string(jump.Index) + " of process " +
                                         proc.Name + " (from " + loc.Name + ")";
                if (!CompileCondition(jump.guard, info.guard)) Refuse(name + kNotZoneGuard);
                for (const CAssign& a : jump.assigns) {
                    SUpdate u;
                    if (!CompileUpdate(a, u)) {
                        // Repeats the target test of CompileUpdate: if the target is a known id,
                        // the right-hand side must have been the reason for the failure.
                        const bool badTarget = !(a.Target >= 1 && a.Target - m_values < m_dim);
                        Refuse(name + (badTarget ? kBadTarget : kClockInAssignment));
                        continue;
                    }
                    info.updates.push_back(std::move(u));
                }
                if (jump.To < 1 || jump.To > static_cast<int>(proc.locations.size()))
                    Refuse(name + kBadLocation);
                // A jump is entered even after a refusal. Leaving it out would shift the later
                // ones, and the positions in CMatch would then name the wrong jumps.
                jumpIndex[static_cast<size_t>(p)][static_cast<size_t>(l)].push_back(
                    static_cast<int>(m_jumps.size()));
                m_jumps.push_back(std::move(info));
            }
        }
    }
    // The transitions each jump starts, in the generation's order of trying them.
    for (int p = 0; p < processes; ++p) {
        const CProcess& proc = s.processes[static_cast<size_t>(p)];
        for (int l = 0; l < static_cast<int>(proc.locations.size()); ++l) {
            const CLocation& loc = proc.locations[static_cast<size_t>(l)];
            auto& started = m_started[static_cast<size_t>(m_locationBase[p] + l)];
            for (int q = 0; q < static_cast<int>(loc.jumps.size()); ++q) {
                const CJump& jump = loc.jumps[static_cast<size_t>(q)];
                const int self = jumpIndex[static_cast<size_t>(p)][static_cast<size_t>(l)]
                                          [static_cast<size_t>(q)];
                auto partner = [&](const CMatch& m, int position) {
                    // Resolves a match, whose process and location count from 1 and whose position
                    // counts from 0, to an index into m_jumps. Anything out of range gives -1
                    // instead of an access outside the tables.
                    if (m.process < 1 || m.process > processes) return -1;
                    const auto& locs = jumpIndex[static_cast<size_t>(m.process - 1)];
                    if (m.location < 1 || m.location > static_cast<int>(locs.size())) return -1;
                    const auto& js = locs[static_cast<size_t>(m.location - 1)];
                    if (position < 0 || position >= static_cast<int>(js.size())) return -1;
                    return js[static_cast<size_t>(position)];
                };
                // A jump with Syn == -1 needs no partner and makes a transition of its own. In all
                // branches the starting jump is stored first in jumps, which PrepareUrgent relies
                // on.
                if (jump.Syn == -1) {
                    started.push_back(static_cast<int>(m_transitions.size()));
                    m_transitions.push_back({{self}, {}, {}, {}});
                } else if (jump.SynType == 0) {
                    continue;
                } else if (jump.Broadcast != 0 && m_system.zoneOnly.IsMissable(jump.Syn)) {
                    std::vector<int> receivers;
                    // Receivers that cannot be resolved are dropped here, since on such a channel
                    // the sender does not depend on them.
                    for (const CMatch& m : jump.matches) {
                        const int other = m.positions.empty() ? -1 : partner(m, m.positions[0]);
                        if (other >= 0) receivers.push_back(other);
                    }
                    AddMissable(self, receivers, started);
                } else if (jump.Broadcast != 0) {
                    // An ordinary broadcast takes all its matches or none: one that cannot be
                    // resolved discards the whole transition, as a shorter one would move the
                    // sender without a required receiver.
                    STransition t{{self}, {}, {}, {}};
                    bool ok = true;
                    for (const CMatch& m : jump.matches) {
                        const int other = m.positions.empty() ? -1 : partner(m, m.positions[0]);
                        if (other < 0) {
                            ok = false;
                            break;
                        }
                        t.jumps.push_back(other);
                        t.partners.push_back({m.process - 1, m.location - 1});
                    }
                    if (!ok) continue;
                    started.push_back(static_cast<int>(m_transitions.size()));
                    m_transitions.push_back(std::move(t));
                } else {
                    // Binary synchronisation yields one transition for each possible partner. Two
                    // matches with 3 and 1 usable positions give 4 transitions, all started by
                    // this jump.
                    for (const CMatch& m : jump.matches) {
                        const int count = std::min(m.count, static_cast<int>(m.positions.size()));
                        for (int k = 0; k < count; ++k) {
                            const int other = partner(m, m.positions[static_cast<size_t>(k)]);
                            if (other < 0) continue;
                            started.push_back(static_cast<int>(m_transitions.size()));
                            m_transitions.push_back(
                                {{self, other}, {{m.process - 1, m.location - 1}}, {}, {}});
                        }
                    }
                }
            }
        }
    }
    PrepareUrgent();
    PrepareProperties();
    ComputeBounds();
}

// Tells jumps whose guard can also appear negated in a transition, so that the constants of the
// negated side must count in the clock bounds.
bool CZoneModel::IsMissableReceiver(const SJumpInfo& info) const {
    return info.jump->Syn > 0 && info.jump->SynType == 0 &&
           m_system.zoneOnly.IsMissable(info.jump->Syn);
}

// Expands one broadcast into a transition for each combination of what the receiving processes do:
// join by one of their jumps, be at none of the receiving locations, or be at one with all its
// receiving jumps disabled. A process with two receivers at the same location, with guards of one
// and two atoms, has 2 + 1 + 1 * 2 = 5 options. Without receivers a single transition remains, the
// sender's jump alone.
void CZoneModel::AddMissable(int self, const std::vector<int>& receivers,
                             std::vector<int>& started) {
    // The options of every receiving process, in match order.
    struct SOption {
        int jump = -1;  // joins by this jump; -1 stays out
        std::vector<std::pair<int, int>> partners, absent;
        SCondition excluded;
    };
    std::vector<std::vector<SOption>> options;
    // Gathers neighbouring receivers of the same process into one group. This relies on the
    // matches listing a process's receivers side by side; a process met again later would get a
    // second, independent set of options.
    for (size_t k = 0; k < receivers.size();) {
        const int q = m_jumps[static_cast<size_t>(receivers[k])].process;
        size_t end = k;
        while (end < receivers.size() && m_jumps[static_cast<size_t>(receivers[end])].process == q)
            ++end;
        std::vector<SOption> opts;
        std::vector<int> locations;
        for (size_t r = k; r < end; ++r) {
            const SJumpInfo& info = m_jumps[static_cast<size_t>(receivers[r])];
            opts.push_back({receivers[r], {{q, info.location}}, {}, {}});
            if (std::find(locations.begin(), locations.end(), info.location) == locations.end())
                locations.push_back(info.location);
        }
        SOption elsewhere;
        for (int l : locations) elsewhere.absent.push_back({q, l});
        opts.push_back(std::move(elsewhere));
        // At location l: every receiving jump there disabled by one of its negated atoms.
        for (int l : locations) {
            // Starts from one option without conditions and multiplies it by the atoms of each
            // receiving jump, because a conjunction fails as soon as one of its atoms does. A
            // receiver without atoms leaves next empty: its guard cannot fail, so the process
            // cannot stay out at this location.
            std::vector<SOption> partial(1);
            partial[0].partners.push_back({q, l});
            for (size_t r = k; r < end && !partial.empty(); ++r) {
                const SJumpInfo& info = m_jumps[static_cast<size_t>(receivers[r])];
                if (info.location != l) continue;
                std::vector<SOption> next;
                for (const SOption& o : partial) {
                    for (const SIntCondition& c : info.guard.ints) {
                        SIntCondition negated;
                        if (!NegatedCondition(c, negated)) continue;
                        next.push_back(o);
                        next.back().excluded.ints.push_back(std::move(negated));
                    }
                    for (const SZoneAtom& a : info.guard.zone) {
                        next.push_back(o);
                        next.back().excluded.zone.push_back(NegatedAtom(a));
                    }
                    // Stopping early loses nothing. Either the list remains above the limit and
                    // the model is refused below, or a later receiver that cannot be disabled
                    // empties it.
                    if (next.size() > kMaxMissableChoices) break;
                }
                partial = std::move(next);
            }
            for (SOption& o : partial) opts.push_back(std::move(o));
        }
        options.push_back(std::move(opts));
        k = end;
    }
    size_t total = 1;
    for (const auto& opts : options) {
        // Tested after each factor, so the product stops growing at the first excess, before any
        // transition has been added.
        total *= opts.size();
        if (total > kMaxMissableChoices) {
            const SJumpInfo& info = m_jumps[static_cast<size_t>(self)];
            Refuse("jump " + std::to_string(info.jump->Index) + " of process " +
                   m_system.processes[static_cast<size_t>(info.process)].Name + kTooManyChoices);
            return;
        }
    }
    std::vector<size_t> choice(options.size(), 0);
    // Merges the chosen option of each process into one transition. Options of 5 and 2 for two
    // processes give 10 transitions.
    for (size_t n = 0; n < total; ++n) {
        STransition t{{self}, {}, {}, {}};
        for (size_t k = 0; k < options.size(); ++k) {
            const SOption& o = options[k][choice[k]];
            if (o.jump >= 0) t.jumps.push_back(o.jump);
            t.partners.insert(t.partners.end(), o.partners.begin(), o.partners.end());
            t.absent.insert(t.absent.end(), o.absent.begin(), o.absent.end());
            t.excluded.ints.insert(t.excluded.ints.end(), o.excluded.ints.begin(),
                                   o.excluded.ints.end());
            t.excluded.zone.insert(t.excluded.zone.end(), o.excluded.zone.begin(),
                                   o.excluded.zone.end());
        }
        started.push_back(static_cast<int>(m_transitions.size()));
        m_transitions.push_back(std::move(t));
        // The next choice, the last process running fastest.
        for (size_t k = options.size(); k-- > 0;) {
            // Counts like an odometer: sizes 2 and 3 run through 0,0, then 0,1, 0,2 and 1,0. A
            // digit that wraps to 0 carries into the process before it.
            if (++choice[k] < options[k].size()) break;
            choice[k] = 0;
        }
    }
}

// Refuses clock guards on urgent channels, for senders and receivers alike, and lists for each
// location the transitions started there on such a channel. m_urgentStarted uses the same location
// slots as m_started.
void CZoneModel::PrepareUrgent() {
    const CZoneOnly& zoneOnly = m_system.zoneOnly;
    if (zoneOnly.urgentChannels.empty()) return;
    for (const SJumpInfo& info : m_jumps)
        if (info.jump->Syn > 0 && zoneOnly.IsUrgent(info.jump->Syn) && !info.guard.zone.empty())
            Refuse("jump " + std::to_string(info.jump->Index) + " of process " +
                   m_system.processes[static_cast<size_t>(info.process)].Name + kUrgentClockGuard);
    for (size_t k = 0; k < m_started.size(); ++k)
        for (int t : m_started[k]) {
            // The first jump is the one that starts the transition, so its channel decides whether
            // the transition is urgent.
            const SJumpInfo& first =
                m_jumps[static_cast<size_t>(m_transitions[static_cast<size_t>(t)].jumps[0])];
            if (first.jump->Syn > 0 && zoneOnly.IsUrgent(first.jump->Syn)) {
                m_urgentStarted[k].push_back(t);
                m_hasUrgent = true;
            }
        }
}

// Resolves the names in each property to positions in the state and raises the bounds of the
// clocks it compares. Must run before ComputeBounds, which copies these bounds.
void CZoneModel::PrepareProperties() {
    const int processes = static_cast<int>(m_system.processes.size());
    for (const CProperty& p : m_system.properties) {
        SPropertyInfo info;
        info.type = p.PropType;
        for (const CAtomConjunction& term : p.terms) {
            SPropTerm t;
            for (const CAtomProperty& a : term.atoms) {
                SPropAtom atom;
                atom.negated = a.Not == 1;
                atom.rel = a.Rel;
                atom.num = a.Num;
                if (a.Typ == 1 && a.Var >= 1 && a.Var <= m_values) {
                    atom.kind = 1;
                    atom.var = a.Var - 1;
                } else if (a.Typ == 2 && a.Var > m_values && a.Var - m_values < m_dim) {
                    atom.kind = 2;
                    atom.var = a.Var - m_values;
                    atom.clockVarId = a.Var;
                    // The constant counts on both sides, because negation can turn an upper
                    // comparison into a lower one. A negative constant is left out: clocks are
                    // never below 0, so it cannot tell two valuations apart.
                    if (a.Num >= 0 && a.Rel >= 1 && a.Rel <= 6) {
                        auto& l = m_lower[static_cast<size_t>(atom.var)];
                        auto& u = m_upper[static_cast<size_t>(atom.var)];
                        l = std::max(l, ClampBound(a.Num));
                        u = std::max(u, ClampBound(a.Num));
                    }
                } else if (a.Typ == 3 && a.Prs >= 1 && a.Prs <= processes) {
                    atom.kind = 3;
                    // The process now counts from 0, while the location keeps the number given in
                    // the property.
                    atom.process = a.Prs - 1;
                    atom.location = a.Loc;
                } else {
                    // Names nothing the state holds: false whether negated or not.
                    atom.kind = 0;
                }
                t.atoms.push_back(atom);
            }
            info.terms.push_back(std::move(t));
        }
        m_properties.push_back(std::move(info));
    }
}

// Raises the constants of the clocks in an atom to the largest value its integer terms allow over
// their declared ranges. For x >= 2 + v with v in 0..4 the atom is 0 - x <= -2 - v, its right side
// ranges over -6..-2, and L of x becomes at least 6.
void CZoneModel::NoteBound(const SZoneAtom& atom, int32_t* L, int32_t* U) {
    int64_t low = 0, high = 0;
    TermRange(m_system, atom.constant, atom.terms, low, high);
    // A difference of two clocks goes into m_diagonals and m_maximum and leaves L and U alone.
    // Each call adds an entry, so a diagonal atom should be passed in once.
    if (atom.i != 0 && atom.j != 0) {
        m_hasDiagonals = true;
        m_diagonals.push_back(atom);
        const int32_t m = ClampBound(std::max(std::abs(low), std::abs(high)));
        for (int k : {atom.i, atom.j}) {
            auto& e = m_maximum[static_cast<size_t>(k)];
            e = std::max(e, m);
        }
        return;
    }
    if (atom.j == 0 && atom.i != 0) {
        U[atom.i] = std::max(U[atom.i], ClampBound(high));
    } else if (atom.i == 0 && atom.j != 0) {
        L[atom.j] = std::max(L[atom.j], ClampBound(-low));
    }
}

// Fills L and U for each location from its own invariant and outgoing guards, then spreads them
// backwards along the jumps. Diagonal atoms are filtered out before NoteBound, since ComputeBounds
// has already entered them in m_diagonals.
void CZoneModel::ComputeLocalBounds() {
    const size_t n = static_cast<size_t>(m_dim);
    const size_t locations = m_invariants.size();
    m_localLower.assign(locations * n, kNoBound);
    m_localUpper.assign(locations * n, kNoBound);
    const int processes = static_cast<int>(m_system.processes.size());
    // Each location owns n consecutive entries, one for each clock index, so this gives the start
    // of its row.
    auto at = [&](int p, int l) { return static_cast<size_t>(m_locationBase[p] + l) * n; };
    for (int p = 0; p < processes; ++p)
        for (int l = 0;
             l < static_cast<int>(m_system.processes[static_cast<size_t>(p)].locations.size()); ++l)
            for (const SZoneAtom& a : Invariant(p, l).zone)
                if (a.i == 0 || a.j == 0)
                    NoteBound(a, &m_localLower[at(p, l)], &m_localUpper[at(p, l)]);
    for (const SJumpInfo& j : m_jumps)
        for (const SZoneAtom& a : j.guard.zone)
            if (a.i == 0 || a.j == 0) {
                int32_t* L = &m_localLower[at(j.process, j.location)];
                int32_t* U = &m_localUpper[at(j.process, j.location)];
                // If a receiver with guard x <= 4 stays out, x > 4 is tested instead, so 4 must
                // count as a lower constant as well as an upper one.
                NoteBound(a, L, U);
                if (IsMissableReceiver(j)) NoteBound(NegatedAtom(a), L, U);
            }
    // A location's bounds take in those of the targets of its jumps for every clock the
    // jump does not assign.
    std::vector<uint8_t> assigned(n);
    // Repeats until nothing changes, as bounds may travel along several jumps or round a cycle.
    // Entries only grow, and only to values already in the table, so the loop ends. If B has x <=
    // 7 and a jump from A to B leaves x alone, U of x in A becomes at least 7; if the jump sets x,
    // B's bound does not pass.
    for (bool changed = true; changed;) {
        changed = false;
        for (const SJumpInfo& j : m_jumps) {
            const CProcess& proc = m_system.processes[static_cast<size_t>(j.process)];
            // A bad target has been refused already, but its jump is still in the list and has no
            // row to read from.
            if (j.to < 1 || j.to > static_cast<int>(proc.locations.size())) continue;
            std::fill(assigned.begin(), assigned.end(), 0);
            for (const SUpdate& u : j.updates)
                if (u.clock) assigned[static_cast<size_t>(u.target)] = 1;
            const size_t from = at(j.process, j.location), to = at(j.process, j.to - 1);
            for (size_t k = 1; k < n; ++k) {
                if (assigned[k]) continue;
                for (auto* b : {&m_localLower, &m_localUpper}) {
                    if ((*b)[to + k] > (*b)[from + k]) {
                        (*b)[from + k] = (*b)[to + k];
                        changed = true;
                    }
                }
            }
        }
    }
}

// Combines the property bounds, which apply in all locations, with the row of each process's
// present location, taking the larger constant for each clock. L and U must have room for m_dim
// entries, and the locations in discrete count from 1.
void CZoneModel::LocalBounds(const int32_t* discrete, int32_t* L, int32_t* U) const {
    const size_t n = static_cast<size_t>(m_dim);
    std::copy(m_propLower.begin(), m_propLower.end(), L);
    std::copy(m_propUpper.begin(), m_propUpper.end(), U);
    const int processes = Processes();
    for (int p = 0; p < processes; ++p) {
        const size_t base = static_cast<size_t>(m_locationBase[p] + discrete[p] - 1) * n;
        for (size_t k = 1; k < n; ++k) {
            L[k] = std::max(L[k], m_localLower[base + k]);
            U[k] = std::max(U[k], m_localUpper[base + k]);
        }
    }
}

// Computes the constants for the whole model and then those by location. m_maximum is set up first
// because NoteBound writes to it for diagonals, and the property bounds are copied before guards
// and invariants are mixed in; otherwise LocalBounds would carry the bounds of all locations into
// each one.
void CZoneModel::ComputeBounds() {
    m_maximum.assign(static_cast<size_t>(m_dim), kNoBound);
    m_maximum[0] = 0;
    m_propLower = m_lower;
    m_propUpper = m_upper;
    for (const SCondition& inv : m_invariants)
        for (const SZoneAtom& a : inv.zone) NoteBound(a, m_lower.data(), m_upper.data());
    for (const SJumpInfo& j : m_jumps)
        for (const SZoneAtom& a : j.guard.zone) {
            NoteBound(a, m_lower.data(), m_upper.data());
            // A receiver that stays out is compared with the other side of the bound.
            if (IsMissableReceiver(j) && (a.i == 0 || a.j == 0))
                NoteBound(NegatedAtom(a), m_lower.data(), m_upper.data());
        }
    ComputeLocalBounds();
    for (int k = 1; k < m_dim; ++k) {
        // Keeps what diagonals have contributed and takes in the larger of L and U, giving one
        // constant that covers all comparisons of the clock.
        auto& m = m_maximum[static_cast<size_t>(k)];
        m = std::max({m, m_lower[static_cast<size_t>(k)], m_upper[static_cast<size_t>(k)]});
    }
}

// Marks the clocks active in the present location of at least one process. Entry 0, the reference
// clock, is not written, so callers should not read it unless they set it themselves.
void CZoneModel::ActiveSet(const int32_t* discrete, uint8_t* active) const {
    std::fill(active + 1, active + m_dim, uint8_t{0});
    const int processes = Processes();
    for (int p = 0; p < processes; ++p)
        for (int k : ActiveClocks(p, discrete[p] - 1)) active[k] = 1;
}

// Answers the same question as ActiveSet for a single clock, stopping at the first process whose
// location lists it and needing no buffer.
bool CZoneModel::IsActive(const int32_t* discrete, int clock) const {
    const int processes = Processes();
    for (int p = 0; p < processes; ++p) {
        const auto& act = ActiveClocks(p, discrete[p] - 1);
        if (std::find(act.begin(), act.end(), clock) != act.end()) return true;
    }
    return false;
}

}  // namespace tempa::zones
