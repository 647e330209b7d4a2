/*
 * Replays a recorded trace on the model in exact arithmetic and returns the first disagreement as
 * a text, empty on success. CReplay::Run rebuilds the initial state and then, step by step, checks
 * the delay, lets the clocks run, checks and performs the jumps and compares the outcome with the
 * recorded state. After the last step it tests the property and asks SomeJumpAhead whether a jump
 * can still follow. Numbers are fractions over 128-bit integers, and one shared flag tells when
 * they have grown too large. The functions at the end print a trace and wrap the replay for
 * GoogleTest.
 */
#include "zones/TraceReplayer.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace tempa::test {

namespace {

// __extension__ keeps GCC and Clang from warning about the non-standard type in pedantic builds.
__extension__ typedef __int128 Int128;

// Magnitudes beyond this are refused rather than risk an overflow in a product.
constexpr Int128 kLimit = static_cast<Int128>(1) << 62;

Int128 Abs(Int128 v) {
    return v < 0 ? -v : v;
}

// Euclid's algorithm on the magnitudes: for 6 and -4 the pair goes (6, 4), (4, 2), (2, 0) and
// gives 2. With a zero on one side the result is the other magnitude, so Make turns 0/7 into 0/1.
Int128 Gcd(Int128 a, Int128 b) {
    a = Abs(a);
    b = Abs(b);
    while (b != 0) {
        const Int128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// An exact rational in lowest terms, den > 0. Operations set overflow instead of wrapping.
struct SQ {
    Int128 num = 0;
    Int128 den = 1;
};

// The overflow flag is set and never cleared, so one test after many operations covers them all.
// The methods return a value even then, and callers must look at the flag before they rely on it.
class CArithmetic {
  public:
    bool overflow = false;

    // Moves the sign to the numerator and reduces: 6/-4 becomes -6/4 and then -3/2. den must not
    // be 0. The size is tested after reducing, so large terms that cancel are still accepted.
    SQ Make(Int128 num, Int128 den) {
        if (den < 0) {
            num = -num;
            den = -den;
        }
        const Int128 g = Gcd(num, den);
        if (g > 1) {
            num /= g;
            den /= g;
        }
        if (Abs(num) >= kLimit || den >= kLimit) overflow = true;
        return {num, den};
    }
    SQ From(int64_t v) { return Make(v, 1); }
    // Callers check that r.den is positive before they come here.
    SQ From(const zones::SRational& r) { return Make(r.num, r.den); }
    // With both operands below 2^62, each product stays below 2^124 and the sum below 2^125, which
    // a signed 128-bit integer holds.
    SQ Add(const SQ& a, const SQ& b) { return Make(a.num * b.den + b.num * a.den, a.den * b.den); }
    SQ Sub(const SQ& a, const SQ& b) { return Make(a.num * b.den - b.num * a.den, a.den * b.den); }
    SQ Scale(const SQ& a, int64_t k) { return Make(a.num * k, a.den); }
    // A negative divisor needs no special case: 3 divided by -2 gives 3/-2, and Make turns that
    // into -3/2.
    SQ Div(const SQ& a, const SQ& b) { return Make(a.num * b.den, a.den * b.num); }  // b != 0
    static int Sign(const SQ& a) { return a.num < 0 ? -1 : (a.num > 0 ? 1 : 0); }
    // Goes through Sub, so a mere comparison can set overflow too. That is why it is not const.
    int Compare(const SQ& a, const SQ& b) { return Sign(Sub(a, b)); }
};

// cmp is a three-way result: negative, zero or positive. outside is the answer for a code that is
// not 1 to 6; constraints pass true, so that such a code restricts nothing, and property atoms
// pass false.
bool Relation(int cmp, int relation, bool outside) {
    switch (relation) {
        case 1:
            return cmp == 0;
        case 2:
            return cmp < 0;
        case 3:
            return cmp <= 0;
        case 4:
            return cmp > 0;
        case 5:
            return cmp >= 0;
        case 6:
            return cmp != 0;
        default:
            return outside;
    }
}

// std::to_string has no overload for 128-bit integers, so the digits are taken off from the right
// and put in front. Whole numbers print without a denominator, others like -3/2.
std::string Text(const SQ& q) {
    auto text = [](Int128 v) {
        if (v == 0) return std::string("0");
        const bool negative = v < 0;
        std::string s;
        for (Int128 a = Abs(v); a > 0; a /= 10)
            s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(a % 10)));
        return negative ? "-" + s : s;
    };
    return q.den == 1 ? text(q.num) : text(q.num) + "/" + text(q.den);
}

// One concrete state of the replay.
struct SState {
    // Integer id i is found at values[i - 1], and a clock id at clocks[id - Ints() - 1].
    std::vector<int> locations;  // 0-based
    std::vector<int> values;
    std::vector<SQ> clocks;
};

// The delays d >= 0 that satisfy a conjunction of linear conditions in d: an interval
// with points taken out (the != conditions).
struct SDelays {
    // The defaults describe every delay from 0 on, with no upper end; Narrow only ever takes
    // delays away. hi means something only while hasHi is set, and a strict flag leaves out the
    // end point itself.
    SQ lo;  // 0
    bool loStrict = false;
    bool hasHi = false;
    SQ hi;
    bool hiStrict = false;
    std::vector<SQ> excluded;
    bool empty = false;
};

// Holds references to the system and the trace, so both must outlive it. One object serves one
// trace, since the overflow flag and the deadlock answer belong to a single run.
class CReplay {
  public:
    CReplay(const CSystem& system, const zones::STrace& trace) : m_s(system), m_trace(trace) {}

    std::string Run();
    // After a Run without failure: whether no jump is enabled in the last state, now or
    // after any delay its invariants allow.
    bool EndsDeadlocked() const { return m_deadlocked; }

