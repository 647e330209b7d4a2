/*
 * Explores a closed network of timed automata in integer time, where a step is either a unit delay
 * or a set of jumps taken together. The constructor first translates the CSystem into plans and
 * records a refusal for models it cannot treat exactly; nothing is explored after a refusal. A
 * state is one row of ints: 1-based locations, integer values, then clocks capped just above their
 * largest constant, which keeps the state space finite in the clocks. Successors and Run share the
 * same Step, Delay and ForEachStep, and Run searches breadth first, keeping parents and actions to
 * rebuild witnesses.
 */
#include "zones/IntegerExplorer.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <deque>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace tempa::test {

namespace {

// Relation codes of the model.
enum ERelation { kEq = 1, kLt = 2, kLe = 3, kGt = 4, kGe = 5, kNe = 6 };

// Constants above this make unit-delay exploration pointless; such models are refused.
constexpr int kLargestConstant = 1'000'000;

// left rel right; a code outside 1..6 gives outside.
bool Compare(int64_t left, int relation, int64_t right, bool outside) {
    // The caller picks the result for an unknown code: conditions pass true, so such a constraint
    // restricts nothing, while property atoms pass false.
    switch (relation) {
        case kEq:
            return left == right;
        case kLt:
            return left < right;
        case kLe:
            return left <= right;
        case kGt:
            return left > right;
        case kGe:
            return left >= right;
        case kNe:
            return left != right;
        default:
            return outside;
    }
}

// The complement of a relation, so that not (x < 3) becomes x >= 3. Strict and non-strict swap,
// which is why closedness has to be judged after negation.
int Negated(int relation) {
    switch (relation) {
        case kEq:
            return kNe;
        case kNe:
            return kEq;
        case kLt:
            return kGe;
        case kGe:
            return kLt;
        case kLe:
            return kGt;
        case kGt:
            return kLe;
        default:
            return relation;
    }
}

// The relation of -x rel b read as x rel' -b.
int Mirrored(int relation) {
    // Multiplying by -1 turns the order around: -x <= -3 is x >= 3. Equality and inequality are
    // symmetric and stay as they are.
    switch (relation) {
        case kLt:
            return kGt;
        case kGt:
            return kLt;
        case kLe:
            return kGe;
        case kGe:
            return kLe;
        default:
            return relation;
    }
}

// Closed relations include their boundary point. For networks built only from these, integer
// delays reach the same locations as real-valued ones, which is what makes this explorer usable as
// a reference.
bool IsClosed(int relation) {
    return relation == kEq || relation == kLe || relation == kGe;
}

struct STerm {
    int index = 0;  // position in the integer values
    int coef = 0;
};

// Either sum(coef * value) rel bound over integers (32-bit, as the model computes it) or
// clock rel bound.
struct SCondition {
    // With a clock set, terms is empty and the clock's coefficient has been normalised to 1.
    int clock = -1;  // clock position (0-based), -1 for an integer condition
    std::vector<STerm> terms;
    int relation = 0;
    int bound = 0;
};

struct SAssignment {
    // When this is false, terms may hold an index of -1, so it must be checked before the terms
    // are evaluated.
    bool performed = true;  // false: the assignment fails and changes nothing
    int clock = -1;         // clock position for a clock target, else -1
    int target = -1;        // integer position for an integer target; -1: nothing changes
    std::vector<STerm> terms;
    int constant = 0;
};

struct SJumpPlan {
    int to = 0;  // 0-based target location
    std::vector<SCondition> guard;
    std::vector<SAssignment> assigns;
};

struct SAtomPlan {
    int kind = 0;   // 1 integer, 2 clock, 3 location
    int index = 0;  // integer or clock position, or process position
    int relation = 0;
    // Process positions are 0-based in the plans, but locations are compared with the 1-based
    // numbers stored in a state.
    int number = 0;  // the constant, or the 1-based location
    bool negated = false;
};

struct SPropertyPlan {
    int type = 0;
    std::string refusal;
    std::vector<std::vector<SAtomPlan>> terms;
};

// The action that produced a stored state.
struct SAction {
    // A delay is one time unit and has no jumps; longer waits appear as several actions in a row.
    bool delay = false;
    std::vector<zones::STraceJump> jumps;
};

// Values pass through uint32_t so that a negative one is not sign-extended to 64 bits before
// mixing. Collisions cost only time, because the pool compares whole rows as well.
uint64_t HashInts(const int* data, size_t n) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<uint32_t>(data[i]);
        h *= 0x100000001b3ULL;
    }
    return h;
}

}  // namespace

