/*
 * Evaluates expressions, conditions, assignments and function bodies symbolically: a number is a
 * linear expression over the network's variables, a condition a list of alternative conjunctions
 * of comparisons. Begin sets scope and mode and clears the previous evaluation's state; known
 * values and decisions are supplied after it. Where a concrete value is needed but not known, the
 * methods record a variable or a difference in the m_split members and return Split instead of a
 * result. Assignments are followed in two frames: m_before and m_slots hold values over the
 * variables as they were before the first assignment, and ToBefore and ToCurrent translate between
 * that frame and the current one.
 */
#include "compilers/xml/Evaluator.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tempa::compiler::xml {

namespace {

CLinearExpr ConstantExpr(int64_t value) {
    CLinearExpr e;
    e.constant = value;
    return e;
}

// into += factor * other, merging terms over the same variable; false on overflow.
bool AddScaled(CLinearExpr& into, const CLinearExpr& other, int64_t factor) {
    // Terms that cancel are dropped, and a variable keeps a single term as long as both inputs
    // have no duplicates; SameLinear relies on this. With into = 2x + 1, other = x + 3 and factor
    // = -2, the constant becomes 1 - 6 = -5 and the x term 2 - 2 = 0 is removed, which leaves no
    // terms.
    int64_t scaled = 0;
    // On a false return into may already be partly changed, so callers report the overflow and do
    // not use the sum.
    if (__builtin_mul_overflow(other.constant, factor, &scaled) ||
        __builtin_add_overflow(into.constant, scaled, &into.constant))
        return false;
    for (const CTerm& t : other.terms) {
        if (__builtin_mul_overflow(t.coef, factor, &scaled)) return false;
        bool merged = false;
        for (std::size_t i = 0; i < into.terms.size() && !merged; ++i) {
            if (into.terms[i].var != t.var) continue;
            merged = true;
            if (__builtin_add_overflow(into.terms[i].coef, scaled, &into.terms[i].coef))
                return false;
            // The erase shifts later terms down, but merged is already set, so the loop ends
            // before i is used again.
            if (into.terms[i].coef == 0) into.terms.erase(into.terms.begin() + i);
        }
        // With a factor of 0 scaled is 0 and no term is added, so 0 * x comes out as the constant
        // 0.
        if (!merged && scaled != 0) into.terms.push_back({scaled, t.var});
    }
    return true;
}

bool Scaled(const CLinearExpr& e, int64_t factor, CLinearExpr& out) {
    // out is cleared before e is read, so the two must be different objects.
    out = CLinearExpr();
    return AddScaled(out, e, factor);
}

// Callers check IsRelational first, because an operator outside the five listed cases comes out as
// Gt.
ERel RelOf(EOp op) {
    switch (op) {
        case EOp::Lt:
            return ERel::Lt;
        case EOp::Le:
            return ERel::Le;
        case EOp::Eq:
            return ERel::Eq;
        case EOp::Ne:
            return ERel::Ne;
        case EOp::Ge:
            return ERel::Ge;
        default:
            return ERel::Gt;
    }
}

bool IsRelational(EOp op) {
    return op == EOp::Lt || op == EOp::Le || op == EOp::Eq || op == EOp::Ne || op == EOp::Ge ||
           op == EOp::Gt;
}

// The arithmetic operator behind a compound assignment.
EOp CompoundOp(EOp op) {
    // Assign handles plain assignment, increments, decrements and OtherAssign before calling this,
    // since whatever is not listed here comes out as Mod.
    switch (op) {
        case EOp::AddAssign:
            return EOp::Add;
        case EOp::SubAssign:
            return EOp::Sub;
        case EOp::MulAssign:
            return EOp::Mul;
        case EOp::DivAssign:
            return EOp::Div;
        default:
            return EOp::Mod;
    }
}

}  // namespace

CEvaluator::CEvaluator(const CNetwork& network, CReporter& reporter)
    : m_network(network), m_reporter(reporter) {}

// Must run before SetKnown and SetDecided, whose entries it clears. The registered functions
// survive, so the indices handed out by AddFunction stay valid from one evaluation to the next.
// Only the address of the scope is kept, so the scope has to outlive the evaluation.
void CEvaluator::Begin(const CScope& scope, EMode mode) {
    m_scope = &scope;
    m_mode = mode;
    m_known.clear();
    m_assigned.clear();
    m_usedKnown = false;
    m_keepClockBounds = false;
    m_splitVar = -1;
    m_splitOnDifference = false;
    m_decided.clear();
    m_skipped.clear();
    m_knownBefore.clear();
    m_before.clear();
    m_slots.clear();
    m_calls.clear();
    m_out = nullptr;
    m_loops = 0;
    // The copies of one transition share one count (ResetSteps); anything else has its own.
    if (mode != EMode::Edge) m_steps = 0;
}

// Starts a new budget. Since Begin leaves the count alone in Edge mode, successive Edge
// evaluations add up their steps until this is called.
void CEvaluator::ResetSteps() {
    m_steps = 0;
}

// Charges one unit of work, a statement in Exec or one value of a quantifier in Fold. Exactly
// kMaxSteps units pass and the next one fails. This bounds nested loops as a whole, which the
// limit per loop in Rounds does not.
bool CEvaluator::Step(CSourcePos pos) {
    if (++m_steps <= kMaxSteps) return true;
    m_reporter.Error(pos, EMessage::StepsTooMany, {std::to_string(kMaxSteps)});
    return false;
}

// The value goes into both frames. m_known follows later assignments, so Store may replace or
// erase the entry, while m_knownBefore keeps the value the variable had before them, which is what
// ToCurrent needs to read older expressions.
void CEvaluator::SetKnown(int var, int64_t value) {
    m_known[var] = value;
    m_knownBefore[var] = value;
}

// The returned position is the index a Function symbol must carry, as Call looks the definition up
// by it. Only pointers to the syntax and the scope are stored, so both must outlive the entry.
int CEvaluator::AddFunction(const CFunctionSyntax& f, const CScope& scope) {
    m_functions.push_back({&f, &scope});
    return static_cast<int>(m_functions.size()) - 1;
}

// Undoes the registrations after the first count; indices below count stay valid and those above
// must no longer be called. A count at or beyond the present size changes nothing.
void CEvaluator::DropFunctions(std::size_t count) {
    if (count < m_functions.size()) m_functions.resize(count);
}

// Records whether d <= 0 holds. d must be written over the values before the assignments, since
// Decide converts its own difference to that frame before it looks for a match.
void CEvaluator::SetDecided(const CLinearExpr& d, bool holds) {
    m_decided.emplace_back(d, holds);
}

namespace {
// Term order does not matter: x - y + 1 equals -y + x + 1. Comparing the sizes and then looking up
// each term of a is enough because a variable has one term at most. Multiples are not recognised,
// so 2x - 2y differs from x - y, and so does y - x.
bool SameLinear(const CLinearExpr& a, const CLinearExpr& b) {
    if (a.constant != b.constant || a.terms.size() != b.terms.size()) return false;
    for (const CTerm& t : a.terms) {
        const bool found = std::any_of(b.terms.begin(), b.terms.end(), [&](const CTerm& u) {
            return u.var == t.var && u.coef == t.coef;
        });
        if (!found) return false;
    }
    return true;
}
}  // namespace

// Answers whether current <= 0 holds. A constant difference is settled at once, then the recorded
// decisions are tried, and only after that is a split asked for. For min(x, 3) the difference is x
// - 3: if undecided it becomes m_splitDifference, and once SetDecided has supplied an answer for x
// - 3 the same call returns Ok.
EEval CEvaluator::Decide(const CLinearExpr& current, CSourcePos pos, bool& holds) {
    // The guard of a copy reads the values before the jump: the difference is decided
    // over those, so that a variable an earlier assignment changed stands as what it was
    // computed from.
    CLinearExpr d;
    if (!ToBefore(current, d)) return Overflow(pos);
    if (d.IsConstant()) {
        holds = d.constant <= 0;
        return EEval::Ok;
    }
    for (const auto& [known, value] : m_decided)
        if (SameLinear(known, d)) {
            // A result that rests on a supplied decision counts like one that rests on a known
            // value, so an index computed from it and out of range makes Element return Skip
            // rather than an error.
            m_usedKnown = true;
            holds = value;
            return EEval::Ok;
        }
    for (const CTerm& t : d.terms) {
        if (IsClock(t.var)) {
            m_reporter.Error(pos, EMessage::ClockInValue, {m_network.variables[t.var].name});
            return EEval::Error;
        }
    }
    // Outside Edge mode a split is not available, so an undecided difference ends as an error.
    if (m_mode != EMode::Edge) {
        m_reporter.Error(pos, EMessage::NotLinear);
        return EEval::Error;
    }
    // A split on a difference is told apart from one on a variable by the flag; m_splitVar is set
    // to -1 so that no earlier request is mistaken for this one.
    m_splitVar = -1;
    m_splitOnDifference = true;
    m_splitDifference = d;
    m_splitPos = pos;
    return EEval::Split;
}

// Indices outside the variable table answer false rather than reading past its end.
bool CEvaluator::IsClock(int var) const {
    return var >= 0 && var < static_cast<int>(m_network.variables.size()) &&
           m_network.variables[var].kind == EVarKind::Clock;
}

bool CEvaluator::HasClock(const CLinearExpr& e) const {
    for (const CTerm& t : e.terms) {
        if (IsClock(t.var)) return true;
    }
    return false;
}

EEval CEvaluator::Overflow(CSourcePos pos) {
    m_reporter.Error(pos, EMessage::Overflow);
    return EEval::Error;
}

const CSymbol* CEvaluator::Lookup(const CExpr& e) {
    const CSymbol* s = m_scope->Find(e.name);
    if (!s) m_reporter.Error(e.pos, EMessage::Undeclared, {e.name});
    return s;
}

// Asks for the value of var, which the caller of the evaluation can then supply through SetKnown.
// With valueBefore set, var already names a value from before the assignments and is taken as it
// is. Otherwise an assigned variable is traced back: after x = y + 1, needing x asks for y.
EEval CEvaluator::RequestSplit(int var, CSourcePos pos, bool valueBefore) {
    if (m_mode != EMode::Edge) {
        m_reporter.Error(pos, EMessage::NotLinear);
        return EEval::Error;
    }
    // An assigned variable's value is an expression over the values before the
    // assignments: split on one of those, which the copy's guard can test.
    auto before = valueBefore ? m_before.end() : m_before.find(var);
    if (before != m_before.end()) {
        // An assigned value without terms has no earlier variable left to ask for.
        if (before->second.terms.empty()) {
            m_reporter.Error(pos, EMessage::NotLinear);
            return EEval::Error;
        }
        // Only the first variable is requested. If the value depends on more of them, a later
        // evaluation with this one known can ask for the next.
        var = before->second.terms.front().var;
    }
    m_splitVar = var;
    m_splitOnDifference = false;
    m_splitPos = pos;
    return EEval::Split;
}