  private:
    int Ints() const { return m_s.VarNumber; }
    int Clocks() const { return m_s.ClockNumber; }
    bool IsInt(int id) const { return id >= 1 && id <= Ints(); }
    // Clock ids follow the integer ids without a gap: with 2 integers and 3 clocks they are 3 to
    // 5.
    bool IsClock(int id) const { return id > Ints() && id <= Ints() + Clocks(); }
    const CLocation& Location(const SState& s, size_t p) const {
        return m_s.processes[p].locations[static_cast<size_t>(s.locations[p])];
    }
    std::string Name(size_t p, int l) const {
        return m_s.processes[p].Name + "." +
               m_s.processes[p].locations[static_cast<size_t>(l)].Name;
    }
    // Shows the jump's own Index from the model, which need not be its position in the location's
    // list.
    std::string JumpName(const zones::STraceJump& j) const {
        const CJump& jump = JumpOf(j);
        return "jump " + std::to_string(jump.Index) + " of " +
               Name(static_cast<size_t>(j.process), j.location);
    }
    // Indexes without any check. Synchronisation tests process, location and position of a
    // recorded jump before this is called on it.
    const CJump& JumpOf(const zones::STraceJump& j) const {
        return m_s.processes[static_cast<size_t>(j.process)]
            .locations[static_cast<size_t>(j.location)]
            .jumps[static_cast<size_t>(j.jump)];
    }

    // The constraint's left side at state s after t more time units, as a + slope * t.
    // nullopt when a term names no variable (the constraint is then false).
    std::optional<std::pair<SQ, int64_t>> Left(const CConstraint& c, const SState& s) {
        uint32_t ints = 0;  // 32-bit, as the model computes integer sums
        SQ clocks = m_q.From(0);
        int64_t slope = 0;
        // Only terms that have both a variable and a coefficient count, should the two lists
        // differ in length.
        const size_t n = std::min(c.VarId.size(), c.Coef.size());
        for (size_t i = 0; i < n; ++i) {
            const int id = c.VarId[i];
            if (IsInt(id)) {
                ints += static_cast<uint32_t>(c.Coef[i]) *
                        static_cast<uint32_t>(s.values[static_cast<size_t>(id - 1)]);
            } else if (IsClock(id)) {
                clocks = m_q.Add(
                    clocks, m_q.Scale(s.clocks[static_cast<size_t>(id - Ints() - 1)], c.Coef[i]));
                // All clocks advance at the same rate, so the slope is the sum of their
                // coefficients: 2x - y has slope 1, and with x = 1 and y = 3 the left side is -1 +
                // t.
                slope += c.Coef[i];
            } else {
                return std::nullopt;
            }
        }
        // The cast turns the 32-bit sum back into a signed number: a coefficient of -1 on the
        // value 3 is stored as 2^32 - 3 and comes out as -3.
        return std::make_pair(m_q.Add(clocks, m_q.From(static_cast<int32_t>(ints))), slope);
    }

    // Whether c holds at every moment of [s, s + delay].
    bool HoldsThroughout(const CConstraint& c, const SState& s, const SQ& delay) {
        // An unknown relation code counts as no condition, before the terms are even looked at.
        if (c.R < 1 || c.R > 6) return true;
        const auto left = Left(c, s);
        if (!left) return false;
        const SQ bound = m_q.From(c.B);
        const SQ start = left->first;
        const SQ end = m_q.Add(start, m_q.Scale(delay, left->second));
        // The left side moves in a straight line, and every relation but != allows a range without
        // gaps, so true at both ends means true in between: x <= 3 from 1 over a delay of 2 is
        // tested at 1 and at 3.
        if (c.R != 6)
            return Relation(m_q.Compare(start, bound), c.R, true) &&
                   Relation(m_q.Compare(end, bound), c.R, true);
        // != is not convex: the left side must not pass through the bound.
        if (left->second == 0) return m_q.Compare(start, bound) != 0;
        // Both ends must lie on the same side and off the bound. For x != 2 from 1, a delay of 2
        // gives the signs -1 and 1 and fails; a delay of 1 ends on the bound and fails as well.
        const int a = m_q.Compare(start, bound);
        const int b = m_q.Compare(end, bound);
        return a != 0 && b != 0 && a == b;
    }

    // The first constraint of conjunction that fails in [s, s + delay], or nullptr.
    const CConstraint* Failing(const CConjunction& conjunction, const SState& s, const SQ& delay) {
        // With a delay of zero this tests the present moment alone, which is how guards are
        // checked. The pointer leads into the model's own lists, so it stays valid after the call.
        for (const auto* list : {&conjunction.upper, &conjunction.lower})
            for (const CConstraint& c : *list)
                if (!HoldsThroughout(c, s, delay)) return &c;
        return nullptr;
    }

    // Writes texts like "x1 + 2*v1 <= 3" for the failure messages. It must cope with faulty
    // constraints: an id outside the variable table shows as # and its number, an unknown relation
    // as a question mark.
    std::string Describe(const CConstraint& c) const {
        static const char* const kRelations[] = {"?", "==", "<", "<=", ">", ">=", "!="};
        std::string text;
        const size_t n = std::min(c.VarId.size(), c.Coef.size());
        for (size_t i = 0; i < n; ++i) {
            const int id = c.VarId[i];
            const std::string name = id >= 1 && id <= static_cast<int>(m_s.variables.size())
                                         ? m_s.variables[static_cast<size_t>(id - 1)].Name
                                         : "#" + std::to_string(id);
            text += (i > 0 ? " + " : "") + (c.Coef[i] == 1 ? "" : std::to_string(c.Coef[i]) + "*") +
                    name;
        }
        if (text.empty()) text = "0";
        return text + " " + kRelations[c.R >= 1 && c.R <= 6 ? c.R : 0] + " " + std::to_string(c.B);
    }

    // "" when every invariant of s holds throughout [s, s + delay].
    std::string Invariants(const SState& s, const SQ& delay, const std::string& when) {
        // Stops at the first process whose invariant fails, so the message names one constraint
        // even if several are false.
        for (size_t p = 0; p < s.locations.size(); ++p)
            if (const CConstraint* c = Failing(Location(s, p).invariant, s, delay))
                return std::string("the invariant ") + Describe(*c) + " of " +
                       Name(p, s.locations[p]) + " fails " + when;
        return "";
    }