struct CIntegerExplorer::SImpl {
    // Only a reference is kept, and it is read again while exploring, so the system must outlive
    // the explorer and stay unchanged.
    const CSystem& system;
    std::string refusal;
    int processes = 0;
    int ints = 0;
    int clocks = 0;
    // Covers guards, invariants and property atoms. It must be final before the first state is
    // built, because Cap depends on it.
    std::vector<int> largest;                                      // per clock
    std::vector<std::vector<std::vector<SCondition>>> invariants;  // [process][location]
    std::vector<std::vector<std::vector<SJumpPlan>>> jumps;        // [process][location][jump]
    std::vector<SPropertyPlan> properties;

    explicit SImpl(const CSystem& s) : system(s) { Prepare(); }

    int Width() const { return processes + ints + clocks; }
    // Above the largest constant all values of a clock compare alike, so one representative is
    // enough. With largest 5 the cap is 6: the values 6 and 9 both fail x <= 5 and both satisfy x
    // >= 5.
    int Cap(int clock) const { return largest[static_cast<size_t>(clock)] + 1; }

    std::string Where(size_t p, size_t l) const {
        return "location " + system.processes[p].Name + "." + system.processes[p].locations[l].Name;
    }
    std::string Where(size_t p, size_t l, size_t j) const {
        return "jump " + std::to_string(system.processes[p].locations[l].jumps[j].Index) + " of " +
               Where(p, l);
    }

    // The first reason wins. Callers carry on after a refusal, so the code following a call must
    // still cope with the bad input.
    void Refuse(const std::string& why) {
        if (refusal.empty()) refusal = why;
    }

    // Id of the variable table to position: integer (>= 0) or clock (>= 0); -1 when none.
    int IntegerOf(int id) const { return id >= 1 && id <= ints ? id - 1 : -1; }
    // Ids are 1-based with the integers first. With two integers and one clock, ids 1 and 2 are
    // integer positions 0 and 1, and id 3 is clock position 0.
    int ClockOf(int id) const { return id > ints && id <= ints + clocks ? id - ints - 1 : -1; }

    // The clock must be a valid position. Large constants are refused because reaching them takes
    // one stored state per time unit.
    void NoteConstant(int clock, int bound, const std::string& where) {
        if (bound > kLargestConstant)
            Refuse(where + ": constant " + std::to_string(bound) + " is too large");
        int& l = largest[static_cast<size_t>(clock)];
        l = std::max(l, bound);
    }

    // Translates one constraint into either an integer condition or a bound on a single clock.
    // Whatever does not fit is refused, and the value returned then does not matter.
    SCondition Condition(const CConstraint& c, const std::string& where) {
        SCondition out;
        out.relation = c.R;
        out.bound = c.B;
        std::vector<std::pair<int, int>> clockTerms;  // (clock, coef)
        for (size_t i = 0; i < c.VarId.size() && i < c.Coef.size(); ++i) {
            const int id = c.VarId[i];
            if (const int v = IntegerOf(id); v >= 0) {
                out.terms.push_back({v, c.Coef[i]});
            } else if (const int x = ClockOf(id); x >= 0) {
                clockTerms.emplace_back(x, c.Coef[i]);
            } else {
                Refuse(where + ": a term names id " + std::to_string(id) +
                       ", which is no variable");
            }
        }
        if (c.VarId.size() != c.Coef.size())
            Refuse(where + ": a constraint's terms are incomplete");
        // From here on the constraint contains at least one clock.
        if (clockTerms.empty()) return out;
        // Differences such as x - y cannot be evaluated on capped clocks: with both caps at 6, the
        // values 9 and 7 are both stored as 6 and their difference is lost.
        if (clockTerms.size() > 1 || !out.terms.empty())
            Refuse(where + ": a constraint combines a clock with other terms");
        const auto [x, coef] = clockTerms.front();
        if (coef != 1 && coef != -1)
            Refuse(where + ": a clock has a coefficient other than 1 or -1");
        out.clock = x;
        out.terms.clear();
        // A clock with coefficient -1 is rewritten to coefficient 1, so -x >= -4 becomes x <= 4.
        if (coef == -1) {
            out.relation = Mirrored(out.relation);
            out.bound = -out.bound;
        }
        // Codes outside 1 to 6 pass, since Compare lets such a condition hold for every value.
        if (out.relation >= kEq && out.relation <= kNe && !IsClosed(out.relation))
            Refuse(where + ": a clock constraint is strict or '!=' (the model is not closed)");
        // Clocks are never negative, so a negative bound separates no values and counts as 0.
        NoteConstant(x, std::max(out.bound, 0), where);
        return out;
    }