// e is not constant but its value is needed: split on its first integer variable.
EEval CEvaluator::NeedValue(const CLinearExpr& e, CSourcePos pos) {
    // The caller must have checked that e is not constant, since the last line reads the first
    // term. The whole expression is searched for clocks first: one clock anywhere is an error,
    // even when an integer variable comes before it.
    for (const CTerm& t : e.terms) {
        if (IsClock(t.var)) {
            m_reporter.Error(pos, EMessage::ClockInValue, {m_network.variables[t.var].name});
            return EEval::Error;
        }
    }
    return RequestSplit(e.terms.front().var, pos);
}

// Evaluates in the mode in force, and so accepts an expression whose variables all have known
// values. Callers that must refuse variables altogether, like Quantified, switch to
// EMode::Constant first. A Split from Linear is passed on unchanged.
EEval CEvaluator::Constant(const CExpr& e, int64_t& out) {
    CLinearExpr lin;
    const EEval r = Linear(e, lin);
    if (r != EEval::Ok) return r;
    if (!lin.IsConstant()) {
        m_reporter.Error(e.pos, EMessage::NotConstant);
        return EEval::Error;
    }
    out = lin.constant;
    return EEval::Ok;
}

// Sums and differences stay symbolic: (2x + 3) - (x + 5) gives x - 2. A product stays symbolic
// while one factor is constant, and the remaining operators need both operands as constants. Where
// a value is missing, NeedValue asks for one variable of the operand in question.
EEval CEvaluator::Arith(EOp op, const CLinearExpr& a, const CLinearExpr& b, CSourcePos pos,
                        CLinearExpr& out) {
    if (op == EOp::Add || op == EOp::Sub) {
        out = a;
        return AddScaled(out, b, op == EOp::Add ? 1 : -1) ? EEval::Ok : Overflow(pos);
    }
    if (op == EOp::Mul) {
        if (a.IsConstant()) return Scaled(b, a.constant, out) ? EEval::Ok : Overflow(pos);
        if (b.IsConstant()) return Scaled(a, b.constant, out) ? EEval::Ok : Overflow(pos);
        // x * y is not linear, so the first factor is fixed; once it is constant, the product is a
        // scaled copy of the second.
        return NeedValue(a, pos);
    }
    if (!a.IsConstant()) return NeedValue(a, pos);
    if (!b.IsConstant()) return NeedValue(b, pos);
    const int64_t x = a.constant;
    const int64_t y = b.constant;
    int64_t r = 0;
    switch (op) {
        case EOp::Div:
        case EOp::Mod:
            if (y == 0) {
                m_reporter.Error(pos, EMessage::DivisionByZero);
                return EEval::Error;
            }
            // The quotient 2^63 does not fit into int64_t, and in C++ both / and % are undefined
            // for this pair, so the remainder is refused as well.
            if (x == std::numeric_limits<int64_t>::min() && y == -1) return Overflow(pos);
            // C++ rounds towards zero, so -7 / 2 is -3 and -7 % 2 is -1.
            r = op == EOp::Div ? x / y : x % y;
            break;
        case EOp::Shl:
        case EOp::Shr:
            // The upper limit is 62 because int64_t{1} << 63 is not a positive int64_t. Distances
            // outside 0 to 62 are reported as overflow for both directions, so the shifts below
            // stay defined.
            if (y < 0 || y > 62) return Overflow(pos);
            if (op == EOp::Shr) {
                r = x >> y;
            } else {
                // Shifting left by multiplying gives negative numbers their usual meaning, -3 << 2
                // being -12, and lets the builtin detect a result that is too large.
                if (__builtin_mul_overflow(x, int64_t{1} << y, &r)) return Overflow(pos);
            }
            break;
        case EOp::BitAnd:
            r = x & y;
            break;
        case EOp::BitOr:
            r = x | y;
            break;
        default:
            r = x ^ y;
            break;
    }
    out = ConstantExpr(r);
    return EEval::Ok;
}

// Reduces e to a plain true or false, where a non-zero value is true. An expression that still
// depends on variables requests a split, so Truth suits places that must choose one path, such as
// an if or a loop test. Cond is the counterpart that keeps comparisons symbolic.
EEval CEvaluator::Truth(const CExpr& e, bool& out) {
    CLinearExpr lin;
    const EEval r = Linear(e, lin);
    if (r != EEval::Ok) return r;
    if (!lin.IsConstant()) return NeedValue(lin, e.pos);
    out = lin.constant != 0;
    return EEval::Ok;
}

// Turns e into a linear expression over the current values of the variables. out is cleared at the
// start and holds a result only if Ok comes back. Names with a known value are replaced by it,
// locals are translated from their slot, and conditions become 1 or 0. Assignments met on the way
// take effect at once, so operands are evaluated from left to right and no operand is evaluated
// again by the arithmetic cases.
EEval CEvaluator::Linear(const CExpr& e, CLinearExpr& out) {
    out = CLinearExpr();
    EEval r = EEval::Ok;
    switch (e.op) {
        case EOp::Number:
            out.constant = e.value;
            return EEval::Ok;
        case EOp::Name:
        case EOp::Member: {
            const CSymbol* s = nullptr;
            std::string name;
            if ((r = BaseSymbol(e, s, name)) != EEval::Ok) return r;
            switch (s->kind) {
                case ESymbol::Constant:
                    out.constant = s->value;
                    return EEval::Ok;
                case ESymbol::IntVar:
                case ESymbol::Clock: {
                    // This test comes before the lookup in m_known, so a variable is refused in
                    // Constant mode even if its value happens to be known.
                    if (m_mode == EMode::Constant) {
                        m_reporter.Error(e.pos, EMessage::NotConstant);
                        return EEval::Error;
                    }
                    auto known = m_known.find(s->index);
                    if (known != m_known.end()) {
                        // Element looks at this flag to tell an index computed from a known value
                        // from one written as a fixed number.
                        m_usedKnown = true;
                        out.constant = known->second;
                    } else {
                        out.terms.push_back({1, s->index});
                    }
                    return EEval::Ok;
                }
                case ESymbol::Local:
                    // Slots are held over the values before the assignments, so reading one may
                    // itself request a split when an overwritten variable cannot be recovered.
                    return ToCurrent(m_slots[static_cast<std::size_t>(s->index)], e.pos, out);
                case ESymbol::Invalid:
                    return EEval::Error;
                default:
                    m_reporter.Error(e.pos, EMessage::NotValue, {name});
                    return EEval::Error;
            }
        }
        case EOp::Plus:
            return Linear(e.args[0], out);
        case EOp::Neg: {
            CLinearExpr a;
            if ((r = Linear(e.args[0], a)) != EEval::Ok) return r;
            return Scaled(a, -1, out) ? EEval::Ok : Overflow(e.opPos);
        }
        case EOp::BitNot: {
            CLinearExpr a;
            if ((r = Linear(e.args[0], a)) != EEval::Ok) return r;
            if (!a.IsConstant()) return NeedValue(a, e.opPos);
            out.constant = ~a.constant;
            return EEval::Ok;
        }
        case EOp::Add:
        case EOp::Sub:
        case EOp::Mul:
        case EOp::Div:
        case EOp::Mod:
        case EOp::Shl:
        case EOp::Shr:
        case EOp::BitAnd:
        case EOp::BitOr:
        case EOp::BitXor: {
            CLinearExpr a;
            CLinearExpr b;
            if ((r = Linear(e.args[0], a)) != EEval::Ok) return r;
            if ((r = Linear(e.args[1], b)) != EEval::Ok) return r;
            return Arith(e.op, a, b, e.opPos, out);
        }
        case EOp::Cond: {
            bool c = false;
            if ((r = Truth(e.args[0], c)) != EEval::Ok) return r;
            // Only the chosen branch is evaluated: assignments, divisions by zero or bad indices
            // in the other one have no effect.
            return Linear(e.args[c ? 1 : 2], out);
        }
        case EOp::Min:
        case EOp::Max: {
            CLinearExpr a;
            CLinearExpr b;
            if ((r = Linear(e.args[0], a)) != EEval::Ok) return r;
            if ((r = Linear(e.args[1], b)) != EEval::Ok) return r;
            // The sign of a - b settles the choice, and shared variables cancel: min(x + 2, x + 5)
            // has the difference -3 and yields x + 2 without a split.
            CLinearExpr d = a;
            if (!AddScaled(d, b, -1)) return Overflow(e.opPos);
            bool aNotAbove = false;
            if ((r = Decide(d, e.opPos, aNotAbove)) != EEval::Ok) return r;
            // aNotAbove means a <= b. Min takes a when this is true and Max takes a when it is
            // false, so a is the result exactly when the two flags agree. On a tie Max takes b,
            // which has the same value.
            out = (e.op == EOp::Min) == aNotAbove ? std::move(a) : std::move(b);
            return EEval::Ok;
        }
        case EOp::Index: {
            // The base is resolved before the indices, so that something that is not an array of
            // values gets a message naming it and Element is not entered for it.
            const CExpr* base = &e;
            while (base->op == EOp::Index) base = &base->args[0];
            if (base->op == EOp::Name || base->op == EOp::Member) {
                const CSymbol* s = nullptr;
                std::string baseName;
                if ((r = BaseSymbol(*base, s, baseName)) != EEval::Ok) return r;
                if (s->kind == ESymbol::IntArray || s->kind == ESymbol::ConstArray ||
                    s->kind == ESymbol::LocalArray) {
                    int64_t flat = 0;
                    if ((r = Element(e, s, flat)) != EEval::Ok) return r;
                    if (s->kind == ESymbol::ConstArray) {
                        out.constant = s->values[static_cast<std::size_t>(flat)];
                        return EEval::Ok;
                    }
                    if (s->kind == ESymbol::LocalArray) {
                        const CLinearExpr slot = m_slots[static_cast<std::size_t>(s->index + flat)];
                        return ToCurrent(slot, e.pos, out);
                    }
                    if (m_mode == EMode::Constant) {
                        m_reporter.Error(e.pos, EMessage::NotConstant);
                        return EEval::Error;
                    }
                    // Array elements are consecutive variables, so the flat position added to the
                    // array's first index names the element's own variable, which may have a known
                    // value of its own.
                    const int var = s->index + static_cast<int>(flat);
                    auto known = m_known.find(var);
                    if (known != m_known.end()) {
                        m_usedKnown = true;
                        out.constant = known->second;
                    } else {
                        out.terms.push_back({1, var});
                    }
                    return EEval::Ok;
                }
                m_reporter.Error(e.pos,
                                 s->kind == ESymbol::Channel || s->kind == ESymbol::Struct
                                     ? EMessage::NotValue
                                     : EMessage::NotArray,
                                 {baseName});
                return EEval::Error;
            }
            m_reporter.Error(e.pos, EMessage::NotArray, {Word(EWord::Expression)});
            return EEval::Error;
        }
        case EOp::Call:
            return Call(e, false, false, &out, nullptr);
        case EOp::Forall:
        case EOp::Exists:
        case EOp::Sum:
            return Fold(e, out);
        default:
            break;
    }
    if (IsAssignmentOp(e.op)) {
        // Inside a function body or an assignment label an assignment may stand in an
        // expression ("a[n++] = v"); elsewhere there is nothing it could change.
        if (m_calls.empty() && !m_out) {
            m_reporter.Error(e.opPos, EMessage::AssignInExpression);
            return EEval::Error;
        }
        return Assign(e, &out);
    }
    // A condition used as a number: 1 or 0, so it must fold.
    bool truth = false;
    if (IsRelational(e.op)) {
        CLinearExpr a;
        CLinearExpr b;
        if ((r = Linear(e.args[0], a)) != EEval::Ok) return r;
        if ((r = Linear(e.args[1], b)) != EEval::Ok) return r;
        // Both sides have to be constants here, since the answer must be the number 1 or 0. A
        // clock on either side is reported by NeedValue, as only Compare can keep it in a
        // comparison.
        if (!a.IsConstant()) return NeedValue(a, e.pos);
        if (!b.IsConstant()) return NeedValue(b, e.args[1].pos);
        CComparison c = MakeComparison(a, RelOf(e.op), b, e.pos);
        truth = ConstantHolds(c);
    } else if (e.op == EOp::Not) {
        if ((r = Truth(e.args[0], truth)) != EEval::Ok) return r;
        truth = !truth;
    } else {
        bool a = false;
        bool b = false;
        if ((r = Truth(e.args[0], a)) != EEval::Ok) return r;
        // The left operand settles "and" when it is false, "or" when it is true and an implication
        // when it is false. The right one is then not evaluated, so in i < 3 && a[i] > 0 the index
        // is not read once i < 3 is false.
        const bool decided = e.op == EOp::And ? !a : e.op == EOp::Or ? a : !a;
        if (decided) {
            // Of the three settled cases only "and" gives false; otherwise the result is that of
            // the right operand, for an implication too, since its left side is then true.
            truth = e.op != EOp::And;
        } else {
            if ((r = Truth(e.args[1], b)) != EEval::Ok) return r;
            truth = b;
        }
    }
    out.constant = truth ? 1 : 0;
    return EEval::Ok;
}