    // Performs a; "" or what cannot be replayed.
    std::string Apply(const CAssign& a, SState& s) {
        if (a.Coef.size() != a.VarId.size()) return "";  // a failed assignment changes nothing
        uint32_t ints = static_cast<uint32_t>(a.Const);
        SQ clocks = m_q.From(0);
        bool readsClock = false;
        // Reads s as the assignments before this one left it, so the order in which the caller
        // applies them matters: after v := 2, an item v + 1 gives 3.
        for (size_t i = 0; i < a.VarId.size(); ++i) {
            const int id = a.VarId[i];
            if (IsInt(id)) {
                ints += static_cast<uint32_t>(a.Coef[i]) *
                        static_cast<uint32_t>(s.values[static_cast<size_t>(id - 1)]);
            } else if (IsClock(id)) {
                clocks = m_q.Add(
                    clocks, m_q.Scale(s.clocks[static_cast<size_t>(id - Ints() - 1)], a.Coef[i]));
                readsClock = true;
            } else {
                return "";  // the value cannot be computed: nothing changes
            }
        }
        if (IsInt(a.Target)) {
            // Only an integer target is refused here; a clock may be set from other clocks and
            // integers together.
            if (readsClock)
                return "an integer assignment reads a clock, which has no integer value";
            s.values[static_cast<size_t>(a.Target - 1)] = static_cast<int32_t>(ints);
        } else if (IsClock(a.Target)) {
            s.clocks[static_cast<size_t>(a.Target - Ints() - 1)] =
                m_q.Add(clocks, m_q.From(static_cast<int32_t>(ints)));
        }
        return "";
    }

    // r stays false for an atom of unknown type or one that names nothing in the model. The
    // negation still applies to it, so such an atom with Not set to 1 is true.
    bool AtomHolds(const CAtomProperty& atom, const SState& s) {
        bool r = false;
        if (atom.Typ == 1 && IsInt(atom.Var))
            r = Relation(s.values[static_cast<size_t>(atom.Var - 1)] < atom.Num
                             ? -1
                             : (s.values[static_cast<size_t>(atom.Var - 1)] > atom.Num ? 1 : 0),
                         atom.Rel, false);
        if (atom.Typ == 2 && IsClock(atom.Var))
            r = Relation(m_q.Compare(s.clocks[static_cast<size_t>(atom.Var - Ints() - 1)],
                                     m_q.From(atom.Num)),
                         atom.Rel, false);
        // Prs and Loc count from 1 and the state counts from 0, so Loc 2 matches a stored location
        // of 1.
        if (atom.Typ == 3 && atom.Prs >= 1 && atom.Prs <= static_cast<int>(s.locations.size()))
            r = s.locations[static_cast<size_t>(atom.Prs - 1)] == atom.Loc - 1;
        return atom.Not == 1 ? !r : r;
    }

    // The property is a disjunction of conjunctions. A term without atoms is true, and a property
    // without terms is false.
    bool PropertyHolds(const CProperty& property, const SState& s) {
        for (const CAtomConjunction& term : property.terms)
            if (std::all_of(term.atoms.begin(), term.atoms.end(),
                            [&](const CAtomProperty& a) { return AtomHolds(a, s); }))
                return true;
        return false;
    }

    // "" when time may pass in s; else the urgent jump that can be taken there (its
    // partners in place and every guard true; urgent guards compare no clock).
    std::string UrgentEnabled(const SState& s) {
        const SQ zero = m_q.From(0);
        for (size_t p = 0; p < s.locations.size(); ++p) {
            const auto& jumps = Location(s, p).jumps;
            for (size_t q = 0; q < jumps.size(); ++q) {
                const CJump& sender = jumps[q];
                // Looks only at sending jumps on urgent channels whose own guard is true right
                // now.
                if (sender.SynType != 1 || !m_s.zoneOnly.IsUrgent(sender.Syn) ||
                    Failing(sender.guard, s, zero))
                    continue;
                // m.process must be at least 1 and the position must exist in the partner's
                // location. The location is compared first, so the position is looked up only
                // where the partner really is.
                auto partnerReady = [&](const CMatch& m, int position) {
                    const size_t r = static_cast<size_t>(m.process - 1);
                    return s.locations[r] == m.location - 1 &&
                           !Failing(Location(s, r).jumps[static_cast<size_t>(position)].guard, s,
                                    zero);
                };
                // all serves broadcasts and any binary jumps. A broadcast needs the first position
                // of each of its match records to be ready, and one without records is ready at
                // once; a binary jump needs a single ready position in any record.
                bool all = true, any = false;
                for (const CMatch& m : sender.matches) {
                    bool ready = false;
                    for (int position : m.positions) ready = ready || partnerReady(m, position);
                    all = all && !m.positions.empty() && partnerReady(m, m.positions[0]);
                    any = any || ready;
                }
                // A broadcast receivers may miss can be taken whenever its sender can.
                const bool missable = m_s.zoneOnly.IsMissable(sender.Syn);
                if (sender.Broadcast != 0 ? all || missable : any)
                    return "the urgent " +
                           JumpName({static_cast<int>(p), s.locations[p], static_cast<int>(q)}) +
                           " can be taken";
            }
        }
        return "";
    }