    // Both lists are joined into one, and an empty conjunction yields an empty vector, which
    // always holds.
    std::vector<SCondition> Conjunction(const CConjunction& c, const std::string& where) {
        std::vector<SCondition> out;
        for (const auto* list : {&c.upper, &c.lower})
            for (const CConstraint& k : *list) out.push_back(Condition(k, where));
        return out;
    }

    SAssignment Assignment(const CAssign& a, const std::string& where) {
        SAssignment out;
        out.constant = a.Const;
        // Without a coefficient for each variable the value cannot be computed, so the assignment
        // is kept but has no effect.
        if (a.Coef.size() != a.VarId.size()) out.performed = false;
        for (size_t i = 0; i < a.VarId.size() && i < a.Coef.size(); ++i) {
            const int v = IntegerOf(a.VarId[i]);
            if (v < 0) {
                if (ClockOf(a.VarId[i]) >= 0) Refuse(where + ": an assignment reads a clock");
                out.performed = false;  // the value cannot be computed: nothing changes
            }
            out.terms.push_back({v, a.Coef[i]});
        }
        // A target that is neither an integer nor a clock leaves both positions at -1, and Apply
        // then changes nothing.
        if (const int v = IntegerOf(a.Target); v >= 0) {
            out.target = v;
        } else if (const int x = ClockOf(a.Target); x >= 0) {
            out.clock = x;
            // Clocks may only be set to constants from 0 up. This keeps them non-negative
            // integers, and lets a witness replay a reset from the constant alone.
            if (!a.VarId.empty() || a.Const < 0)
                Refuse(where + ": a clock is assigned something other than a constant >= 0");
        }
        return out;
    }

    // Checks the table layout first, since IntegerOf and ClockOf rely on it, then translates
    // locations, jumps and properties. Everything that later indexes without a check, such as
    // match records and jump targets, is verified here.
    void Prepare() {
        const CSystem& s = system;
        if (s.invalid) Refuse("the model is invalid");
        ints = s.VarNumber;
        clocks = s.ClockNumber;
        processes = static_cast<int>(s.processes.size());
        if (s.ProcessNumber != processes) Refuse("ProcessNumber differs from the processes read");
        if (static_cast<int>(s.variables.size()) != ints + clocks)
            Refuse("the variable table holds entries of other types");
        // The position alone tells an integer from a clock, so the types in the table must follow
        // the same split.
        for (size_t i = 0; i < s.variables.size() && refusal.empty(); ++i) {
            const CVariable& v = s.variables[i];
            const int expected = static_cast<int>(i) < ints ? 0 : 1;
            if (v.Type != expected)
                Refuse("the variable table does not list the integers before the clocks");
            if (v.Type == 1 && v.InitValue != 0) Refuse("clock " + v.Name + " does not start at 0");
        }
        // The vectors below are sized and indexed by the counts checked above, so a refusal must
        // end the translation here.
        if (!refusal.empty()) return;
        largest.assign(static_cast<size_t>(clocks), 0);
        invariants.resize(static_cast<size_t>(processes));
        jumps.resize(static_cast<size_t>(processes));
        for (size_t p = 0; p < s.processes.size(); ++p) {
            const CProcess& proc = s.processes[p];
            if (proc.InitLocation < 1 ||
                proc.InitLocation > static_cast<int>(proc.locations.size()))
                Refuse("process " + proc.Name + " has no initial location");
            for (size_t l = 0; l < proc.locations.size(); ++l) {
                const CLocation& loc = proc.locations[l];
                invariants[p].push_back(Conjunction(loc.invariant, Where(p, l)));
                // An entry is added even for a location without jumps, so that the location index
                // stays aligned with the model.
                jumps[p].emplace_back();
                for (size_t j = 0; j < loc.jumps.size(); ++j) {
                    const CJump& jump = loc.jumps[j];
                    const std::string where = Where(p, l, j);
                    SJumpPlan plan;
                    // Targets are 1-based in the model and 0-based in the plan.
                    plan.to = jump.To - 1;
                    if (plan.to < 0 || plan.to >= static_cast<int>(proc.locations.size()))
                        Refuse(where + ": the target location does not exist");
                    plan.guard = Conjunction(jump.guard, where);
                    for (const CAssign& a : jump.assigns)
                        plan.assigns.push_back(Assignment(a, where));
                    for (const CMatch& m : jump.matches) {
                        const size_t q = static_cast<size_t>(m.process - 1);
                        // The order of the tests matters: m.process < 1 would make q wrap to a
                        // huge value, and the location count may be read only once q is known to
                        // be in range. Demanding q != p keeps a process from moving twice in one
                        // step.
                        if (m.process < 1 || q >= s.processes.size() || q == p || m.location < 1 ||
                            m.location > static_cast<int>(s.processes[q].locations.size()))
                            Refuse(where + ": a match record names no partner location");
                        else
                            for (int position : m.positions)
                                if (position < 0 ||
                                    position >=
                                        static_cast<int>(
                                            s.processes[q]
                                                .locations[static_cast<size_t>(m.location - 1)]
                                                .jumps.size()))
                                    Refuse(where + ": a match record names no partner jump");
                    }
                    jumps[p][l].push_back(std::move(plan));
                }
            }
        }
        // Properties come last because they may still raise the largest constants, and thereby the
        // caps.
        for (size_t i = 0; i < s.properties.size(); ++i)
            properties.push_back(Property(s.properties[i], i + 1));
    }