// ---- conditions ------------------------------------------------------------------

EEval CEvaluator::Condition(const CExpr& e, CDnf& out) {
    out.clear();
    return Cond(e, false, out);
}

// Joins two lists into one. For "and" each alternative of one side is paired with each of the
// other: (a || b) && (c || d) becomes ac, ad, bc, bd. An empty side leaves no pairs and so gives
// false. For "or" the lists are appended, without removing duplicates or simplifying beside a true
// one. The size is checked before anything is built, and on an error into keeps its old contents.
EEval CEvaluator::Combine(CDnf& into, CDnf&& other, bool conjunction, CSourcePos pos) {
    CDnf result;
    if (conjunction) {
        if (into.size() * other.size() > kMaxDisjuncts) {
            m_reporter.Error(pos, EMessage::GuardTooLarge, {std::to_string(kMaxDisjuncts)});
            return EEval::Error;
        }
        for (const auto& a : into) {
            for (const auto& b : other) {
                result.push_back(a);
                result.back().insert(result.back().end(), b.begin(), b.end());
            }
        }
    } else {
        if (into.size() + other.size() > kMaxDisjuncts) {
            m_reporter.Error(pos, EMessage::GuardTooLarge, {std::to_string(kMaxDisjuncts)});
            return EEval::Error;
        }
        result = std::move(into);
        for (auto& b : other) result.push_back(std::move(b));
    }
    into = std::move(result);
    return EEval::Ok;
}

// Finds the inclusive range lo to hi of a quantifier, from a bounded type or from two expressions.
// hi below lo is accepted and means no values at all, which makes forall true, exists false and a
// sum 0.
EEval CEvaluator::Quantified(const CExpr& e, int64_t& lo, int64_t& hi) {
    EEval r = EEval::Ok;
    if (!e.rangeName.empty()) {
        const CSymbol* s = m_scope->Find(e.rangeName);
        if (!s || s->kind != ESymbol::Type || !s->bounded) {
            m_reporter.Error(e.pos, EMessage::NotType, {e.rangeName});
            return EEval::Error;
        }
        lo = s->min;
        hi = s->max;
    } else {
        const EMode mode = m_mode;
        // The bounds must not depend on variables, not even on those with known values, so the
        // mode is changed for these two evaluations. It is put back before the result is checked,
        // so an error does not leave the evaluator in Constant mode.
        m_mode = EMode::Constant;
        r = Constant(e.args[1], lo);
        if (r == EEval::Ok) r = Constant(e.args[2], hi);
        m_mode = mode;
        if (r != EEval::Ok) return r;
    }
    // Both ends count, so hi - lo + 1 values are visited and kMaxQuantified of them is the most
    // allowed.
    if (hi - lo >= kMaxQuantified) {
        m_reporter.Error(e.pos, EMessage::TooMany,
                         {std::to_string(kMaxQuantified), Word(EWord::QuantifiedValues)});
        return EEval::Error;
    }
    return EEval::Ok;
}

// Builds the alternatives of e, or of its opposite if negate is set. Negation is carried down to
// the comparisons instead of being applied to a finished list, which would need a list of
// conjunctions turned inside out. out must be a list of its own, as it is cleared first.
EEval CEvaluator::Cond(const CExpr& e, bool negate, CDnf& out) {
    EEval r = EEval::Ok;
    out.clear();
    switch (e.op) {
        case EOp::Not:
            return Cond(e.args[0], !negate, out);
        case EOp::And:
        case EOp::Or:
        case EOp::Imply: {
            // a -> b is !a || b; negation swaps "and" and "or" (De Morgan).
            const bool negateLeft = e.op == EOp::Imply ? !negate : negate;
            const bool conjunction = (e.op == EOp::And) != negate;
            const bool isConj = e.op == EOp::Imply ? negate : conjunction;
            // Both operands are expanded before they are combined, unlike in Linear, so an error
            // or a split in the right one comes back even if the left one is false.
            CDnf right;
            if ((r = Cond(e.args[0], negateLeft, out)) != EEval::Ok) return r;
            if ((r = Cond(e.args[1], negate, right)) != EEval::Ok) return r;
            return Combine(out, std::move(right), isConj, e.opPos);
        }
        case EOp::Cond: {
            // (c && a) || (!c && b)
            CDnf c;
            CDnf notC;
            // The negation goes to the two branches and not to the choice between them: !(c ? a :
            // b) is c ? !a : !b. The test is expanded twice because each branch needs it with a
            // different sign.
            CDnf b;
            if ((r = Cond(e.args[0], false, c)) != EEval::Ok) return r;
            if ((r = Cond(e.args[0], true, notC)) != EEval::Ok) return r;
            if ((r = Cond(e.args[1], negate, out)) != EEval::Ok) return r;
            if ((r = Cond(e.args[2], negate, b)) != EEval::Ok) return r;
            if ((r = Combine(out, std::move(c), true, e.opPos)) != EEval::Ok) return r;
            if ((r = Combine(b, std::move(notC), true, e.opPos)) != EEval::Ok) return r;
            return Combine(out, std::move(b), false, e.opPos);
        }
        case EOp::Forall:
        case EOp::Exists: {
            int64_t lo = 0;
            int64_t hi = -1;
            if ((r = Quantified(e, lo, hi)) != EEval::Ok) return r;
            // A negated forall is an exists over the negated body, and the reverse. The start
            // value follows from this: "and" begins as true and "or" as an empty list, which is
            // false, and these are also the results for an empty range.
            const bool conjunction = (e.op == EOp::Forall) != negate;
            if (conjunction) out.emplace_back();  // the empty conjunction is true
            const CScope* outer = m_scope;
            for (int64_t v = lo; v <= hi && r == EEval::Ok; ++v) {
                // The bound name is a constant in a scope of its own for each value, so the body
                // is expanded as if the number were written there. The name hides an outer one of
                // the same spelling.
                CScope inner(outer);
                CSymbol bound;
                bound.kind = ESymbol::Constant;
                bound.value = v;
                inner.Add(e.name, bound);
                m_scope = &inner;
                CDnf part;
                r = Cond(e.args[0], negate, part);
                // inner ends with this round, so m_scope has to point back to the outer scope
                // before then, also when the body failed.
                m_scope = outer;
                if (r == EEval::Ok) r = Combine(out, std::move(part), conjunction, e.pos);
            }
            return r;
        }
        case EOp::Number:
            // A true number adds one empty conjunction and a false one adds nothing: 0 under a
            // negation is true.
            if ((e.value != 0) != negate) out.emplace_back();
            return EEval::Ok;
        case EOp::Call:
            // The sign is handed to the function, whose return expression is then expanded by Cond
            // with it, so its comparisons can stay symbolic.
            return Call(e, true, negate, nullptr, &out);
        default:
            break;
    }
    if (IsRelational(e.op)) return Compare(e, negate, out);
    if (IsAssignmentOp(e.op)) {
        m_reporter.Error(e.opPos, EMessage::AssignInExpression);
        return EEval::Error;
    }
    // Any other expression is a number used as a condition: true when not 0.
    CLinearExpr lin;
    if ((r = Linear(e, lin)) != EEval::Ok) return r;
    // A clock has no truth value; NeedValue reports it and does not get as far as a split.
    if (HasClock(lin)) return NeedValue(lin, e.pos);
    // The number is compared with 0, by "not equal" normally and by "equal" under a negation. So x
    // as a condition becomes x != 0 and !x becomes x == 0.
    const CComparison c = MakeComparison(lin, negate ? ERel::Eq : ERel::Ne, CLinearExpr(), e.pos);
    if (c.terms.empty()) {
        if (ConstantHolds(c)) out.emplace_back();
    } else {
        out.push_back({c});
    }
    return EEval::Ok;
}

// Yields at most two alternatives for one comparison. Negation turns the relation round, !(x < 3)
// being x >= 3, so no separate "not" has to be kept in the result.
EEval CEvaluator::Compare(const CExpr& e, bool negate, CDnf& out) {
    CLinearExpr a;
    CLinearExpr b;
    EEval r = EEval::Ok;
    if ((r = Linear(e.args[0], a)) != EEval::Ok) return r;
    if ((r = Linear(e.args[1], b)) != EEval::Ok) return r;
    ERel rel = RelOf(e.op);
    if (negate) rel = Negated(rel);
    CComparison c = MakeComparison(a, rel, b, e.pos);
    bool clock = false;
    int integer = -1;
    // The terms are looked at after MakeComparison has brought both sides together, not as they
    // were written. Only the first integer variable is kept, because a split fixes one variable at
    // a time.
    for (const CTerm& t : c.terms) {
        if (IsClock(t.var))
            clock = true;
        else if (integer < 0)
            integer = t.var;
    }
    // A clock against an expression over variables: a guard is split on the variables
    // unless told otherwise; an invariant keeps the comparison, which the zone graph
    // evaluates in every state.
    if (clock && integer >= 0 && m_mode != EMode::Invariant && !m_keepClockBounds)
        return RequestSplit(integer, e.pos);
    // With no terms left the comparison is already true or false: true is one empty conjunction,
    // false leaves the list empty.
    if (c.terms.empty()) {
        if (ConstantHolds(c)) out.emplace_back();
        return EEval::Ok;
    }
    // A clock that differs from a value lies in one of two separate ranges, so on an edge x != 5
    // becomes the alternatives x < 5 and x > 5. Integer comparisons and other modes keep the
    // single "not equal".
    if (clock && rel == ERel::Ne && m_mode == EMode::Edge) {
        CComparison below = c;
        below.rel = ERel::Lt;
        c.rel = ERel::Gt;
        out.push_back({below});
    }
    out.push_back({c});
    return EEval::Ok;
}