    // For a broadcast receivers may miss: every jump after the sender is one of its match
    // records, and every process that could join with a match record at its location and
    // a guard true at the moment joins (by one of them). ordered as for Synchronisation.
    std::string Missable(const std::vector<zones::STraceJump>& jumps, const SState& s,
                         std::vector<zones::STraceJump>& ordered);
    // The jumps of step in the order their assignments run, or a message.
    std::string Synchronisation(const std::vector<zones::STraceJump>& jumps, const SState& s,
                                std::vector<zones::STraceJump>& ordered);
    // The ids of the clocks active in some current location of s.
    std::set<int> Active(const SState& s) const {
        // A clock counts as active as soon as one process's current location lists it, so the set
        // depends on the locations alone.
        std::set<int> active;
        for (size_t p = 0; p < s.locations.size(); ++p)
            for (int id : Location(s, p).activeClocks) active.insert(id);
        return active;
    }
    // Compares the recorded state with s; takes over the clocks that are active nowhere
    // in s or were active nowhere before the step (before).
    std::string Compare(const zones::STraceStep& step, const std::set<int>& before, SState& s);

    // Narrows delays to the d with a + k * d rel b.
    void Narrow(SDelays& delays, const SQ& a, const SQ& k, int relation, const SQ& b);
    // Narrows delays by every constraint of conjunction on the state at0 + d * (at1 - at0)
    // (the state is affine in the delay d: at0 and at1 are it at d = 0 and d = 1).
    void NarrowBy(SDelays& delays, const CConjunction& conjunction, const SState& at0,
                  const SState& at1);
    bool Feasible(const SDelays& delays);
    // Whether some jump set can be taken from s after a delay its invariants allow.
    bool SomeJumpAhead(const SState& s);
    // Calls visit for every jump set whose partners are in place in s (in assignment order).
    template <typename F>
    void ForEachStep(const SState& s, F visit);