    // A problem in one property is recorded in its own plan, so the others can still be decided.
    // The exception is a clock constant that is too large, which refuses the whole model through
    // NoteConstant.
    SPropertyPlan Property(const CProperty& property, size_t number) {
        SPropertyPlan plan;
        plan.type = property.PropType;
        auto refuse = [&](const std::string& why) {
            if (plan.refusal.empty())
                plan.refusal = "property " + std::to_string(number) + ": " + why;
        };
        if (plan.type != 0 && plan.type != 1) refuse("its type is neither 0 nor 1");
        for (const CAtomConjunction& term : property.terms) {
            std::vector<SAtomPlan> atoms;
            for (const CAtomProperty& atom : term.atoms) {
                SAtomPlan a;
                a.kind = atom.Typ;
                a.relation = atom.Rel;
                a.number = atom.Typ == 3 ? atom.Loc : atom.Num;
                a.negated = atom.Not == 1;
                if (atom.Typ == 1) {
                    a.index = IntegerOf(atom.Var);
                    if (a.index < 0) refuse("an atom names no integer variable");
                } else if (atom.Typ == 2) {
                    a.index = ClockOf(atom.Var);
                    if (a.index < 0) {
                        refuse("an atom names no clock");
                    } else if (atom.Rel >= kEq && atom.Rel <= kNe) {
                        // Type 0 is decided by a state that satisfies it and type 1 by one that
                        // violates it. For type 0 the atom itself must be closed; for type 1 its
                        // complement must be. So x < 3 is accepted for type 1, because the
                        // violating states x >= 3 form a closed set, but refused for type 0.
                        const int effective = a.negated ? Negated(atom.Rel) : atom.Rel;
                        // The states that decide the property must form a closed set.
                        if (IsClosed(effective) != (plan.type == 0))
                            refuse("a clock atom makes the set of deciding states open");
                        NoteConstant(a.index, std::max(atom.Num, 0),
                                     "property " + std::to_string(number));
                    }
                } else if (atom.Typ == 3) {
                    a.index = atom.Prs - 1;
                    if (a.index < 0 || a.index >= processes) refuse("an atom names no process");
                } else {
                    refuse("an atom of unknown kind");
                }
                atoms.push_back(a);
            }
            plan.terms.push_back(std::move(atoms));
        }
        return plan;
    }

    // ---- evaluation on a state: locations (1-based), values, capped clocks in a row

    const int* Values(const int* state) const { return state + processes; }
    const int* Clocks(const int* state) const { return state + processes + ints; }