// ---- channels and updates --------------------------------------------------------

EEval CEvaluator::Element(const CExpr& e, const CSymbol*& array, int64_t& flat,
                          std::string* baseName) {
    // Resolves an access such as a[1][2] to its array symbol and a position counted from 0. The
    // caller has to check the kind of symbol, since constants, variables, locals, channels and
    // structs all come through here. An access without indices is valid for a symbol without
    // dimensions and has position 0.
    std::vector<const CExpr*> indices;
    const CExpr* base = &e;
    while (base->op == EOp::Index) {
        // The outermost node holds the last index, so each one found on the way in is put at the
        // front, which restores the written order.
        indices.insert(indices.begin(), &base->args[1]);
        base = &base->args[0];
    }
    if (base->op != EOp::Name && base->op != EOp::Member) {
        m_reporter.Error(e.pos, EMessage::NotArray, {Word(EWord::Expression)});
        return EEval::Error;
    }
    const CSymbol* s = nullptr;
    std::string name;
    EEval found = BaseSymbol(*base, s, name);
    if (found != EEval::Ok) return found;
    if (baseName) *baseName = name;
    array = s;
    if (indices.size() != s->dimLow.size()) {
        if (s->dimLow.empty())
            m_reporter.Error(e.pos, EMessage::NotArray, {name});
        else
            m_reporter.Error(e.pos, EMessage::IndexCount, {name, std::to_string(s->dimLow.size())});
        return EEval::Error;
    }
    flat = 0;
    for (std::size_t d = 0; d < indices.size(); ++d) {
        CLinearExpr lin;
        // The flag is cleared for each index, so that what an earlier part of the evaluation read
        // does not excuse a bad index here.
        m_usedKnown = false;
        EEval r = Linear(*indices[d], lin);
        if (r != EEval::Ok) return r;
        if (!lin.IsConstant()) return NeedValue(lin, indices[d]->pos);
        const int64_t v = lin.constant;
        // A dimension need not start at 0. For one from 2 to 5, with low 2 and size 4, index 5
        // gives 3 and is accepted, while 6 gives 4 and is refused.
        if (v < s->dimLow[d] || v - s->dimLow[d] >= s->dimSize[d]) {
            // Inside a function a split value may have reached the index through a
            // local; such a copy is left out as when the index reads it directly.
            if (m_usedKnown || (!m_calls.empty() && !m_knownBefore.empty())) {
                // Skip is not an error and nothing is reported; the name is kept so that the
                // caller can tell which array was concerned.
                m_skipped = name;
                return EEval::Skip;
            }
            m_reporter.Error(indices[d]->pos, EMessage::IndexRange, {std::to_string(v), name});
            return EEval::Error;
        }
        // The last index moves fastest. With sizes 3 and 4, both from 0, a[1][2] gives 0 * 3 + 1 =
        // 1 and then 1 * 4 + 2 = 6. StructPath reverses this and LocalStruct creates its elements
        // in the same order.
        flat = flat * s->dimSize[d] + (v - s->dimLow[d]);
    }
    return EEval::Ok;
}

// Resolves a channel expression to the number of one channel. The kind is checked before the
// indices are evaluated, so that another symbol gets the message about channels. Element also
// accepts a single channel without indices, and refuses a whole array because its indices are
// missing.
EEval CEvaluator::Channel(const CExpr& e, int& channel) {
    const CExpr* base = &e;
    while (base->op == EOp::Index) base = &base->args[0];
    if (base->op != EOp::Name && base->op != EOp::Member) {
        m_reporter.Error(e.pos, EMessage::NotChannel, {Word(EWord::Expression)});
        return EEval::Error;
    }
    const CSymbol* s = nullptr;
    std::string name;
    EEval r = BaseSymbol(*base, s, name);
    if (r != EEval::Ok) return r;
    if (s->kind != ESymbol::Channel) {
        m_reporter.Error(e.pos, EMessage::NotChannel, {name});
        return EEval::Error;
    }
    int64_t flat = 0;
    r = Element(e, s, flat);
    if (r != EEval::Ok) return r;
    channel = s->index + static_cast<int>(flat);
    return EEval::Ok;
}

// Appends one assignment to out and makes later reads see its effect. The value comes in over the
// current variables and is written to the update in that form, so the updates have to be applied
// in their order in out.
EEval CEvaluator::Store(int var, const CLinearExpr& value, CSourcePos pos,
                        std::vector<CUpdate>& out) {
    const std::string& name = m_network.variables[var].name;
    if (IsClock(var)) {
        if (HasClock(value)) {
            m_reporter.Error(pos, EMessage::ClockResetNotConstant, {name});
            return EEval::Error;
        }
        // A clock is only set to a constant: an integer variable in the value leads to a split,
        // another clock to an error. Clock resets are not entered in m_before or m_known.
        if (!value.IsConstant()) return NeedValue(value, pos);
    } else {
        for (const CTerm& t : value.terms) {
            if (IsClock(t.var)) {
                m_reporter.Error(pos, EMessage::ClockInValue, {m_network.variables[t.var].name});
                return EEval::Error;
            }
        }
        CLinearExpr before;
        // The conversion comes before the entry for var is replaced, because the value may read
        // var itself. For x = x + 1 done twice, the first entry is x + 1, and the second value x +
        // 1 then converts to x + 2.
        if (!ToBefore(value, before)) return Overflow(pos);
        m_before[var] = std::move(before);
        m_assigned.insert(var);
        // A known value belongs to the contents just overwritten, so it must be replaced or
        // dropped; left in place it would make later reads return the old number.
        if (value.IsConstant())
            m_known[var] = value.constant;
        else
            m_known.erase(var);
    }
    CUpdate u;
    u.target = var;
    u.value = value;
    u.pos = pos;
    out.push_back(std::move(u));
    return EEval::Ok;
}

// ---- assignments -----------------------------------------------------------------

EEval CEvaluator::BaseSymbol(const CExpr& e, const CSymbol*& s, std::string& name) {
    if (e.op == EOp::Name) {
        s = Lookup(e);
        name = e.name;
        return s && s->kind != ESymbol::Invalid ? EEval::Ok : EEval::Error;
    }
    if (e.op != EOp::Member) {
        m_reporter.Error(e.pos, EMessage::NotValue, {Word(EWord::Expression)});
        return EEval::Error;
    }
    std::string path;
    const EEval r = StructPath(e.args[0], path);
    if (r != EEval::Ok) return r;
    name = path + "." + e.name;
    s = m_scope->Find(name);
    if (!s) {
        m_reporter.Error(e.opPos, EMessage::Undeclared, {name});
        return EEval::Error;
    }
    return s->kind != ESymbol::Invalid ? EEval::Ok : EEval::Error;
}

// Writes the flattened name of one struct, for example p[1] or q.pos, to which callers append a
// field name. Together with BaseSymbol it works inwards along the expression, one member at a
// time. A whole array of structs is refused, whether at the end or in the middle of the path.
EEval CEvaluator::StructPath(const CExpr& e, std::string& path) {
    const CSymbol* s = nullptr;
    EEval r = EEval::Ok;
    if (e.op == EOp::Index) {
        int64_t flat = 0;
        // Element stores the array's own name in path, and the index numbers are appended to it
        // below.
        if ((r = Element(e, s, flat, &path)) != EEval::Ok) return r;
        if (s->kind != ESymbol::Struct) {
            m_reporter.Error(e.pos, EMessage::NotStruct, {path});
            return EEval::Error;
        }
        std::vector<int64_t> at(s->dimSize.size());
        // Takes the flat position apart again from the last dimension on. With sizes 3 and 4 from
        // 0, position 6 gives 6 % 4 = 2 and 6 / 4 = 1, then 1 % 3 = 1, which writes [1][2]. Adding
        // dimLow gives the index as the program writes it.
        for (std::size_t k = at.size(); k-- > 0;) {
            at[k] = s->dimLow[k] + flat % s->dimSize[k];
            flat /= s->dimSize[k];
        }
        for (int64_t i : at) path += "[" + std::to_string(i) + "]";
        return EEval::Ok;
    }
    if ((r = BaseSymbol(e, s, path)) != EEval::Ok) return r;
    if (s->kind != ESymbol::Struct || !s->dimLow.empty()) {
        m_reporter.Error(e.pos, EMessage::NotStruct, {path});
        return EEval::Error;
    }
    return EEval::Ok;
}

// Resolves the left side of an assignment to either a slot in m_slots or a variable of the
// network, told apart by out.slot. Indices are evaluated once here, so a compound assignment can
// read and write through the same place without repeating their effects.
EEval CEvaluator::Place(const CExpr& e, CPlace& out) {
    const CExpr* base = &e;
    while (base->op == EOp::Index) base = &base->args[0];
    if (base->op != EOp::Name && base->op != EOp::Member) {
        m_reporter.Error(e.pos, EMessage::NotAssignable, {Word(EWord::Expression)});
        return EEval::Error;
    }
    const CSymbol* s = nullptr;
    EEval found = BaseSymbol(*base, s, out.name);
    if (found != EEval::Ok) return found;
    // Constants of the other kinds need no test here, as the lists of accepted kinds further down
    // leave them out.
    if (s->isConst && (s->kind == ESymbol::Local || s->kind == ESymbol::LocalArray)) {
        m_reporter.Error(e.pos, EMessage::NotAssignable, {out.name});
        return EEval::Error;
    }
    if (e.op == EOp::Name || e.op == EOp::Member) {
        if (s->kind == ESymbol::IntVar || s->kind == ESymbol::Clock || s->kind == ESymbol::Local) {
            out.slot = s->kind == ESymbol::Local;
            out.index = s->index;
            return EEval::Ok;
        }
        m_reporter.Error(e.pos, EMessage::NotAssignable, {out.name});
        return EEval::Error;
    }
    if (s->kind != ESymbol::IntArray && s->kind != ESymbol::LocalArray) {
        m_reporter.Error(e.pos, EMessage::NotArray, {out.name});
        return EEval::Error;
    }
    int64_t flat = 0;
    const EEval r = Element(e, s, flat);
    if (r != EEval::Ok) return r;
    out.slot = s->kind == ESymbol::LocalArray;
    out.index = s->index + static_cast<int>(flat);
    return EEval::Ok;
}