    const CSystem& m_s;
    const zones::STrace& m_trace;
    // Shared by all checks of the run, so that an overflow anywhere shows up in the tests Run
    // makes after each step and at its end.
    CArithmetic m_q;
    bool m_deadlocked = false;
};

// Works on the line a + k * d and finds where it meets b; that point becomes an upper end, a lower
// end, both (for ==) or an excluded point (for !=).
void CReplay::Narrow(SDelays& delays, const SQ& a, const SQ& k, int relation, const SQ& b) {
    if (relation < 1 || relation > 6) return;
    const int sign = CArithmetic::Sign(k);
    // A left side that does not move is either true for all delays or for none.
    if (sign == 0) {
        if (!Relation(m_q.Compare(a, b), relation, true)) delays.empty = true;
        return;
    }
    // For 1 + 1 * d <= 3 this is (3 - 1) / 1 = 2, the longest delay allowed. The case above has
    // returned for k = 0, so the division is defined.
    const SQ t = m_q.Div(m_q.Sub(b, a), k);  // where the left side meets b
    if (relation == 6) {
        delays.excluded.push_back(t);
        return;
    }
    if (sign < 0) {  // d rel t with the relation turned round
        // Dividing by a negative slope reverses the order: 5 - 2 * d >= 1 gives t = 2 and has to
        // read d <= 2, so code 5 becomes 3.
        static const int kTurned[] = {0, 1, 4, 5, 2, 3, 6};
        relation = kTurned[relation];
    }
    const bool upper = relation == 1 || relation == 2 || relation == 3;
    const bool lower = relation == 1 || relation == 4 || relation == 5;
    const bool strict = relation == 2 || relation == 4;
    if (upper) {
        // The -1 makes any first upper end count as tighter than none.
        const int c = delays.hasHi ? m_q.Compare(t, delays.hi) : -1;
        // At an equal end only a strict condition changes anything: d <= 2 followed by d < 2 takes
        // out 2 itself.
        if (c < 0 || (c == 0 && strict)) {
            delays.hiStrict = strict || (c == 0 && delays.hiStrict);
            delays.hi = t;
            delays.hasHi = true;
        }
    }
    if (lower) {
        // lo starts at 0, so a lower end below 0 changes nothing. An == with a negative t puts hi
        // below lo instead, and Feasible then says no.
        const int c = m_q.Compare(t, delays.lo);
        if (c > 0 || (c == 0 && strict)) {
            delays.loStrict = strict || (c == 0 && delays.loStrict);
            delays.lo = t;
        }
    }
}

void CReplay::NarrowBy(SDelays& delays, const CConjunction& conjunction, const SState& at0,
                       const SState& at1) {
    for (const auto* list : {&conjunction.upper, &conjunction.lower})
        for (const CConstraint& c : *list) {
            if (c.R < 1 || c.R > 6) continue;
            // Two samples are enough to know the line: its value at d = 0 and the change up to d =
            // 1.
            const auto l0 = Left(c, at0), l1 = Left(c, at1);
            if (!l0 || !l1) {
                // A constraint that cannot be evaluated is false, so no delay is left.
                delays.empty = true;
                return;
            }
            // The slope comes from the two states and not from the one Left returns, because the
            // states may lie behind assignments: a clock just reset is 0 in both, so it has slope
            // 0 here, although its coefficient is not 0.
            Narrow(delays, l0->first, m_q.Sub(l1->first, l0->first), c.R, m_q.From(c.B));
        }
}

// Answers whether at least one delay is left once all conditions have been applied.
bool CReplay::Feasible(const SDelays& delays) {
    if (delays.empty) return false;
    // Without an upper end infinitely many delays remain, and the finitely many excluded points
    // cannot use them up.
    if (!delays.hasHi) return true;
    // Equal ends leave a single delay, which a strict flag on either side takes away.
    const int c = m_q.Compare(delays.lo, delays.hi);
    if (c > 0 || (c == 0 && (delays.loStrict || delays.hiStrict))) return false;
    if (c < 0) return true;  // an interval: finitely many points taken out leave some
    // The single delay lo is gone if a != condition excludes it.
    for (const SQ& x : delays.excluded)
        if (m_q.Compare(x, delays.lo) == 0) return false;
    return true;
}

// Looks at locations and match records only; guards and invariants are left to visit. The first
// jump of a step is the one that starts it, followed by its partners in the order their
// assignments run.
template <typename F>
void CReplay::ForEachStep(const SState& s, F visit) {
    for (size_t p = 0; p < s.locations.size(); ++p) {
        const CLocation& loc = Location(s, p);
        for (size_t j = 0; j < loc.jumps.size(); ++j) {
            const CJump& jump = loc.jumps[j];
            const zones::STraceJump self{static_cast<int>(p), s.locations[p], static_cast<int>(j)};
            if (jump.Syn == -1) {
                visit(std::vector<zones::STraceJump>{self});
            } else if (jump.SynType == 0) {
                continue;  // taken only as a partner
            } else if (jump.Broadcast != 0) {
                // One receiver per match record, taken from its first position. A single record
                // whose process is elsewhere rules out the whole broadcast.
                std::vector<zones::STraceJump> step{self};
                bool ready = true;
                for (const CMatch& m : jump.matches) {
                    const size_t q = static_cast<size_t>(m.process - 1);
                    if (m.process < 1 || q >= s.locations.size() || m.positions.empty() ||
                        s.locations[q] != m.location - 1) {
                        ready = false;
                        break;
                    }
                    step.push_back({m.process - 1, m.location - 1, m.positions[0]});
                }
                if (ready) visit(step);
            } else {
                // A binary sender makes a separate step with each possible partner, so visit can
                // run several times for one jump.
                for (const CMatch& m : jump.matches) {
                    const size_t q = static_cast<size_t>(m.process - 1);
                    if (m.process < 1 || q >= s.locations.size() ||
                        s.locations[q] != m.location - 1 || m.count <= 0)
                        continue;
                    // At most count positions are used, and never more than the list holds.
                    const size_t n = std::min(static_cast<size_t>(m.count), m.positions.size());
                    for (size_t i = 0; i < n; ++i)
                        visit(std::vector<zones::STraceJump>{
                            self, {m.process - 1, m.location - 1, m.positions[i]}});
                }
            }
        }
    }
}

// Solves for the delay instead of trying delays out: each condition of a step is linear in d, so
// Narrow can cut the allowed range until Feasible decides. A jump that only becomes possible after
// 1/2 time unit is found as well.
bool CReplay::SomeJumpAhead(const SState& s) {
    SState later = s;  // s one time unit on
    for (SQ& c : later.clocks) c = m_q.Add(c, m_q.From(1));
    // The delays the invariants allow: they hold at both ends of a convex condition; a
    // != invariant must not be crossed on the way.
    SDelays allowed;
    for (size_t p = 0; p < s.locations.size(); ++p) {
        const CConjunction& inv = Location(s, p).invariant;
        for (const auto* list : {&inv.upper, &inv.lower})
            for (const CConstraint& c : *list) {
                if (c.R < 1 || c.R > 6) continue;
                const auto l0 = Left(c, s), l1 = Left(c, later);
                // An invariant that cannot be evaluated is false, so not even a delay of 0 is
                // allowed.
                if (!l0 || !l1) return false;
                const SQ k = m_q.Sub(l1->first, l0->first);
                if (c.R != 6) {
                    Narrow(allowed, l0->first, k, c.R, m_q.From(c.B));
                } else if (CArithmetic::Sign(k) != 0) {
                    // The delay at which the left side meets the forbidden value. For x != 3 with
                    // x = 1 it is 2, and only delays below 2 remain; a negative t lies in the past
                    // and restricts nothing.
                    const SQ t = m_q.Div(m_q.Sub(m_q.From(c.B), l0->first), k);
                    if (CArithmetic::Sign(t) > 0) Narrow(allowed, m_q.From(0), m_q.From(1), 2, t);
                }
            }
    }
    // No time passes while an urgent jump can be taken.
    if (!UrgentEnabled(s).empty()) Narrow(allowed, m_q.From(0), m_q.From(1), 3, m_q.From(0));
    // Taken from s itself, since a delay changes no location and so no activity.
    const std::set<int> before = Active(s);
    bool found = false;
    // ForEachStep cannot be stopped from inside, so once a step is found the remaining calls
    // return at once.
    ForEachStep(s, [&](const std::vector<zones::STraceJump>& jumps) {
        if (found) return;
        SDelays delays = allowed;
        for (const zones::STraceJump& j : jumps) NarrowBy(delays, JumpOf(j).guard, s, later);
        // The state after the jumps, taken at d = 0 and d = 1: the target invariants too.
        SState next0 = s, next1 = later;
        // Both samples take the same jumps, so the states stay comparable. The locations move
        // first, because they decide which clocks become active; the assignments run last and may
        // overwrite the 0 of such a clock.
        for (SState* n : {&next0, &next1}) {
            for (const zones::STraceJump& j : jumps)
                n->locations[static_cast<size_t>(j.process)] = JumpOf(j).To - 1;
            // This return leaves only the lambda: a jump set that leads to no location is passed
            // over and the search goes on.
            for (size_t p = 0; p < n->locations.size(); ++p)
                if (n->locations[p] < 0 ||
                    n->locations[p] >= static_cast<int>(m_s.processes[p].locations.size()))
                    return;
            // A clock that becomes active starts at 0 (before the assignments).
            const std::set<int> active = Active(*n);
            for (int id : active)
                if (!before.count(id) && IsClock(id))
                    n->clocks[static_cast<size_t>(id - Ints() - 1)] = m_q.From(0);
            // A jump set whose assignment cannot be performed does not count as possible either.
            for (const zones::STraceJump& j : jumps)
                for (const CAssign& a : JumpOf(j).assigns)
                    if (!Apply(a, *n).empty()) return;
        }
        // next0 and next1 are in the same locations, so the invariants found through next0 serve
        // for both.
        for (size_t p = 0; p < next0.locations.size(); ++p)
            NarrowBy(delays, Location(next0, p).invariant, next0, next1);
        found = Feasible(delays);
    });
    return found;
}

// Needs at least one jump, and the first must be the one that starts the step. On success ordered
// holds all jumps of the step in the order for Run to apply.
std::string CReplay::Synchronisation(const std::vector<zones::STraceJump>& jumps, const SState& s,
                                     std::vector<zones::STraceJump>& ordered) {
    std::set<int> seen;
    // These checks come before any JumpOf, which indexes with the recorded numbers. They also make
    // sure that no process moves twice in one step.
    for (const zones::STraceJump& j : jumps) {
        if (j.process < 0 || j.process >= static_cast<int>(s.locations.size()))
            return "a jump names process " + std::to_string(j.process) + ", which does not exist";
        const size_t p = static_cast<size_t>(j.process);
        if (j.location != s.locations[p])
            return "a jump of " + m_s.processes[p].Name + " leaves location " +
                   std::to_string(j.location + 1) + ", but the process is in " +
                   Name(p, s.locations[p]);
        if (j.jump < 0 || j.jump >= static_cast<int>(Location(s, p).jumps.size()))
            return "a jump of " + Name(p, j.location) + " has position " + std::to_string(j.jump) +
                   ", which does not exist";
        if (!seen.insert(j.process).second) return m_s.processes[p].Name + " jumps twice";
    }
    const zones::STraceJump& first = jumps.front();
    const CJump& sender = JumpOf(first);
    // The starting jump runs its assignments first; partners are appended behind it.
    ordered.assign(1, first);
    if (sender.Syn == -1) {
        if (jumps.size() != 1)
            return JumpName(first) + " is unsynchronised but is taken with other jumps";
        return "";
    }
    if (sender.SynType == 0) return JumpName(first) + " only receives and cannot start a step";
    if (sender.Broadcast != 0 && m_s.zoneOnly.IsMissable(sender.Syn))
        return Missable(jumps, s, ordered);
    if (sender.Broadcast != 0) {
        // The receivers the model demands, one per match record, in the order of the records.
        std::vector<zones::STraceJump> receivers;
        for (const CMatch& m : sender.matches) {
            // Process numbers in match records count from 1. For 0 the cast wraps to a huge value,
            // but the test on m.process rejects the record before q is used as an index.
            const size_t q = static_cast<size_t>(m.process - 1);
            if (m.process < 1 || q >= s.locations.size() || m.positions.empty())
                return "broadcast " + JumpName(first) + " has a broken match record";
            if (s.locations[q] != m.location - 1)
                return "broadcast " + JumpName(first) + " is not enabled: its receiver process " +
                       m_s.processes[q].Name + " is in " + Name(q, s.locations[q]) + ", not in " +
                       Name(q, m.location - 1);
            receivers.push_back({m.process - 1, m.location - 1, m.positions[0]});
        }
        std::vector<zones::STraceJump> rest(jumps.begin() + 1, jumps.end());
        auto less = [](const zones::STraceJump& a, const zones::STraceJump& b) {
            return a.process < b.process;
        };
        // The trace may list the receivers in any order, so both lists are compared sorted by
        // process.
        std::vector<zones::STraceJump> sortedRest = rest, sortedReceivers = receivers;
        std::sort(sortedRest.begin(), sortedRest.end(), less);
        std::sort(sortedReceivers.begin(), sortedReceivers.end(), less);
        if (sortedRest != sortedReceivers)
            return "broadcast " + JumpName(first) + " is taken with other jumps than its " +
                   std::to_string(receivers.size()) + " receivers";
        // Appends the model's order and not the trace's, because the order of the assignments can
        // change the outcome.
        ordered.insert(ordered.end(), receivers.begin(), receivers.end());
        return "";
    }
    if (jumps.size() != 2)
        return "binary " + JumpName(first) + " is taken with " + std::to_string(jumps.size() - 1) +
               " partners";
    const zones::STraceJump& second = jumps[1];
    // Looks for a match record of the partner's process and location that lists the partner's
    // position among its first count entries.
    for (const CMatch& m : sender.matches) {
        if (m.process - 1 != second.process || m.location - 1 != second.location || m.count <= 0)
            continue;
        const size_t n = std::min(static_cast<size_t>(m.count), m.positions.size());
        for (size_t i = 0; i < n; ++i)
            if (m.positions[i] == second.jump) {
                ordered.push_back(second);
                return "";
            }
    }
    return JumpName(second) + " is no partner of binary " + JumpName(first);
}

// Synchronisation has already put the sender into ordered and checked that the recorded jumps
// exist and leave the current locations. What remains is that nobody joins without a match record
// and nobody who could join is left out.
std::string CReplay::Missable(const std::vector<zones::STraceJump>& jumps, const SState& s,
                              std::vector<zones::STraceJump>& ordered) {
    const zones::STraceJump& first = jumps.front();
    const CJump& sender = JumpOf(first);
    const SQ zero = m_q.From(0);
    // used marks the recorded jumps that a match record accounts for; entry 0 is the sender.
    std::vector<bool> used(jumps.size(), false);
    used[0] = true;
    for (const CMatch& m : sender.matches) {
        const size_t q = static_cast<size_t>(m.process - 1);
        if (m.process < 1 || q >= s.locations.size() || m.positions.empty())
            return "broadcast " + JumpName(first) + " has a broken match record";
        // 0 can stand for not found, because position 0 is the sender and the search starts at 1.
        size_t taken = 0;
        for (size_t k = 1; k < jumps.size(); ++k)
            if (jumps[k].process == m.process - 1 && jumps[k].location == m.location - 1 &&
                jumps[k].jump == m.positions[0])
                taken = k;
        if (taken != 0) {
            used[taken] = true;
            ordered.push_back(jumps[taken]);
            continue;
        }
        // A process may have joined by another of its match records; then this one has not been
        // left out.
        const bool joins =
            std::any_of(jumps.begin() + 1, jumps.end(),
                        [&](const zones::STraceJump& j) { return j.process == m.process - 1; });
        const zones::STraceJump candidate{m.process - 1, m.location - 1, m.positions[0]};
        // Staying away is allowed only if the process is elsewhere or its guard is false at this
        // moment.
        if (!joins && s.locations[q] == m.location - 1 &&
            !Failing(JumpOf(candidate).guard, s, zero))
            return "broadcast " + JumpName(first) + " leaves out " + JumpName(candidate) +
                   ", which can be taken";
    }
    // A recorded jump that no match record claimed has no place in this broadcast.
    for (size_t k = 1; k < jumps.size(); ++k)
        if (!used[k]) return JumpName(jumps[k]) + " is no receiver of broadcast " + JumpName(first);
    return "";
}

std::string CReplay::Compare(const zones::STraceStep& step, const std::set<int>& before,
                             SState& s) {
    // The sizes come first, since the loops below index both states together.
    if (step.locations.size() != s.locations.size() || step.values.size() != s.values.size() ||
        step.clocks.size() != s.clocks.size())
        return "the recorded state has " + std::to_string(step.locations.size()) + " locations, " +
               std::to_string(step.values.size()) + " values and " +
               std::to_string(step.clocks.size()) + " clocks; the model has " +
               std::to_string(s.locations.size()) + ", " + std::to_string(s.values.size()) +
               " and " + std::to_string(s.clocks.size());
    for (size_t p = 0; p < s.locations.size(); ++p)
        if (step.locations[p] != s.locations[p])
            return "the recorded location of " + m_s.processes[p].Name + " is " +
                   std::to_string(step.locations[p] + 1) + ", the replayed one " +
                   Name(p, s.locations[p]);
    for (size_t i = 0; i < s.values.size(); ++i)
        if (step.values[i] != s.values[i])
            return "the recorded value of " + m_s.variables[i].Name + " is " +
                   std::to_string(step.values[i]) + ", the replayed one " +
                   std::to_string(s.values[i]);
    const std::set<int> active = Active(s);
    for (size_t x = 0; x < s.clocks.size(); ++x) {
        if (step.clocks[x].den <= 0) return "a recorded clock value has a denominator <= 0";
        const SQ recorded = m_q.From(step.clocks[x]);
        const int id = Ints() + static_cast<int>(x) + 1;
        // Only a clock that was active before the step and still is has a value that can be
        // compared. For the others the recorded value is taken over, and the replay goes on from
        // there.
        if (!active.count(id) || !before.count(id)) {
            s.clocks[x] = recorded;
        } else if (m_q.Compare(recorded, s.clocks[x]) != 0) {
            return "the recorded value of clock " +
                   m_s.variables[static_cast<size_t>(id - 1)].Name + " is " + Text(recorded) +
                   ", the replayed one " + Text(s.clocks[x]);
        }
    }
    return "";
}

// Returns at the first failure. Each step builds on the state the one before it left in s, so
// nothing after a mismatch would mean anything.
std::string CReplay::Run() {
    if (m_trace.property < 1 || m_trace.property > static_cast<int>(m_s.properties.size()))
        return "the trace names property " + std::to_string(m_trace.property) +
               ", which does not exist";
    const CProperty& property = m_s.properties[static_cast<size_t>(m_trace.property - 1)];
    if (property.PropType != 0 && property.PropType != 1)
        return "property " + std::to_string(m_trace.property) + " has type " +
               std::to_string(property.PropType);
    if (m_trace.steps.empty()) return "the trace has no steps";
    // Later code indexes the table for initial values and for names in messages, by ids up to this
    // sum.
    if (static_cast<int>(m_s.variables.size()) < Ints() + Clocks())
        return "the variable table is shorter than its counts";

    // The initial state comes from the model and not from the trace. The recorded first step is
    // then compared with it like any other.
    SState s;
    for (const CProcess& p : m_s.processes) {
        if (p.InitLocation < 1 || p.InitLocation > static_cast<int>(p.locations.size()))
            return "process " + p.Name + " has no initial location";
        s.locations.push_back(p.InitLocation - 1);
    }
    for (int i = 0; i < Ints(); ++i)
        s.values.push_back(m_s.variables[static_cast<size_t>(i)].InitValue);
    s.clocks.assign(static_cast<size_t>(Clocks()), m_q.From(0));

    const SQ zero = m_q.From(0);
    for (size_t k = 0; k < m_trace.steps.size(); ++k) {
        const zones::STraceStep& step = m_trace.steps[k];
        const std::string at = "Step " + std::to_string(k + 1) + ": ";
        if (step.delay.den <= 0) return at + "the delay has a denominator <= 0";
        const SQ delay = m_q.From(step.delay);
        // Taken before the jumps change the locations; Compare needs to know which clocks were
        // active until now.
        const std::set<int> before = Active(s);
        if (k == 0) {
            if (CArithmetic::Sign(delay) != 0 || !step.jumps.empty())
                return at + "the first step must be the initial state (delay 0, no jumps)";
        } else {
            if (CArithmetic::Sign(delay) < 0)
                return at + "the delay " + Text(delay) + " is negative";
            // A step without jumps in the middle is refused: the delay belongs to the step whose
            // jumps follow it.
            if (step.jumps.empty() && k + 1 != m_trace.steps.size())
                return at + "no jumps (only the last step may be a delay alone)";
            // Checked on the state before the clocks move, since the test covers the whole stretch
            // from 0 to delay by itself.
            if (std::string e = Invariants(s, delay, "during the delay " + Text(delay)); !e.empty())
                return at + e;
            // Urgency only forbids time to pass, so a delay of 0 needs no test.
            if (CArithmetic::Sign(delay) > 0)
                if (std::string e = UrgentEnabled(s); !e.empty())
                    return at + "the delay " + Text(delay) + " passes while " + e;
            // Inactive clocks advance too; Compare replaces their values afterwards.
            for (SQ& c : s.clocks) c = m_q.Add(c, delay);
            if (!step.jumps.empty()) {
                std::vector<zones::STraceJump> ordered;
                if (std::string e = Synchronisation(step.jumps, s, ordered); !e.empty())
                    return at + e;
                // All guards are read in s, the state after the delay and before any assignment,
                // so a sender's assignments cannot make its receiver's guard true.
                for (const zones::STraceJump& j : ordered)
                    if (const CConstraint* c = Failing(JumpOf(j).guard, s, zero))
                        return at + "the guard " + Describe(*c) + " of " + JumpName(j) +
                               " is false at the jump";
                // The jumps work on a copy. Locations change before the assignments run, and each
                // target is checked before Location() indexes with it.
                SState next = s;
                for (const zones::STraceJump& j : ordered)
                    next.locations[static_cast<size_t>(j.process)] = JumpOf(j).To - 1;
                for (size_t p = 0; p < next.locations.size(); ++p)
                    if (next.locations[p] < 0 ||
                        next.locations[p] >= static_cast<int>(m_s.processes[p].locations.size()))
                        return at + "a jump of " + m_s.processes[p].Name + " leads to no location";
                for (const zones::STraceJump& j : ordered)
                    for (const CAssign& a : JumpOf(j).assigns)
                        if (std::string e = Apply(a, next); !e.empty())
                            return at + JumpName(j) + ": " + e;
                s = std::move(next);
            }
        }
        // Runs before the invariants are tested, because it may take over recorded clock values
        // that they read.
        if (std::string e = Compare(step, before, s); !e.empty()) return at + e;
        if (std::string e =
                Invariants(s, zero, k == 0 ? "in the initial state" : "after the jumps");
            !e.empty())
            return at + e;
        // Tested in each step, so a trace with huge fractions ends here with a message of its own
        // instead of going on with inexact numbers.
        if (m_q.overflow) return at + "the values grow too large to replay exactly";
    }
    // Only the last state counts: a type 0 trace must end where the property's terms hold, and a
    // type 1 trace where they fail.
    const bool holds = PropertyHolds(property, s);
    if (property.PropType == 0 && !holds)
        return "Step " + std::to_string(m_trace.steps.size()) +
               ": the last state does not satisfy E<> property " + std::to_string(m_trace.property);
    if (property.PropType == 1 && holds)
        return "Step " + std::to_string(m_trace.steps.size()) +
               ": the last state does not violate A[] property " + std::to_string(m_trace.property);
    // Only asked once the trace has replayed completely. The search does arithmetic of its own,
    // hence the second overflow test.
    m_deadlocked = !SomeJumpAhead(s);
    if (m_q.overflow) return "the values grow too large to replay exactly";
    return "";
}

}  // namespace