    // The arithmetic is unsigned because signed overflow is undefined in C++, while here it must
    // wrap at 32 bits: 2147483647 + 1 gives -2147483648.
    static int Sum(const std::vector<STerm>& terms, const int* values) {
        uint32_t sum = 0;
        for (const STerm& t : terms)
            sum += static_cast<uint32_t>(t.coef) * static_cast<uint32_t>(values[t.index]);
        return static_cast<int32_t>(sum);
    }

    bool Holds(const SCondition& c, const int* state) const {
        if (c.clock >= 0) return Compare(Clocks(state)[c.clock], c.relation, c.bound, true);
        return Compare(Sum(c.terms, Values(state)), c.relation, c.bound, true);
    }

    // An empty list holds.
    bool AllHold(const std::vector<SCondition>& conditions, const int* state) const {
        return std::all_of(conditions.begin(), conditions.end(),
                           [&](const SCondition& c) { return Holds(c, state); });
    }

    bool InvariantsHold(const int* state) const {
        for (int p = 0; p < processes; ++p)
            if (!AllHold(invariants[static_cast<size_t>(p)][static_cast<size_t>(state[p] - 1)],
                         state))
                return false;
        return true;
    }

    // The negation is applied after the comparison, so a negated atom with an unknown relation
    // code is true.
    bool AtomHolds(const SAtomPlan& a, const int* state) const {
        bool r = false;
        if (a.kind == 1) r = Compare(Values(state)[a.index], a.relation, a.number, false);
        if (a.kind == 2) r = Compare(Clocks(state)[a.index], a.relation, a.number, false);
        if (a.kind == 3) r = state[a.index] == a.number;
        return a.negated ? !r : r;
    }

    // The terms are alternatives and the atoms within one term must all hold. Without terms the
    // result is false, while a term without atoms is true everywhere.
    bool PropertyHolds(const SPropertyPlan& plan, const int* state) const {
        for (const auto& term : plan.terms)
            if (std::all_of(term.begin(), term.end(),
                            [&](const SAtomPlan& a) { return AtomHolds(a, state); }))
                return true;
        return false;
    }

    // Works in place, so an assignment sees what earlier ones of the same step wrote. With i = 1,
    // running i := i + 1 and then j := i gives j = 2.
    void Apply(const SAssignment& a, int* state) const {
        if (!a.performed) return;
        if (a.clock >= 0) {
            // A constant above the cap is stored as the cap, like a clock that got there by
            // waiting. Otherwise equivalent states would be stored as different rows.
            state[processes + ints + a.clock] = std::min(a.constant, Cap(a.clock));
        } else if (a.target >= 0) {
            int* values = state + processes;
            values[a.target] = static_cast<int32_t>(static_cast<uint32_t>(a.constant) +
                                                    static_cast<uint32_t>(Sum(a.terms, values)));
        }
    }

    // Takes 0-based indices; the caller must supply a jump that exists in the model.
    const SJumpPlan& Plan(const zones::STraceJump& j) const {
        return jumps[static_cast<size_t>(j.process)][static_cast<size_t>(j.location)]
                    [static_cast<size_t>(j.jump)];
    }

    // The state after the jumps of step from source (all guards on source), or false.
    bool Step(const int* source, const std::vector<zones::STraceJump>& step,
              std::vector<int>& target) const {
        // All guards are tested on the source before anything changes, so no jump of the step can
        // enable or disable another.
        for (const zones::STraceJump& j : step)
            if (!AllHold(Plan(j).guard, source)) return false;
        target.assign(source, source + Width());
        for (const zones::STraceJump& j : step)
            target[static_cast<size_t>(j.process)] = Plan(j).to + 1;
        // Assignments run in the order of the jumps in the step, so the initiating process writes
        // first and its partners read the new values.
        for (const zones::STraceJump& j : step)
            for (const SAssignment& a : Plan(j).assigns) Apply(a, target.data());
        // Only the state after the complete step has to satisfy the invariants; what lies between
        // two assignments is not checked.
        return InvariantsHold(target.data());
    }