// The way by which assignments reach their target. Slots can be written at any time, but variables
// only while Update has set m_out. So a function called from a condition may change its locals and
// fails as soon as it assigns to a variable of the network.
EEval CEvaluator::StoreAt(const CPlace& place, const CLinearExpr& value, CSourcePos pos) {
    if (place.slot) {
        for (const CTerm& t : value.terms) {
            if (IsClock(t.var)) {
                m_reporter.Error(pos, EMessage::ClockInValue, {m_network.variables[t.var].name});
                return EEval::Error;
            }
        }
        // Written over the earlier values, the slot keeps its meaning when a variable it was
        // computed from is assigned later.
        CLinearExpr before;
        if (!ToBefore(value, before)) return Overflow(pos);
        m_slots[static_cast<std::size_t>(place.index)] = std::move(before);
        return EEval::Ok;
    }
    if (!m_out) {
        m_reporter.Error(pos, EMessage::ReadOnlyAssignment,
                         {m_network.variables[place.index].name});
        return EEval::Error;
    }
    return Store(place.index, value, pos, *m_out);
}

// Performs one assignment, with a pointer to result if the surrounding expression needs its value
// and null if not. The place is resolved first and the right side after it, so effects in the
// indices come before those of the value.
EEval CEvaluator::Assign(const CExpr& e, CLinearExpr* result) {
    if (e.op == EOp::OtherAssign) {
        m_reporter.Unsupported(e.opPos, EConstruct::BitOperations);
        return EEval::Error;
    }
    EEval r = EEval::Ok;
    // A struct has no single value, so it is copied field by field and refused where a result is
    // wanted.
    if (e.op == EOp::Assign && DenotesStruct(e.args[0])) {
        if (result) {
            m_reporter.Error(e.opPos, EMessage::AssignInExpression);
            return EEval::Error;
        }
        return AssignStruct(e.args[0], e.args[1], e.pos);
    }
    CPlace place;
    if ((r = Place(e.args[0], place)) != EEval::Ok) return r;
    const bool clock = !place.slot && IsClock(place.index);
    CLinearExpr value;
    if (e.op == EOp::Assign) {
        if ((r = Linear(e.args[1], value)) != EEval::Ok) return r;
    } else {
        // Compound forms need the clock's present value, which is not a constant, so only a plain
        // assignment can reset it.
        if (clock) {
            m_reporter.Error(e.pos, EMessage::ClockResetNotConstant,
                             {m_network.variables[place.index].name});
            return EEval::Error;
        }
        // The target's current value, read without evaluating its indices again.
        CLinearExpr current;
        // If the value is not known, the variable stands for itself as a term, so x += 2 stores x
        // + 2 without a split.
        if (place.slot) {
            const CLinearExpr slot = m_slots[static_cast<std::size_t>(place.index)];
            if ((r = ToCurrent(slot, e.pos, current)) != EEval::Ok) return r;
        } else if (auto known = m_known.find(place.index); known != m_known.end()) {
            current.constant = known->second;
        } else {
            current.terms.push_back({1, place.index});
        }
        CLinearExpr operand;
        EOp op = EOp::Add;
        // The four step operators have no right operand in args, so the 1 is supplied here instead
        // of being evaluated.
        if (e.op == EOp::PreInc || e.op == EOp::PostInc || e.op == EOp::PreDec ||
            e.op == EOp::PostDec) {
            operand.constant = 1;
            if (e.op == EOp::PreDec || e.op == EOp::PostDec) op = EOp::Sub;
        } else {
            op = CompoundOp(e.op);
            if ((r = Linear(e.args[1], operand)) != EEval::Ok) return r;
        }
        if ((r = Arith(op, current, operand, e.opPos, value)) != EEval::Ok) return r;
        if (result && (e.op == EOp::PostInc || e.op == EOp::PostDec)) {
            // The old value, kept over the values before the assignments, since the
            // store below changes what the target's name reads.
            CLinearExpr before;
            if (!ToBefore(current, before)) return Overflow(e.pos);
            // For n++ with n unknown, the old value is n in the earlier frame. After the store
            // m_before holds n + 1, and ToCurrent turns the old value into n - 1 over the new n.
            // Returning current itself would read the new value.
            if ((r = StoreAt(place, value, e.pos)) != EEval::Ok) return r;
            return ToCurrent(before, e.pos, *result);
        }
    }
    if ((r = StoreAt(place, value, e.pos)) != EEval::Ok) return r;
    if (!result) return EEval::Ok;
    // The target's new value.
    if (place.slot)
        return ToCurrent(m_slots[static_cast<std::size_t>(place.index)], e.pos, *result);
    *result = CLinearExpr();
    // Clocks have no entry in m_known or m_before, so the constant just stored is handed back
    // directly. For an integer without a known value the name itself is right, since it now reads
    // the new contents.
    if (clock) {
        *result = value;
    } else if (auto known = m_known.find(place.index); known != m_known.end()) {
        result->constant = known->second;
    } else {
        result->terms.push_back({1, place.index});
    }
    return EEval::Ok;
}

namespace {

// A call counts as an assignment, since its body may contain one; the body is not examined here.
bool HasAssignment(const CExpr& e) {
    if (IsAssignmentOp(e.op) || e.op == EOp::Call) return true;
    for (const CExpr& a : e.args) {
        if (HasAssignment(a)) return true;
    }
    return false;
}

// Walks to the leftmost operand, so p[1].pos.x gives the node for p. The result refers into e and
// lives as long as it does.
const CExpr& Root(const CExpr& e) {
    const CExpr* root = &e;
    while (root->op == EOp::Index || root->op == EOp::Member) root = &root->args[0];
    return *root;
}

}  // namespace

bool CEvaluator::DenotesStruct(const CExpr& e) {
    // Decided from the declarations alone, so that no index is evaluated twice: a
    // member path is followed only while its indices have no effects.
    const CExpr& root = Root(e);
    if (root.op != EOp::Name) return false;
    const CSymbol* s = m_scope->Find(root.name);
    if (!s || s->kind != ESymbol::Struct) return false;
    // A plain name is decided without evaluating anything; an array of structs named whole does
    // not count as one struct.
    if (&root == &e) return s->dimLow.empty();
    // False here sends the expression to Place, which evaluates the indices with their effects a
    // single time.
    if (HasAssignment(e)) return false;
    const CExpr* base = &e;
    while (base->op == EOp::Index) base = &base->args[0];
    std::string name;
    // An error or split found here comes again, the same, from Place.
    if (base->op == EOp::Member && BaseSymbol(*base, s, name) != EEval::Ok) return false;
    // An access with indices needs dimensions and one without must have none. The number of
    // indices is not compared here but by Element, when the path is built.
    return s->kind == ESymbol::Struct && (base == &e) == s->dimLow.empty();
}

// Reads element k of a field, or the field itself with k = 0, in the current frame. The caller
// keeps k below the number of elements, as it is not checked here.
EEval CEvaluator::ReadLeaf(const CSymbol& s, int64_t k, CSourcePos pos, CLinearExpr& out) {
    out = CLinearExpr();
    switch (s.kind) {
        case ESymbol::Constant:
            out.constant = s.value;
            return EEval::Ok;
        case ESymbol::ConstArray:
            out.constant = s.values[static_cast<std::size_t>(k)];
            return EEval::Ok;
        case ESymbol::Local:
        case ESymbol::LocalArray:
            return ToCurrent(m_slots[static_cast<std::size_t>(s.index + k)], pos, out);
        default: {
            const int var = s.index + static_cast<int>(k);
            if (auto known = m_known.find(var); known != m_known.end())
                out.constant = known->second;
            else
                out.terms.push_back({1, var});
            return EEval::Ok;
        }
    }
}

EEval CEvaluator::AssignStruct(const CExpr& toExpr, const CExpr& fromExpr, CSourcePos pos,
                               bool initial) {
    std::string target;
    std::string source;
    // Both paths are fixed before the first field is stored. An index that depends on a field
    // being overwritten therefore cannot redirect the rest of the copy.
    EEval r = StructPath(toExpr, target);
    if (r == EEval::Ok) r = StructPath(fromExpr, source);
    if (r != EEval::Ok) return r;
    // Field by field, element by element, in the order of the target's flattened names.
    std::vector<std::pair<std::string, CSymbol>> leaves;
    m_scope->ForEachUnder(Root(toExpr).name, target + ".",
                          [&](std::string_view rest, const CSymbol& s) {
                              // Nested structs appear under the prefix as symbols too, but they
                              // hold no value; their own fields follow under longer names and are
                              // copied instead.
                              if (s.kind != ESymbol::Struct) leaves.emplace_back(rest, s);
                          });
    for (const auto& [rest, to] : leaves) {
        const CSymbol* from = m_scope->Find(source + "." + rest);
        const bool toSlot = to.kind == ESymbol::Local || to.kind == ESymbol::LocalArray;
        const bool assignable = toSlot || to.kind == ESymbol::IntVar ||
                                to.kind == ESymbol::IntArray || to.kind == ESymbol::Clock;
        // Fields are matched by name and by the size of each dimension, not by their lowest index,
        // since elements are copied by position. Constant targets are let through only for an
        // initialisation. An error can come after earlier fields have been stored.
        if (!from || from->dimSize != to.dimSize || !assignable || (to.isConst && !initial)) {
            m_reporter.Error(pos, EMessage::NotAssignable, {target + "." + rest});
            return EEval::Error;
        }
        // The product starts at 1, so a field without dimensions is copied once, with k = 0.
        int64_t count = 1;
        for (int64_t size : to.dimSize) count *= size;
        for (int64_t k = 0; k < count; ++k) {
            CLinearExpr value;
            if ((r = ReadLeaf(*from, k, pos, value)) != EEval::Ok) return r;
            CPlace place;
            place.slot = toSlot;
            place.index = to.index + static_cast<int>(k);
            place.name = target + "." + rest;
            if ((r = StoreAt(place, value, pos)) != EEval::Ok) return r;
        }
    }
    return EEval::Ok;
}

// Runs an expression for what it changes. Other expressions still go through Linear, because an
// assignment or a call may sit deeper inside, as in c ? n++ : n--. Errors and splits from them
// come back even though the value is dropped.
EEval CEvaluator::Effect(const CExpr& e) {
    if (IsAssignmentOp(e.op)) return Assign(e, nullptr);
    if (e.op == EOp::Call) return Call(e, false, false, nullptr, nullptr);
    CLinearExpr dropped;
    return Linear(e, dropped);
}

// Replaces each assigned variable by the expression it was computed from. With m_before[x] = y +
// 2, the current value 3x - y becomes 3y + 6 - y = 2y + 6. The entries are already over earlier
// values, so one pass is enough. False means overflow, and out is then incomplete.
bool CEvaluator::ToBefore(const CLinearExpr& current, CLinearExpr& out) const {
    out = CLinearExpr();
    out.constant = current.constant;
    for (const CTerm& t : current.terms) {
        auto before = m_before.find(t.var);
        CLinearExpr term;
        if (before != m_before.end()) {
            term = before->second;
        } else {
            term.terms.push_back({1, t.var});
        }
        if (!AddScaled(out, term, t.coef)) return false;
    }
    return true;
}