// A fresh CReplay for each call keeps runs apart. deadlocked may be null; after a failure it is
// set to false, which then says nothing about the last state.
std::string CTraceReplayer::Replay(const zones::STrace& trace, bool* deadlocked) const {
    CReplay replay(m_system, trace);
    std::string failure = replay.Run();
    if (deadlocked) *deadlocked = failure.empty() && replay.EndsDeadlocked();
    return failure;
}

namespace {

// "P1.l2#3" (jump 3 of location l2 of P1), or the raw numbers of a jump the model lacks.
std::string JumpText(const CSystem& system, const zones::STraceJump& j) {
    // Negative numbers wrap to huge ones here, but the sign of each is tested before its index is
    // used.
    const size_t p = static_cast<size_t>(j.process);
    const size_t l = static_cast<size_t>(j.location);
    const size_t k = static_cast<size_t>(j.jump);
    if (j.process >= 0 && p < system.processes.size() && j.location >= 0 &&
        l < system.processes[p].locations.size() && j.jump >= 0 &&
        k < system.processes[p].locations[l].jumps.size())
        return system.processes[p].Name + "." + system.processes[p].locations[l].Name + "#" +
               std::to_string(system.processes[p].locations[l].jumps[k].Index);
    return "(" + std::to_string(j.process) + "," + std::to_string(j.location) + "," +
           std::to_string(j.jump) + ")";
}

}  // namespace