    // Calls visit for every jump set the network may take from state.
    void ForEachStep(
        const int* state,
        const std::function<void(const std::vector<zones::STraceJump>&)>& visit) const {
        // This buffer is reused for each broadcast, so visit must copy the jumps if it wants to
        // keep them.
        std::vector<zones::STraceJump> step;
        for (int p = 0; p < processes; ++p) {
            const int l = state[p] - 1;
            const CLocation& loc =
                system.processes[static_cast<size_t>(p)].locations[static_cast<size_t>(l)];
            for (size_t j = 0; j < loc.jumps.size(); ++j) {
                const CJump& jump = loc.jumps[j];
                const zones::STraceJump self{p, l, static_cast<int>(j)};
                // A jump without synchronisation is a step by itself.
                if (jump.Syn == -1) {
                    visit({self});
                } else if (jump.SynType == 0) {
                    continue;  // taken only as a partner
                } else if (jump.Broadcast != 0) {
                    // A broadcast moves together with all its match records or not at all: one
                    // partner in another location, or a record without positions, drops the step.
                    // With no match records the sender moves alone.
                    step.assign(1, self);
                    bool ready = true;
                    for (const CMatch& m : jump.matches) {
                        if (state[m.process - 1] != m.location || m.positions.empty()) {
                            ready = false;
                            break;
                        }
                        // Just the first listed position is used, so a broadcast gives at most one
                        // step per sending jump.
                        step.push_back({m.process - 1, m.location - 1, m.positions[0]});
                    }
                    if (ready) visit(step);
                } else {
                    // A pairwise synchronisation gives one step for each usable partner jump. The
                    // number used is limited by both count and the length of positions: a count of
                    // 3 with two positions gives two steps.
                    for (const CMatch& m : jump.matches) {
                        if (state[m.process - 1] != m.location || m.count <= 0) continue;
                        const size_t n = std::min(static_cast<size_t>(m.count), m.positions.size());
                        for (size_t i = 0; i < n; ++i)
                            visit({self, {m.process - 1, m.location - 1, m.positions[i]}});
                    }
                }
            }
        }
    }

    // The delay successor: every clock one unit on, capped; false when nothing changes or
    // an invariant stops it.
    bool Delay(const int* source, std::vector<int>& target) const {
        target.assign(source, source + Width());
        // Once every clock sits at its cap, a delay would lead back to the same state. Reporting
        // false avoids that self-loop, and a state with no enabled jump then has no successors.
        // The same holds for a model without clocks.
        bool moved = false;
        for (int x = 0; x < clocks; ++x) {
            int& v = target[static_cast<size_t>(processes + ints + x)];
            if (v < Cap(x)) {
                ++v;
                moved = true;
            }
        }
        // Testing the end of the unit is enough: each clock condition allowed here describes an
        // interval, so if it holds before and after the delay it also holds in between.
        return moved && InvariantsHold(target.data());
    }
};

namespace {

// States stored in one row-major pool, found through a hash set of their row numbers.
class CStatePool {
  public:
    // The hash and equality objects point back to this pool, so it must stay where it was built
    // and not be copied or moved.
    explicit CStatePool(size_t width) : m_width(width), m_set(64, Hash{this}, Equal{this}) {}

    // Adds state when new; returns its row and whether it was new.
    std::pair<uint32_t, bool> Insert(const std::vector<int>& state) {
        assert(state.size() == m_width);
        // The candidate is appended first because the set knows states only by row number and
        // needs the row in place to hash and compare it. A duplicate is cut off again, so row
        // numbers stay dense: 0, 1, 2 and so on.
        m_rows.insert(m_rows.end(), state.begin(), state.end());
        const uint32_t row = static_cast<uint32_t>(m_rows.size() / m_width - 1);
        const auto [it, inserted] = m_set.insert(row);
        if (!inserted) m_rows.resize(m_rows.size() - m_width);
        return {*it, inserted};
    }
    // The pointer is valid only until the next Insert, which may reallocate the rows.
    const int* Row(uint32_t row) const {
        return m_rows.data() + static_cast<size_t>(row) * m_width;
    }
    size_t Size() const { return m_set.size(); }

  private:
    struct Hash {
        const CStatePool* pool;
        size_t operator()(uint32_t row) const { return HashInts(pool->Row(row), pool->m_width); }
    };
    struct Equal {
        const CStatePool* pool;
        bool operator()(uint32_t a, uint32_t b) const {
            return std::equal(pool->Row(a), pool->Row(a) + pool->m_width, pool->Row(b));
        }
    };
    size_t m_width;
    std::vector<int> m_rows;
    std::unordered_set<uint32_t, Hash, Equal> m_set;
};

}  // namespace