// The opposite of ToBefore: expresses an earlier value through what the variables hold now. A
// known earlier value is used as a number and an unassigned variable reads the same in both
// frames, so the harder case is a variable that has been overwritten.
EEval CEvaluator::ToCurrent(const CLinearExpr& before, CSourcePos pos, CLinearExpr& out) {
    out = CLinearExpr();
    out.constant = before.constant;
    for (const CTerm& t : before.terms) {
        CLinearExpr term;
        auto known = m_knownBefore.find(t.var);
        auto assigned = m_before.find(t.var);
        if (known != m_knownBefore.end()) {
            term.constant = known->second;
        } else if (assigned == m_before.end()) {
            term.terms.push_back({1, t.var});
        } else {
            // The variable was assigned k*v + rest with k = 1 or -1 and rest over
            // unassigned variables: its earlier value is k*(v - rest). Otherwise
            // only its value, split on, gives the earlier value.
            const CLinearExpr& now = assigned->second;
            int64_t k = 0;
            bool invertible = true;
            for (const CTerm& u : now.terms) {
                if (u.var == t.var)
                    k = u.coef;
                else if (m_before.count(u.var))
                    invertible = false;
            }
            // After x = 2x or x = y + 1 the old x cannot be written as a whole-number linear
            // expression of the new values, so its value is requested. The flag says that t.var
            // already means the old contents; otherwise RequestSplit would trace it through
            // m_before.
            if (!invertible || (k != 1 && k != -1)) return RequestSplit(t.var, pos, true);
            CLinearExpr rest = now;
            // Takes the k * v part out of the assigned expression. For v = -v + y, k is -1 and
            // adding 1 * v leaves rest = y.
            if (!AddScaled(rest, CLinearExpr{{{1, t.var}}, 0}, -k)) return Overflow(pos);
            CLinearExpr unscaled;
            unscaled.terms.push_back({1, t.var});
            // Multiplying by k stands for dividing by it, as 1 and -1 are their own inverses. In
            // the example the old v is -1 * (v - y), that is -v + y.
            if (!AddScaled(unscaled, rest, -1) || !Scaled(unscaled, k, term)) return Overflow(pos);
        }
        if (!AddScaled(out, term, t.coef)) return Overflow(pos);
    }
    return EEval::Ok;
}

// ---- functions -------------------------------------------------------------------

EEval CEvaluator::Call(const CExpr& e, bool asCondition, bool negate, CLinearExpr* value,
                       CDnf* condition) {
    // Runs a function body by interpreting it with its arguments bound in a new frame. The result
    // goes to value, or to condition with the sign negate, and with neither the call is made for
    // its effects alone. Results are written over the variables of the network and not over slots,
    // so they stay meaningful after the slots are dropped.
    const CSymbol* s = Lookup(e);
    if (!s || s->kind == ESymbol::Invalid) return EEval::Error;
    if (s->kind != ESymbol::Function) {
        m_reporter.Error(e.pos, EMessage::NotFunction, {e.name});
        return EEval::Error;
    }
    const int index = s->index;
    const CFunctionDef def = m_functions[static_cast<std::size_t>(index)];
    const CFunctionSyntax& f = *def.syntax;
    // m_calls holds the functions whose bodies are running. Arguments are bound before the
    // function is entered there, so f(f(1)) is accepted, while a body that reaches itself,
    // directly or through another function, is not.
    for (int running : m_calls) {
        if (running == index) {
            m_reporter.Error(e.pos, EMessage::FunctionRecursive, {f.name});
            return EEval::Error;
        }
    }
    if (static_cast<int>(m_calls.size()) >= kMaxCallDepth) {
        m_reporter.Error(e.pos, EMessage::TooDeep, {std::to_string(kMaxCallDepth)});
        return EEval::Error;
    }
    if (e.args.size() != f.parameters.size()) {
        m_reporter.Error(
            e.pos, EMessage::FunctionArgumentCount,
            {f.name, std::to_string(f.parameters.size()), std::to_string(e.args.size())});
        return EEval::Error;
    }
    if ((value || asCondition) && f.result.base == EBaseType::Void) {
        m_reporter.Error(e.pos, EMessage::FunctionNoValue, {f.name});
        return EEval::Error;
    }
    const std::size_t slotBase = m_slots.size();
    const CScope* caller = m_scope;
    // Names in the body are resolved from where the function was declared, not from the caller,
    // whose locals stay invisible. The arguments, however, are evaluated in the caller's scope by
    // Bind.
    CScope frame(def.scope);
    EEval r = EEval::Ok;
    for (std::size_t i = 0; i < e.args.size() && r == EEval::Ok; ++i)
        r = Bind(f.parameters[i], e.args[i], *caller, frame);
    CCall call;
    call.function = &f;
    call.asCondition = asCondition;
    call.negate = negate;
    call.value = value;
    call.condition = condition;
    if (r == EEval::Ok) {
        m_calls.push_back(index);
        m_scope = &frame;
        const int loops = m_loops;
        m_loops = 0;  // a loop around the call is no loop of the body's
        EFlow flow = EFlow::Normal;
        r = Exec(f.body, call, flow);
        m_loops = loops;
        m_calls.pop_back();
    }
    // frame ends with this call, so the scope is put back on every way out from here. The slots of
    // parameters and locals go with it, which returns m_slots to the size the caller knew;
    // LocalLeaf depends on that for its adjacent elements.
    m_scope = caller;
    m_slots.resize(slotBase);
    if (r != EEval::Ok) return r;
    // A call for effects may reach the end of the body without a return, but one that is to give a
    // value may not. The test comes after the result of the body, so an earlier error is not
    // reported twice.
    if ((value || asCondition) && !call.returned) {
        m_reporter.Error(f.pos, EMessage::FunctionNoReturn, {f.name});
        return EEval::Error;
    }
    return EEval::Ok;
}

// Makes one parameter known in frame. Channels, clocks and references to whole names copy the
// argument's symbol, whose index leads to the same object. Values are evaluated and put into new
// slots. The order of the cases matters: a const reference that matches none of the reference
// cases is treated like a value and so accepts any expression.
EEval CEvaluator::Bind(const CParameter& p, const CExpr& arg, const CScope& caller, CScope& frame) {
    const CDeclarator& d = p.declarator;
    m_scope = &caller;
    EEval r = EEval::Ok;
    CSymbol sym;
    const CSymbol* structType = p.type.base == EBaseType::Named ? frame.Find(p.type.name) : nullptr;
    if (p.type.base == EBaseType::Struct || (structType && structType->kind == ESymbol::StructType))
        return BindStruct(p, arg, caller, frame);
    // What a name or a struct member passed whole stands for.
    const CSymbol* named = arg.op == EOp::Name ? caller.Find(arg.name) : nullptr;
    std::string memberName;
    if (arg.op == EOp::Member && (r = BaseSymbol(arg, named, memberName)) != EEval::Ok) return r;
    if (p.type.base == EBaseType::Chan) {
        int channel = -1;
        if (named && named->kind == ESymbol::Channel && !named->dimLow.empty()) {
            // The copied symbol keeps its dimensions, so the body can index it; a single channel
            // gets a new symbol without dimensions.
            sym = *named;  // a whole channel array
        } else {
            if ((r = Channel(arg, channel)) != EEval::Ok) return r;
            sym.kind = ESymbol::Channel;
            sym.index = channel;
            sym.broadcast = m_network.channels[static_cast<std::size_t>(channel)].broadcast;
        }
    } else if (p.type.base == EBaseType::Clock) {
        if (!named || named->kind != ESymbol::Clock) {
            m_reporter.Error(arg.pos, EMessage::ArgumentReference, {d.name, Word(EWord::Clock)});
            return EEval::Error;
        }
        sym = *named;
    } else if (d.isReference && named &&
               (named->kind == ESymbol::IntArray || named->kind == ESymbol::LocalArray ||
                named->kind == ESymbol::ConstArray || named->kind == ESymbol::IntVar ||
                named->kind == ESymbol::Local)) {
        sym = *named;
    } else if (d.isReference && !p.type.isConst) {
        if (arg.op != EOp::Index && arg.op != EOp::Member) {
            m_reporter.Error(arg.pos, EMessage::ArgumentReference, {d.name, Word(EWord::Variable)});
            return EEval::Error;
        }
        CPlace place;
        // The element is resolved once, at the call. If the body later changes a variable used in
        // the index, the parameter still means the element chosen here.
        if ((r = Place(arg, place)) != EEval::Ok) return r;
        sym.kind = place.slot ? ESymbol::Local : ESymbol::IntVar;
        sym.index = place.index;
    } else if (!d.dims.empty()) {
        // An array by value: its elements copied into new slots.
        if (!named || (named->kind != ESymbol::IntArray && named->kind != ESymbol::LocalArray &&
                       named->kind != ESymbol::ConstArray)) {
            m_reporter.Error(arg.pos, EMessage::NotArray,
                             {arg.op == EOp::Name ? arg.name : Word(EWord::Expression)});
            return EEval::Error;
        }
        sym = *named;
        sym.kind = ESymbol::LocalArray;
        // The elements follow each other from this index on, as Element's flat position is added
        // to it. The dimensions are those of the argument, taken over with its symbol.
        sym.index = static_cast<int>(m_slots.size());
        sym.values.clear();
        int64_t total = 1;
        for (int64_t size : named->dimSize) total *= size;
        for (int64_t i = 0; i < total; ++i) {
            CLinearExpr v;
            if (named->kind == ESymbol::ConstArray) {
                v.constant = named->values[static_cast<std::size_t>(i)];
            } else if (named->kind == ESymbol::LocalArray) {
                // Slots are already over the earlier values, so they are copied without
                // conversion; a variable's value goes through ToBefore first.
                v = m_slots[static_cast<std::size_t>(named->index + i)];
            } else {
                CLinearExpr current;
                const int var = named->index + static_cast<int>(i);
                if (auto known = m_known.find(var); known != m_known.end())
                    current.constant = known->second;
                else
                    current.terms.push_back({1, var});
                if (!ToBefore(current, v)) return Overflow(arg.pos);
            }
            m_slots.push_back(std::move(v));
        }
    } else {
        CLinearExpr value;
        if ((r = Linear(arg, value)) != EEval::Ok) return r;
        for (const CTerm& t : value.terms) {
            if (IsClock(t.var)) {
                m_reporter.Error(arg.pos, EMessage::ClockInValue,
                                 {m_network.variables[t.var].name});
                return EEval::Error;
            }
        }
        sym.kind = ESymbol::Local;
        // The index is read after the argument has been evaluated. Calls inside the argument use
        // m_slots for a while but shrink it again before they return.
        sym.index = static_cast<int>(m_slots.size());
        sym.isConst = p.type.isConst;
        m_slots.emplace_back();
        if (!ToBefore(value, m_slots.back())) return Overflow(arg.pos);
    }
    sym.pos = d.pos;
    if (!frame.Add(d.name, sym)) {
        m_reporter.Error(d.pos, EMessage::Redeclared, {d.name});
        return EEval::Error;
    }
    return EEval::Ok;
}