// Has to print traces that do not fit the model, since it is called after a failed replay: names
// are looked up only for numbers in range, others show with a question mark. The steps count from
// 1, as in the messages of Run.
std::string DescribeTrace(const CSystem& system, const zones::STrace& trace) {
    std::string text = "trace of property " + std::to_string(trace.property) + ":\n";
    for (size_t k = 0; k < trace.steps.size(); ++k) {
        const zones::STraceStep& step = trace.steps[k];
        text += "  " + std::to_string(k + 1) + ". delay " + zones::FormatRational(step.delay) +
                ", jumps";
        if (step.jumps.empty()) text += " -";
        for (const zones::STraceJump& j : step.jumps) text += " " + JumpText(system, j);
        text += ";";
        for (size_t p = 0; p < step.locations.size(); ++p) {
            const int l = step.locations[p];
            const bool known = p < system.processes.size() && l >= 0 &&
                               l < static_cast<int>(system.processes[p].locations.size());
            text += " " + (known ? system.processes[p].Name + "." +
                                       system.processes[p].locations[static_cast<size_t>(l)].Name
                                 : "?" + std::to_string(l));
        }
        for (size_t i = 0; i < step.values.size(); ++i)
            text += " " + (i < system.variables.size() ? system.variables[i].Name : "?") + "=" +
                    std::to_string(step.values[i]);
        for (size_t x = 0; x < step.clocks.size(); ++x) {
            // The clocks follow the integers in the variable table, so with 2 integers the first
            // clock is entry 2.
            const size_t id = static_cast<size_t>(system.VarNumber) + x;
            text += " " + (id < system.variables.size() ? system.variables[id].Name : "?") + "=" +
                    zones::FormatRational(step.clocks[x]);
        }
        text += "\n";
    }
    return text;
}

::testing::AssertionResult TraceReplays(const CSystem& system, const zones::STrace& trace) {
    // On failure the message carries the reason and then the whole trace, so the step named in the
    // reason can be looked up below it.
    const std::string failure = CTraceReplayer(system).Replay(trace);
    if (failure.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failure << "\n" << DescribeTrace(system, trace);
}

// Uses EXPECT, so a failing trace is reported and the test goes on with the next one.
void ExpectTraceReplays(const CSystem& system, const zones::STrace& trace) {
    EXPECT_TRUE(TraceReplays(system, trace));
}

}  // namespace tempa::test