CIntegerExplorer::CIntegerExplorer(const CSystem& system)
    : m_impl(std::make_unique<SImpl>(system)) {}
// Defined here because destroying the unique_ptr needs the complete SImpl.
CIntegerExplorer::~CIntegerExplorer() = default;

// An empty result means either that the model was refused or that the initial state violates an
// invariant.
std::vector<int> CIntegerExplorer::InitialState() const {
    const SImpl& m = *m_impl;
    if (!m.refusal.empty()) return {};
    std::vector<int> initial;
    for (const CProcess& p : m.system.processes) initial.push_back(p.InitLocation);
    for (int i = 0; i < m.ints; ++i)
        initial.push_back(m.system.variables[static_cast<size_t>(i)].InitValue);
    initial.resize(static_cast<size_t>(m.Width()), 0);
    if (!m.InvariantsHold(initial.data())) return {};
    return initial;
}

// Expects a state obtained from this explorer on a model that was not refused; neither is checked.
// The result may contain the same state twice when different jumps lead to it, and the delay
// successor, if there is one, comes last.
std::vector<std::vector<int>> CIntegerExplorer::Successors(const std::vector<int>& state) const {
    const SImpl& m = *m_impl;
    std::vector<std::vector<int>> out;
    std::vector<int> next;
    m.ForEachStep(state.data(), [&](const std::vector<zones::STraceJump>& jumps) {
        if (m.Step(state.data(), jumps, next)) out.push_back(next);
    });
    if (m.Delay(state.data(), next)) out.push_back(next);
    return out;
}

// Takes an id of the variable table, not a clock position. The result is -1 for a refused model or
// an id that is no clock, and 0 for a clock that is never compared with a positive constant.
int CIntegerExplorer::LargestConstant(int clockId) const {
    const int x = m_impl->ClockOf(clockId);
    if (!m_impl->refusal.empty() || x < 0) return -1;
    return m_impl->largest[static_cast<size_t>(x)];
}