EEval CEvaluator::BindStruct(const CParameter& p, const CExpr& arg, const CScope& caller,
                             CScope& frame) {
    const CDeclarator& d = p.declarator;
    std::string path;
    // A struct parameter needs an argument that names a struct, since the fields are found by its
    // path and not by evaluating a value.
    EEval r = StructPath(arg, path);
    if (r != EEval::Ok) return r;
    const CExpr* root = &arg;
    while (root->op == EOp::Index || root->op == EOp::Member) root = &root->args[0];
    CSymbol whole;
    whole.kind = ESymbol::Struct;
    whole.pos = d.pos;
    if (!frame.Add(d.name, whole)) {
        m_reporter.Error(d.pos, EMessage::Redeclared, {d.name});
        return EEval::Error;
    }
    // The argument's flattened fields under the parameter's name: the same variables
    // for a reference, copies in new slots for a value.
    bool overflow = false;
    caller.ForEachUnder(root->name, path + ".", [&](std::string_view rest, const CSymbol& field) {
        CSymbol copy = field;
        const bool element = field.kind == ESymbol::IntArray;
        // A reference, and a field that is not an integer variable or array, keeps its index and
        // so means the same object as the argument's field.
        if (!d.isReference && (field.kind == ESymbol::IntVar || element)) {
            int64_t count = 1;
            for (int64_t size : field.dimSize) count *= size;
            copy.kind = element ? ESymbol::LocalArray : ESymbol::Local;
            copy.index = static_cast<int>(m_slots.size());
            for (int64_t i = 0; i < count; ++i) {
                const int var = field.index + static_cast<int>(i);
                CLinearExpr current;
                if (auto known = m_known.find(var); known != m_known.end())
                    current.constant = known->second;
                else
                    current.terms.push_back({1, var});
                m_slots.emplace_back();
                // The slot is added before the conversion is tried, so the count still fits
                // copy.index after an overflow. The callback has no way to return an error, so it
                // is noted here and reported once at the end.
                overflow = overflow || !ToBefore(current, m_slots.back());
            }
        }
        frame.Add(d.name + "." + std::string(rest), copy);
    });
    return overflow ? Overflow(arg.pos) : EEval::Ok;
}

// Gives the range of a type that a local may have. A plain int counts as unbounded although it has
// limits, so ForRange can refuse to run through it. The limits are not meaningful unless Ok is
// returned.
EEval CEvaluator::LocalType(const CType& type, int64_t& min, int64_t& max, bool& bounded) {
    bounded = true;
    switch (type.base) {
        case EBaseType::Int: {
            if (type.range.size() != 2) {
                min = std::numeric_limits<int32_t>::min();
                max = std::numeric_limits<int32_t>::max();
                bounded = false;
                return EEval::Ok;
            }
            EEval r = Constant(type.range[0], min);
            if (r == EEval::Ok) r = Constant(type.range[1], max);
            if (r == EEval::Ok && max < min) {
                m_reporter.Error(type.pos, EMessage::EmptyRange,
                                 {std::to_string(min), std::to_string(max)});
                return EEval::Error;
            }
            return r;
        }
        case EBaseType::Bool:
            min = 0;
            max = 1;
            return EEval::Ok;
        case EBaseType::Named: {
            const CSymbol* s = m_scope->Find(type.name);
            if (!s) {
                m_reporter.Error(type.pos, EMessage::Undeclared, {type.name});
                return EEval::Error;
            }
            if (s->kind == ESymbol::Invalid) return EEval::Error;
            if (s->kind != ESymbol::Type) {
                m_reporter.Error(type.pos, EMessage::NotType, {type.name});
                return EEval::Error;
            }
            min = s->min;
            max = s->max;
            bounded = s->bounded;
            return EEval::Ok;
        }
        default:
            m_reporter.Error(type.pos, EMessage::NotType,
                             {type.base == EBaseType::Void    ? Word(EWord::Void)
                              : type.base == EBaseType::Clock ? Word(EWord::Clock)
                              : type.name.empty()             ? "chan"
                                                              : type.name});
            return EEval::Error;
    }
}

// Fills in the dimensions of a declaration and counts its elements; without dimensions the total
// is 1. A dimension given by a type takes its range, so one over values 2 to 5 has low 2 and size
// 4, while a number n means indices 0 to n - 1.
EEval CEvaluator::LocalShape(const CDeclarator& d, CSymbol& sym, int64_t& total) {
    total = 1;
    for (const CExpr& dim : d.dims) {
        int64_t low = 0;
        int64_t size = 0;
        const CSymbol* named = dim.op == EOp::Name ? m_scope->Find(dim.name) : nullptr;
        if (named && named->kind == ESymbol::Type) {
            low = named->min;
            size = named->max - named->min + 1;
        } else if (const EEval r = Constant(dim, size); r != EEval::Ok) {
            return r;
        }
        // Dividing the limit instead of multiplying the sizes avoids an overflow, and total can
        // neither become 0 nor exceed kMaxRounds.
        if (size < 1 || size > kMaxRounds / total) {
            m_reporter.Error(dim.pos, EMessage::EmptyRange, {"0", std::to_string(size - 1)});
            return EEval::Error;
        }
        total *= size;
        sym.dimLow.push_back(low);
        sym.dimSize.push_back(size);
    }
    return EEval::Ok;
}

// Returns null for a type that is not a struct, which is how the declaring methods choose between
// LocalStruct and LocalLeaf. The pointer is borrowed from the type or the symbol.
const std::vector<CStructField>* CEvaluator::StructFields(const CType& type) const {
    if (type.base == EBaseType::Struct) return type.fields.get();
    const CSymbol* named = type.base == EBaseType::Named ? m_scope->Find(type.name) : nullptr;
    return named && named->kind == ESymbol::StructType ? named->fields.get() : nullptr;
}

// Adds the declared names to scope, while dimensions and initialisers are evaluated in m_scope.
// The slots taken stay in use until Call shrinks m_slots, even after a block and its names have
// ended.
EEval CEvaluator::DeclareLocals(const CStatement& st, CScope& scope) {
    if (const std::vector<CStructField>* fields = StructFields(st.type)) {
        for (const CDeclarator& d : st.names) {
            std::size_t next = 0;
            // "S s = t;" copies struct t into s once s stands.
            const bool copy = !d.initIsList && d.init.size() == 1;
            const std::vector<CExpr>* init = d.init.empty() || copy ? nullptr : &d.init;
            EEval r = LocalStruct(*fields, d, d.name, st.type.isConst, scope, init, next, 0);
            if (r == EEval::Ok && copy) {
                CExpr target;
                target.op = EOp::Name;
                target.name = d.name;
                target.pos = d.pos;
                const CScope* outer = m_scope;
                // AssignStruct finds its target through m_scope, and the new name has just been
                // put into scope, which need not be the same one.
                m_scope = &scope;
                r = AssignStruct(target, d.init.front(), d.pos, true);
                m_scope = outer;
            }
            if (r != EEval::Ok) return r;
            // The fields have taken next values from the flat list; fewer than it holds means the
            // initialiser is too long. A list that is too short is reported earlier, by LocalLeaf.
            if (init && next != init->size()) {
                m_reporter.Error(d.init.front().pos, EMessage::ArrayInitialiserSize,
                                 {d.name, std::to_string(next), std::to_string(init->size())});
                return EEval::Error;
            }
        }
        return EEval::Ok;
    }
    for (const CDeclarator& d : st.names) {
        const EEval r = LocalLeaf(st.type, d, d.name, st.type.isConst, scope,
                                  d.init.empty() ? nullptr : &d.init, nullptr);
        if (r != EEval::Ok) return r;
    }
    return EEval::Ok;
}

EEval CEvaluator::LocalLeaf(const CType& type, const CDeclarator& d, const std::string& name,
                            bool isConst, CScope& scope, const std::vector<CExpr>* init,
                            std::size_t* next) {
    int64_t min = 0;
    int64_t max = 0;
    bool bounded = false;
    EEval r = LocalType(type, min, max, bounded);
    if (r != EEval::Ok) return r;
    // Without an initialiser a local starts at 0, or at the lowest value if 0 is outside its
    // range: a type from 3 to 7 starts at 3, one from -5 to 5 at 0.
    const int64_t fallback = 0 >= min && 0 <= max ? 0 : min;
    CSymbol sym;
    sym.pos = d.pos;
    sym.isConst = isConst;
    sym.index = static_cast<int>(m_slots.size());
    int64_t total = 1;
    if ((r = LocalShape(d, sym, total)) != EEval::Ok) return r;
    sym.kind = d.dims.empty() ? ESymbol::Local : ESymbol::LocalArray;
    const std::size_t count = static_cast<std::size_t>(total);
    // A declaration of its own takes its whole initialiser; a struct's field takes the
    // next values of the struct's.
    std::size_t first = 0;
    if (init && next) {
        first = *next;
        *next += count;
        if (*next > init->size()) {
            m_reporter.Error(
                init->front().pos, EMessage::ArrayInitialiserSize,
                {name, "more than " + std::to_string(init->size()), std::to_string(init->size())});
            return EEval::Error;
        }
    } else if (init && (d.initIsList != !d.dims.empty() || init->size() != count)) {
        m_reporter.Error(init->front().pos, EMessage::ArrayInitialiserSize,
                         {name, std::to_string(total), std::to_string(init->size())});
        return EEval::Error;
    }
    for (std::size_t i = 0; i < count; ++i) {
        CLinearExpr value;
        value.constant = fallback;
        if (init && (r = Linear((*init)[first + i], value)) != EEval::Ok) return r;
        CLinearExpr before;
        if (!ToBefore(value, before)) return Overflow(d.pos);
        // Each value goes in after its initialiser has been evaluated. Calls in it leave m_slots
        // at its former size, so the elements end up side by side starting at sym.index.
        m_slots.push_back(std::move(before));
    }
    // The name is added last, so an initialiser that uses the same name reads an outer one and not
    // the variable being declared.
    if (!scope.Add(name, sym)) {
        m_reporter.Error(d.pos, EMessage::Redeclared, {name});
        return EEval::Error;
    }
    return EEval::Ok;
}

// Declares each field of each element as a symbol of its own under its flattened name, p[0].x,
// p[0].y, p[1].x and so on, which is the form BaseSymbol and StructPath look up. next is shared
// through all levels, so nested structs take their values from one flat initialiser.
EEval CEvaluator::LocalStruct(const std::vector<CStructField>& fields, const CDeclarator& d,
                              const std::string& name, bool isConst, CScope& scope,
                              const std::vector<CExpr>* init, std::size_t& next, int depth) {
    // Each struct inside a struct adds one level, so this ends the descent for types nested too
    // deeply.
    if (depth >= kMaxCallDepth) {
        m_reporter.Error(d.pos, EMessage::TooDeep, {std::to_string(kMaxCallDepth)});
        return EEval::Error;
    }
    CSymbol sym;
    sym.kind = ESymbol::Struct;
    sym.pos = d.pos;
    int64_t total = 1;
    EEval r = LocalShape(d, sym, total);
    if (r != EEval::Ok) return r;
    if (!scope.Add(name, sym)) {
        m_reporter.Error(d.pos, EMessage::Redeclared, {name});
        return EEval::Error;
    }
    std::vector<int64_t> at(sym.dimLow);
    for (int64_t n = 0; n < total; ++n) {
        std::string path = name;
        for (int64_t i : at) path += "[" + std::to_string(i) + "]";
        for (const CStructField& f : fields) {
            const std::string field = path + "." + f.declarator.name;
            // A constant struct makes all its fields constant, down through nested ones.
            const bool fieldConst = isConst || f.type.isConst;
            if (const std::vector<CStructField>* inner = StructFields(f.type))
                r = LocalStruct(*inner, f.declarator, field, fieldConst, scope, init, next,
                                depth + 1);
            else
                r = LocalLeaf(f.type, f.declarator, field, fieldConst, scope, init, &next);
            if (r != EEval::Ok) return r;
        }
        // Counts up like an odometer, with the last index fastest. For sizes 2 and 2 from 0 it
        // gives [0][0], [0][1], [1][0], [1][1]. After the last element it wraps round to the
        // start, but n then ends the loop.
        for (std::size_t k = at.size(); k-- > 0;) {
            if (++at[k] < sym.dimLow[k] + sym.dimSize[k]) break;
            at[k] = sym.dimLow[k];
        }
    }
    return EEval::Ok;
}

// Runs one statement. flow tells the enclosing statement whether to go on, and r whether the
// evaluation still stands. A return writes its value through call at once, so nothing has to be
// carried back up beside the flow.
EEval CEvaluator::Exec(const CStmt& s, CCall& call, EFlow& flow) {
    if (!Step(s.pos)) return EEval::Error;
    EEval r = EEval::Ok;
    const CScope* outer = m_scope;
    switch (s.kind) {
        case EStmt::Empty:
            return EEval::Ok;
        case EStmt::Break:
        case EStmt::Continue:
            // Call sets the count to 0 on entry, so a break in a function is not taken for one of
            // a loop around the call.
            if (m_loops == 0) {
                m_reporter.Error(s.pos, EMessage::OutsideLoop,
                                 {s.kind == EStmt::Break ? "break" : "continue"});
                return EEval::Error;
            }
            flow = s.kind == EStmt::Break ? EFlow::Break : EFlow::Continue;
            return EEval::Ok;
        case EStmt::Local: {
            // A declaration standing alone (as an if's branch): its names end with it.
            CScope inner(outer);
            return DeclareLocals(s.decl.front(), inner);
        }
        case EStmt::Block: {
            CScope inner(outer);
            m_scope = &inner;
            for (const CStmt& kid : s.kids) {
                // Declarations are put straight into the block's scope, so the statements after
                // them see the names. Through Exec they would get a scope that ends with the
                // declaration.
                if (kid.kind == EStmt::Local)
                    r = DeclareLocals(kid.decl.front(), inner);
                else
                    r = Exec(kid, call, flow);
                // A break, continue or return leaves the rest of the block out; the enclosing loop
                // or Call then acts on flow.
                if (r != EEval::Ok || flow != EFlow::Normal) break;
            }
            m_scope = outer;
            return r;
        }
        case EStmt::Expr:
            for (const CExpr& e : s.exprs) {
                if ((r = Effect(e)) != EEval::Ok) return r;
            }
            return EEval::Ok;
        case EStmt::If: {
            bool c = false;
            // The interpreter follows one branch, so a condition that depends on an unknown
            // variable leads to a split and not to two paths.
            if ((r = Truth(s.exprs[0], c)) != EEval::Ok) return r;
            if (c) return Exec(s.kids[0], call, flow);
            if (s.kids.size() > 1) return Exec(s.kids[1], call, flow);
            return EEval::Ok;
        }
        case EStmt::While:
            return Loop(s, &s.exprs[0], nullptr, s.kids[0], true, call, flow);
        case EStmt::DoWhile:
            return Loop(s, &s.exprs[0], nullptr, s.kids[0], false, call, flow);
        case EStmt::For: {
            // The scope surrounds the initialisation and all rounds, so a variable declared in the
            // loop head lives until the loop ends.
            CScope inner(outer);
            m_scope = &inner;
            const CStmt& init = s.kids[0];
            if (init.kind == EStmt::Local)
                r = DeclareLocals(init.decl.front(), inner);
            else
                r = Exec(init, call, flow);
            if (r == EEval::Ok) r = Loop(s, &s.exprs[0], &s.exprs, s.kids[1], true, call, flow);
            m_scope = outer;
            return r;
        }
        case EStmt::ForRange: {
            int64_t min = 0;
            int64_t max = 0;
            bool bounded = false;
            if ((r = LocalType(s.type, min, max, bounded)) != EEval::Ok) return r;
            if (!bounded) {
                m_reporter.Error(s.type.pos, EMessage::NotType, {Word(EWord::Int)});
                return EEval::Error;
            }
            // v runs over both ends, so max - min + 1 rounds are made, and kMaxRounds of them is
            // the most accepted. The size is checked before the first round, so a range that is
            // too large changes nothing.
            if (max - min >= kMaxRounds) {
                m_reporter.Error(s.pos, EMessage::LoopBound, {std::to_string(kMaxRounds)});
                return EEval::Error;
            }
            ++m_loops;
            for (int64_t v = min; v <= max && r == EEval::Ok; ++v) {
                CScope inner(outer);
                CSymbol bound;
                // As a constant the loop variable takes no slot and can be used as an index
                // without a split. Place refuses assignments to it.
                bound.kind = ESymbol::Constant;
                bound.value = v;
                bound.pos = s.pos;
                inner.Add(s.name, bound);
                m_scope = &inner;
                // The body gets a flow of its own. Break and continue end here, and only a return
                // is passed on, which also ends the loops around this one.
                EFlow f = EFlow::Normal;
                r = Exec(s.kids[0], call, f);
                m_scope = outer;
                if (f == EFlow::Return) flow = EFlow::Return;
                if (f == EFlow::Return || f == EFlow::Break) break;
            }
            --m_loops;
            return r;
        }
        case EStmt::Return:
            flow = EFlow::Return;
            call.returned = true;
            if (s.exprs.empty()) {
                if (call.value || call.asCondition) {
                    m_reporter.Error(s.pos, EMessage::FunctionNoReturn, {call.function->name});
                    return EEval::Error;
                }
                return EEval::Ok;
            }
            // Expanding the expression as a condition keeps comparisons over variables and clocks,
            // where Linear would need their values to make a 1 or 0.
            if (call.asCondition) return Cond(s.exprs[0], call.negate, *call.condition);
            if (call.value) return Linear(s.exprs[0], *call.value);
            // Nobody wants the value, but the expression may still assign or call, so it is run
            // for its effects.
            return Effect(s.exprs[0]);
    }
    return EEval::Ok;
}

// Keeps m_loops balanced around Rounds, which has many ways out, so that the count is right after
// errors and returns too.
EEval CEvaluator::Loop(const CStmt& s, const CExpr* cond, const std::vector<CExpr>* steps,
                       const CStmt& body, bool testFirst, CCall& call, EFlow& flow) {
    ++m_loops;
    const EEval r = Rounds(s, cond, steps, body, testFirst, call, flow);
    --m_loops;
    return r;
}

// Runs the three C-like loops: with testFirst false the test is left out before round 0 only, as
// in do-while, and steps is null where there are none. Each test must come out as a constant, so
// unknown variables in it lead to a split.
EEval CEvaluator::Rounds(const CStmt& s, const CExpr* cond, const std::vector<CExpr>* steps,
                         const CStmt& body, bool testFirst, CCall& call, EFlow& flow) {
    EEval r = EEval::Ok;
    for (int64_t round = 0;; ++round) {
        // A loop whose test stays true ends here with an error. The shared budget in Step may run
        // out before that if the body has many statements.
        if (round > kMaxRounds) {
            m_reporter.Error(s.pos, EMessage::LoopBound, {std::to_string(kMaxRounds)});
            return EEval::Error;
        }
        if (testFirst || round > 0) {
            bool c = false;
            if ((r = Truth(*cond, c)) != EEval::Ok) return r;
            if (!c) return EEval::Ok;
        }
        EFlow f = EFlow::Normal;
        if ((r = Exec(body, call, f)) != EEval::Ok) return r;
        if (f == EFlow::Return) {
            flow = EFlow::Return;
            return EEval::Ok;
        }
        if (f == EFlow::Break) return EEval::Ok;
        // A C loop's steps follow its condition in exprs.
        for (std::size_t i = 1; steps && i < steps->size(); ++i) {
            // A continue arrives here like a normal end of the body, so the steps are still run; a
            // break or return has left already.
            if ((r = Effect((*steps)[i])) != EEval::Ok) return r;
        }
    }
}

// Evaluates a quantifier to a number, while Cond expands one into comparisons. A sum stays
// symbolic: over i from 0 to 2, sum a[i] is the three elements added as terms. Forall and exists
// need a definite truth value in each round, so unknown variables there lead to a split.
EEval CEvaluator::Fold(const CExpr& e, CLinearExpr& out) {
    int64_t lo = 0;
    int64_t hi = -1;
    EEval r = Quantified(e, lo, hi);
    if (r != EEval::Ok) return r;
    out = CLinearExpr();
    // Forall starts as 1, exists and sum as 0, and these are the results if the range is empty.
    if (e.op == EOp::Forall) out.constant = 1;
    const CScope* outer = m_scope;
    for (int64_t v = lo; v <= hi && r == EEval::Ok; ++v) {
        if (!Step(e.pos)) return EEval::Error;
        CScope inner(outer);
        CSymbol bound;
        bound.kind = ESymbol::Constant;
        bound.value = v;
        inner.Add(e.name, bound);
        m_scope = &inner;
        if (e.op == EOp::Sum) {
            CLinearExpr part;
            r = Linear(e.args[0], part);
            if (r == EEval::Ok && !AddScaled(out, part, 1)) r = Overflow(e.pos);
        } else {
            bool truth = false;
            r = Truth(e.args[0], truth);
            // A false body settles forall as 0 and a true one settles exists as 1. Lowering hi to
            // v ends the loop, so the remaining values are not evaluated and cannot cause errors
            // or splits.
            if (r == EEval::Ok && truth != (e.op == EOp::Forall)) {
                out.constant = truth ? 1 : 0;
                hi = v;  // decided
            }
        }
        m_scope = outer;
    }
    return r;
}

// Runs one assignment or call and appends the changes to variables to out. The effects stay in
// m_known and m_before until the next Begin, so updates evaluated one after another see each
// other's results. On failure out may already hold some of the changes.
EEval CEvaluator::Update(const CExpr& e, std::vector<CUpdate>& out) {
    EEval r = EEval::Ok;
    // While this is set, StoreAt accepts variables as targets and Linear accepts assignments
    // inside expressions, also within called functions.
    m_out = &out;
    if (e.op == EOp::OtherAssign) {
        m_reporter.Unsupported(e.opPos, EConstruct::BitOperations);
        r = EEval::Error;
    } else if (IsAssignmentOp(e.op)) {
        r = Assign(e, nullptr);
    } else if (e.op == EOp::Call) {
        r = Call(e, false, false, nullptr, nullptr);
    } else {
        m_reporter.Error(e.pos, EMessage::NotUpdate);
        r = EEval::Error;
    }
    // All cases leave through here, so the pointer does not outlast the call and later evaluations
    // cannot write to a list that may be gone.
    m_out = nullptr;
    return r;
}

}  // namespace tempa::compiler::xml