SExplorerResult CIntegerExplorer::Run(uint64_t maxStates) const {
    const SImpl& m = *m_impl;
    const CSystem& s = m.system;
    SExplorerResult result;
    result.verdicts.resize(s.properties.size());
    result.refusal = m.refusal;
    if (!result.refusal.empty()) {
        for (SExplorerVerdict& v : result.verdicts) v.refusal = result.refusal;
        return result;
    }
    // Counts the accepted properties still without a verdict. If it starts at 0, the search ends
    // right after the initial state.
    size_t open = 0;
    for (size_t i = 0; i < m.properties.size(); ++i) {
        result.verdicts[i].refusal = m.properties[i].refusal;
        if (m.properties[i].refusal.empty()) ++open;
    }

    std::vector<int> initial;
    for (const CProcess& p : s.processes) initial.push_back(p.InitLocation);
    for (int i = 0; i < m.ints; ++i)
        initial.push_back(s.variables[static_cast<size_t>(i)].InitValue);
    // The remaining entries are the clocks, which all start at 0.
    initial.resize(static_cast<size_t>(m.Width()), 0);

    CStatePool pool(static_cast<size_t>(m.Width()));
    // The parent and action vectors run parallel to the rows of the pool: each new row must push
    // exactly one entry to both.
    std::vector<uint32_t> parent;
    std::vector<SAction> action;

    // Follows the parents back to row 0 and replays the path forwards. Unit delays are gathered
    // into one: delay, delay, jump, delay gives the initial step, a step with delay 2 and the
    // jump, and a final step with delay 1 and no jumps.
    auto witness = [&](uint32_t row, size_t property) {
        std::vector<uint32_t> path;
        for (uint32_t r = row;; r = parent[r]) {
            path.push_back(r);
            if (r == 0) break;
        }
        std::reverse(path.begin(), path.end());
        zones::STrace trace;
        trace.property = static_cast<int>(property + 1);
        // Clock values are recomputed along the path because the stored rows hold capped ones,
        // which would be wrong in a trace after a long wait.
        std::vector<int64_t> clocks(static_cast<size_t>(m.clocks), 0);
        int64_t pending = 0;
        auto record = [&](uint32_t r, const std::vector<zones::STraceJump>& jumps) {
            const int* state = pool.Row(r);
            zones::STraceStep step;
            step.delay = zones::MakeRational(pending, 1);
            step.jumps = jumps;
            for (int p = 0; p < m.processes; ++p) step.locations.push_back(state[p] - 1);
            step.values.assign(m.Values(state), m.Values(state) + m.ints);
            for (int64_t c : clocks) step.clocks.push_back(zones::MakeRational(c, 1));
            trace.steps.push_back(std::move(step));
            pending = 0;
        };
        record(0, {});
        for (size_t i = 1; i < path.size(); ++i) {
            const SAction& a = action[path[i]];
            if (a.delay) {
                ++pending;
                for (int64_t& c : clocks) ++c;
                continue;
            }
            // Resets follow the waiting time and precede the record, using the full constant and
            // the same order as Step, so a later reset of the same clock wins.
            for (const zones::STraceJump& j : a.jumps)
                for (const SAssignment& as : m.Plan(j).assigns)
                    if (as.performed && as.clock >= 0)
                        clocks[static_cast<size_t>(as.clock)] = as.constant;
            record(path[i], a.jumps);
        }
        // Delays after the last jump have not been recorded yet, though the deciding state may
        // depend on them.
        if (pending > 0) record(path.back(), {});
        return trace;
    };

    // Decides what the new state row decides; true when nothing is left open.
    auto decide = [&](uint32_t row) {
        const int* state = pool.Row(row);
        for (size_t i = 0; i < m.properties.size(); ++i) {
            SExplorerVerdict& v = result.verdicts[i];
            const SPropertyPlan& plan = m.properties[i];
            if (v.decided || !plan.refusal.empty()) continue;
            const bool holds = m.PropertyHolds(plan, state);
            // For type 0 a satisfying state settles the property as true; for type 1 a violating
            // state settles it as false. The state serves as the witness in both cases.
            if (holds == (plan.type == 0)) {
                v.decided = true;
                v.holds = plan.type == 0;
                v.witness = witness(row, i);
                --open;
            }
        }
        return open == 0;
    };

    // Complete means that no accepted property is left open, which can be the case well before all
    // states are stored. Properties still undecided then had no deciding state, so type 0 is false
    // and type 1 is true, both without a witness.
    auto finish = [&](bool complete) {
        result.complete = complete;
        result.states = pool.Size();
        if (complete)
            for (size_t i = 0; i < m.properties.size(); ++i)
                if (m.properties[i].refusal.empty() && !result.verdicts[i].decided) {
                    result.verdicts[i].decided = true;
                    result.verdicts[i].holds = m.properties[i].type == 1;
                }
        return result;
    };

    // With no initial state nothing is reachable, so type 0 properties fail and type 1 properties
    // hold.
    if (!m.InvariantsHold(initial.data())) return finish(true);  // no state at all
    pool.Insert(initial);
    parent.push_back(0);
    action.emplace_back();
    if (decide(0)) return finish(true);

    std::deque<uint32_t> waiting{0};
    std::vector<int> current, next;
    bool stopped = false;
    bool done = false;
    // Stores the state that Delay or Step has just left in next. After a stop the remaining calls
    // of the running enumeration return at once.
    auto add = [&](uint32_t from, SAction how) {
        if (stopped || done) return;
        const auto [row, inserted] = pool.Insert(next);
        if (!inserted) return;
        parent.push_back(from);
        action.push_back(std::move(how));
        // The state that exceeds the limit is still stored and examined: with a limit of 10, the
        // eleventh state can still settle the last open property.
        if (pool.Size() > maxStates) stopped = true;
        if (decide(row)) done = true;
        waiting.push_back(row);
    };
    while (!waiting.empty() && !stopped && !done) {
        const uint32_t row = waiting.front();
        waiting.pop_front();
        // A copy: the pool may move its rows while successors are added.
        current.assign(pool.Row(row), pool.Row(row) + m.Width());
        // Taking rows in the order they were found gives each witness the fewest possible actions,
        // with each unit delay counted as one.
        if (m.Delay(current.data(), next)) add(row, {true, {}});
        m.ForEachStep(current.data(), [&](const std::vector<zones::STraceJump>& jumps) {
            if (m.Step(current.data(), jumps, next)) add(row, {false, jumps});
        });
    }
    // A search that hit the limit but settled everything with its last state still counts as
    // complete. Otherwise the verdicts found so far are kept and the others stay undecided.
    if (stopped && !done) return finish(false);
    return finish(true);
}

}  // namespace tempa::test
