/*
 * Evaluates parsed expression trees against a scope and a network. Linear folds a value expression
 * into a constant plus coefficient-variable terms, and the condition, channel and update code
 * builds on it. Begin must come first because it sets the scope and mode and wipes the state left
 * by earlier work; SetKnown may then fix variables to values. A result is Ok, Error, Split (a
 * variable's value is needed before the expression can be reduced) or Skip (a channel index is out
 * of range for the known values), and non-Ok results are passed straight up. The map of known
 * values links a sequence of updates, since each integer assignment changes what later reads see.
 */
#include "compilers/xml/XmlEvaluator.h"

#include <limits>
#include <utility>

namespace tempa::compiler {

namespace {

CLinearExpr ConstantExpr(int64_t value) {
    CLinearExpr e;
    e.constant = value;
    return e;
}

// into += factor * other, merging terms over the same variable; false on overflow.
bool AddScaled(CLinearExpr& into, const CLinearExpr& other, int64_t factor) {
    // The constant is handled first, then each term. On overflow the function stops midway and
    // leaves into partly changed, so callers must discard it; here they turn false into an
    // Overflow error.
    int64_t scaled = 0;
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
            // A cancelled variable must go, or the expression would still seem to depend on it.
            // For example, x + 3 plus -1 times (x - 2) gives constant 5 and coefficient 1 - 1 = 0,
            // leaving just 5. Erasing inside the loop works because merged ends it before i is
            // used again.
            if (into.terms[i].coef == 0) into.terms.erase(into.terms.begin() + i);
        }
        // Skipping zero here means a factor of 0 adds no terms, so 0 * x becomes the plain
        // constant 0.
        if (!merged && scaled != 0) into.terms.push_back({scaled, t.var});
    }
    return true;
}

bool Scaled(const CLinearExpr& e, int64_t factor, CLinearExpr& out) {
    // The result is cleared before e is read, so out must not be the same object as e.
    out = CLinearExpr();
    return AddScaled(out, e, factor);
}

ERel RelOf(EXmlOp op) {
    switch (op) {
        case EXmlOp::Lt:
            return ERel::Lt;
        case EXmlOp::Le:
            return ERel::Le;
        case EXmlOp::Eq:
            return ERel::Eq;
        case EXmlOp::Ne:
            return ERel::Ne;
        case EXmlOp::Ge:
            return ERel::Ge;
        // Gt shares the default branch, so callers test IsRelational first; any other operator
        // would come back as Gt.
        default:
            return ERel::Gt;
    }
}

bool IsRelational(EXmlOp op) {
    return op == EXmlOp::Lt || op == EXmlOp::Le || op == EXmlOp::Eq || op == EXmlOp::Ne ||
           op == EXmlOp::Ge || op == EXmlOp::Gt;
}

// The arithmetic operator behind a compound assignment.
EXmlOp CompoundOp(EXmlOp op) {
    switch (op) {
        case EXmlOp::AddAssign:
            return EXmlOp::Add;
        case EXmlOp::SubAssign:
            return EXmlOp::Sub;
        case EXmlOp::MulAssign:
            return EXmlOp::Mul;
        case EXmlOp::DivAssign:
            return EXmlOp::Div;
        // Stands for ModAssign. Update handles increments and decrements itself before it gets
        // here, so they never fall into this branch.
        default:
            return EXmlOp::Mod;
    }
}

}  // namespace

CXmlEvaluator::CXmlEvaluator(const CNetwork& network, CXmlReporter& reporter)
    : m_network(network), m_reporter(reporter) {}

// Keeps a pointer to scope, which must therefore stay alive while expressions are evaluated. Since
// m_known is cleared here, SetKnown has to be called after Begin, not before it.
void CXmlEvaluator::Begin(const CXmlScope& scope, EXmlMode mode) {
    m_scope = &scope;
    m_mode = mode;
    m_known.clear();
    m_assigned.clear();
    m_usedKnown = false;
    m_splitVar = -1;
    m_skipped.clear();
}

void CXmlEvaluator::SetKnown(int var, int64_t value) {
    m_known[var] = value;
}

bool CXmlEvaluator::IsClock(int var) const {
    // An index outside the variable table counts as "not a clock" instead of being read out of
    // bounds.
    return var >= 0 && var < static_cast<int>(m_network.variables.size()) &&
           m_network.variables[var].kind == EVarKind::Clock;
}

bool CXmlEvaluator::HasClock(const CLinearExpr& e) const {
    for (const CTerm& t : e.terms) {
        if (IsClock(t.var)) return true;
    }
    return false;
}

EXmlEval CXmlEvaluator::Overflow(CSourcePos pos) {
    m_reporter.Error(pos, EXmlMessage::Overflow);
    return EXmlEval::Error;
}

// Reports an undeclared name itself, so callers that get null just return Error without adding a
// second message.
const CXmlSymbol* CXmlEvaluator::Lookup(const CXmlExpr& e) {
    const CXmlSymbol* s = m_scope->Find(e.name);
    if (!s) m_reporter.Error(e.pos, EXmlMessage::Undeclared, {e.name});
    return s;
}

// Asks for one variable to be fixed to a value. Only Edge mode allows this; in other modes the
// expression is reported as not linear. On Split, m_splitVar and m_splitPos say which variable is
// needed and where.
EXmlEval CXmlEvaluator::RequestSplit(int var, CSourcePos pos) {
    const std::string& name = m_network.variables[var].name;
    if (m_mode != EXmlMode::Edge) {
        m_reporter.Error(pos, EXmlMessage::NotLinear);
        return EXmlEval::Error;
    }
    // Fixing a value describes the variable before the updates ran, which is wrong once an update
    // has changed it. After "x = y", the update "z = x * x" fails here; after "x = 2" it never
    // gets this far, because m_known already folds x to 2.
    if (m_assigned.count(var)) {
        m_reporter.Error(pos, EXmlMessage::ValueAfterAssignment, {name});
        return EXmlEval::Error;
    }
    m_splitVar = var;
    m_splitPos = pos;
    return EXmlEval::Split;
}

// e is not constant but its value is needed: split on its first integer variable.
EXmlEval CXmlEvaluator::NeedValue(const CLinearExpr& e, CSourcePos pos) {
    // All terms are checked for clocks before any split, so a clock is reported even when an
    // integer variable comes first. The expression must have at least one term, since front() is
    // read below.
    for (const CTerm& t : e.terms) {
        if (IsClock(t.var)) {
            m_reporter.Error(pos, EXmlMessage::ClockInValue, {m_network.variables[t.var].name});
            return EXmlEval::Error;
        }
    }
    return RequestSplit(e.terms.front().var, pos);
}

// Does not change the mode itself. Outside Constant mode a variable with a known value folds and
// is accepted; in Constant mode Linear rejects it.
EXmlEval CXmlEvaluator::Constant(const CXmlExpr& e, int64_t& out) {
    CLinearExpr lin;
    const EXmlEval r = Linear(e, lin);
    if (r != EXmlEval::Ok) return r;
    if (!lin.IsConstant()) {
        m_reporter.Error(e.pos, EXmlMessage::NotConstant);
        return EXmlEval::Error;
    }
    out = lin.constant;
    return EXmlEval::Ok;
}

// Combines two reduced operands. Sums, differences and products with a constant side stay linear;
// the other operators need both operands as constants and ask for the left one's value first. out
// must be a different object from a and b.
EXmlEval CXmlEvaluator::Arith(EXmlOp op, const CLinearExpr& a, const CLinearExpr& b, CSourcePos pos,
                              CLinearExpr& out) {
    if (op == EXmlOp::Add || op == EXmlOp::Sub) {
        out = a;
        return AddScaled(out, b, op == EXmlOp::Add ? 1 : -1) ? EXmlEval::Ok : Overflow(pos);
    }
    if (op == EXmlOp::Mul) {
        if (a.IsConstant()) return Scaled(b, a.constant, out) ? EXmlEval::Ok : Overflow(pos);
        if (b.IsConstant()) return Scaled(a, b.constant, out) ? EXmlEval::Ok : Overflow(pos);
        // Fixing variables of the left side is enough: once a is constant, the product is a
        // scaling of b and stays linear.
        return NeedValue(a, pos);
    }
    if (!a.IsConstant()) return NeedValue(a, pos);
    if (!b.IsConstant()) return NeedValue(b, pos);
    const int64_t x = a.constant;
    const int64_t y = b.constant;
    int64_t r = 0;
    switch (op) {
        case EXmlOp::Div:
        case EXmlOp::Mod:
            if (y == 0) {
                m_reporter.Error(pos, EXmlMessage::DivisionByZero);
                return EXmlEval::Error;
            }
            // The quotient would be 2^63, one more than int64_t can hold, and C++ leaves both /
            // and % undefined for this pair.
            if (x == std::numeric_limits<int64_t>::min() && y == -1) return Overflow(pos);
            // C++ division truncates toward zero, so -7 / 2 is -3 and -7 % 2 is -1.
            r = op == EXmlOp::Div ? x / y : x % y;
            break;
        case EXmlOp::Shl:
        case EXmlOp::Shr:
            // 62 is the largest count for which 1 << y still fits in int64_t. Negative or larger
            // counts are undefined or cannot be represented, so they are reported as overflow, for
            // right shifts too.
            if (y < 0 || y > 62) return Overflow(pos);
            if (op == EXmlOp::Shr) {
                r = x >> y;
            } else {
                // Shifting left by multiplying detects lost bits and gives a defined result for
                // negative x: -3 << 2 is computed as -3 * 4 = -12.
                if (__builtin_mul_overflow(x, int64_t{1} << y, &r)) return Overflow(pos);
            }
            break;
        case EXmlOp::BitAnd:
            r = x & y;
            break;
        case EXmlOp::BitOr:
            r = x | y;
            break;
        // BitXor is the one operator left, given what Linear and CompoundOp pass in.
        default:
            r = x ^ y;
            break;
    }
    out = ConstantExpr(r);
    return EXmlEval::Ok;
}

// Reduces an expression to a single true or false, with any non-zero value as true. Unlike Cond,
// it cannot keep a condition on a variable symbolic, so an unresolved integer variable leads to a
// split request.
EXmlEval CXmlEvaluator::Truth(const CXmlExpr& e, bool& out) {
    CLinearExpr lin;
    const EXmlEval r = Linear(e, lin);
    if (r != EXmlEval::Ok) return r;
    if (!lin.IsConstant()) return NeedValue(lin, e.pos);
    out = lin.constant != 0;
    return EXmlEval::Ok;
}

// Works bottom up: operands are reduced first, then joined by Arith. Conditions inside a value are
// folded to 1 or 0 at the end. out is only meaningful when the result is Ok.
EXmlEval CXmlEvaluator::Linear(const CXmlExpr& e, CLinearExpr& out) {
    out = CLinearExpr();
    EXmlEval r = EXmlEval::Ok;
    switch (e.op) {
        case EXmlOp::Number:
            out.constant = e.value;
            return EXmlEval::Ok;
        case EXmlOp::Name: {
            const CXmlSymbol* s = Lookup(e);
            if (!s) return EXmlEval::Error;
            switch (s->kind) {
                case EXmlSymbol::Constant:
                    out.constant = s->value;
                    return EXmlEval::Ok;
                case EXmlSymbol::IntVar:
                case EXmlSymbol::Clock: {
                    // Tested before m_known is consulted, so a variable is refused in Constant
                    // mode even if its value happens to be known.
                    if (m_mode == EXmlMode::Constant) {
                        m_reporter.Error(e.pos, EXmlMessage::NotConstant);
                        return EXmlEval::Error;
                    }
                    auto known = m_known.find(s->index);
                    if (known != m_known.end()) {
                        // Lets Channel tell an index that came from a known variable value from
                        // one written as a constant.
                        m_usedKnown = true;
                        out.constant = known->second;
                    } else {
                        out.terms.push_back({1, s->index});
                    }
                    return EXmlEval::Ok;
                }
                case EXmlSymbol::Invalid:
                    return EXmlEval::Error;
                default:
                    m_reporter.Error(e.pos, EXmlMessage::NotValue, {e.name});
                    return EXmlEval::Error;
            }
        }
        case EXmlOp::Plus:
            return Linear(e.args[0], out);
        case EXmlOp::Neg: {
            CLinearExpr a;
            if ((r = Linear(e.args[0], a)) != EXmlEval::Ok) return r;
            // Negation can overflow: the smallest int64_t has no positive counterpart.
            return Scaled(a, -1, out) ? EXmlEval::Ok : Overflow(e.opPos);
        }
        case EXmlOp::BitNot: {
            CLinearExpr a;
            if ((r = Linear(e.args[0], a)) != EXmlEval::Ok) return r;
            if (!a.IsConstant()) return NeedValue(a, e.opPos);
            out.constant = ~a.constant;
            return EXmlEval::Ok;
        }
        case EXmlOp::Add:
        case EXmlOp::Sub:
        case EXmlOp::Mul:
        case EXmlOp::Div:
        case EXmlOp::Mod:
        case EXmlOp::Shl:
        case EXmlOp::Shr:
        case EXmlOp::BitAnd:
        case EXmlOp::BitOr:
        case EXmlOp::BitXor: {
            CLinearExpr a;
            CLinearExpr b;
            if ((r = Linear(e.args[0], a)) != EXmlEval::Ok) return r;
            if ((r = Linear(e.args[1], b)) != EXmlEval::Ok) return r;
            return Arith(e.op, a, b, e.opPos, out);
        }
        case EXmlOp::Cond: {
            bool c = false;
            // The condition must fold, and then just the chosen branch is evaluated. With y known
            // to be 0, "y != 0 ? x / y : 0" gives 0 and never reaches the division.
            if ((r = Truth(e.args[0], c)) != EXmlEval::Ok) return r;
            return Linear(e.args[c ? 1 : 2], out);
        }
        case EXmlOp::Index: {
            // Indexing never yields a value here, so this branch always fails. The walk down to
            // the innermost base, ch in ch[1][2], serves to pick the message and the name to put
            // in it.
            const CXmlExpr* base = &e;
            while (base->op == EXmlOp::Index) base = &base->args[0];
            if (base->op == EXmlOp::Name) {
                const CXmlSymbol* s = Lookup(*base);
                if (!s) return EXmlEval::Error;
                if (s->kind == EXmlSymbol::Invalid) return EXmlEval::Error;
                m_reporter.Error(
                    e.pos,
                    s->kind == EXmlSymbol::Channel ? EXmlMessage::NotValue : EXmlMessage::NotArray,
                    {base->name});
                return EXmlEval::Error;
            }
            m_reporter.Error(e.pos, EXmlMessage::NotArray, {XmlWord(EXmlWord::Expression)});
            return EXmlEval::Error;
        }
        case EXmlOp::Call:
            m_reporter.Unsupported(e.pos, EXmlConstruct::Functions, e.name);
            return EXmlEval::Error;
        case EXmlOp::Member:
            m_reporter.Unsupported(e.opPos, EXmlConstruct::Structs, e.name);
            return EXmlEval::Error;
        case EXmlOp::Forall:
        case EXmlOp::Exists:
            m_reporter.Unsupported(e.pos, EXmlConstruct::Quantifiers);
            return EXmlEval::Error;
        case EXmlOp::Sum:
            m_reporter.Unsupported(e.pos, EXmlConstruct::Sums);
            return EXmlEval::Error;
        default:
            break;
    }
    if (IsAssignmentOp(e.op)) {
        m_reporter.Error(e.opPos, EXmlMessage::AssignInExpression);
        return EXmlEval::Error;
    }
    // A condition used as a number: 1 or 0, so it must fold.
    bool truth = false;
    if (IsRelational(e.op)) {
        CLinearExpr a;
        CLinearExpr b;
        if ((r = Linear(e.args[0], a)) != EXmlEval::Ok) return r;
        if ((r = Linear(e.args[1], b)) != EXmlEval::Ok) return r;
        // Each side has to fold on its own, so even x < x asks for the value of x.
        if (!a.IsConstant()) return NeedValue(a, e.pos);
        if (!b.IsConstant()) return NeedValue(b, e.args[1].pos);
        CComparison c = MakeComparison(a, RelOf(e.op), b, e.pos);
        truth = ConstantHolds(c);
    } else if (e.op == EXmlOp::Not) {
        if ((r = Truth(e.args[0], truth)) != EXmlEval::Ok) return r;
        truth = !truth;
    } else {
        bool a = false;
        bool b = false;
        if ((r = Truth(e.args[0], a)) != EXmlEval::Ok) return r;
        // Short-circuits: "and" and "imply" are settled by a false left side, "or" by a true one.
        // The right side is then not evaluated, so 0 && 1 / 0 gives 0 without an error. If the
        // left side does not settle it, the result equals the right side for all three.
        const bool decided = e.op == EXmlOp::And ? !a : e.op == EXmlOp::Or ? a : !a;
        if (decided) {
            truth = e.op != EXmlOp::And;
        } else {
            if ((r = Truth(e.args[1], b)) != EXmlEval::Ok) return r;
            truth = b;
        }
    }
    out.constant = truth ? 1 : 0;
    return EXmlEval::Ok;
}

// ---- conditions ------------------------------------------------------------------

EXmlEval CXmlEvaluator::Condition(const CXmlExpr& e, CXmlDnf& out) {
    out.clear();
    return Cond(e, false, out);
}

// Joins two conditions and leaves the result in into. The size limit is checked before anything is
// built, because repeated "and" over "or" multiplies the number of disjuncts.
EXmlEval CXmlEvaluator::Combine(CXmlDnf& into, CXmlDnf&& other, bool conjunction, CSourcePos pos) {
    CXmlDnf result;
    if (conjunction) {
        if (into.size() * other.size() > kMaxDisjuncts) {
            m_reporter.Error(pos, EXmlMessage::GuardTooLarge, {std::to_string(kMaxDisjuncts)});
            return EXmlEval::Error;
        }
        // Distributes "and" over "or": {A, B} with {C, D} gives {AC, AD, BC, BD}. The constants
        // need no special case: false has no disjuncts, so the product is empty, and true adds
        // nothing to each pair.
        for (const auto& a : into) {
            for (const auto& b : other) {
                result.push_back(a);
                result.back().insert(result.back().end(), b.begin(), b.end());
            }
        }
    } else {
        if (into.size() + other.size() > kMaxDisjuncts) {
            m_reporter.Error(pos, EXmlMessage::GuardTooLarge, {std::to_string(kMaxDisjuncts)});
            return EXmlEval::Error;
        }
        result = std::move(into);
        for (auto& b : other) result.push_back(std::move(b));
    }
    into = std::move(result);
    return EXmlEval::Ok;
}

// Finds the inclusive bounds of the bound variable, either from a named bounded type or from the
// expressions in args[1] and args[2]; args[0] is the body.
EXmlEval CXmlEvaluator::Quantified(const CXmlExpr& e, int64_t& lo, int64_t& hi) {
    EXmlEval r = EXmlEval::Ok;
    if (!e.rangeName.empty()) {
        const CXmlSymbol* s = m_scope->Find(e.rangeName);
        if (!s || s->kind != EXmlSymbol::Type || !s->bounded) {
            m_reporter.Error(e.pos, EXmlMessage::NotType, {e.rangeName});
            return EXmlEval::Error;
        }
        lo = s->min;
        hi = s->max;
    } else {
        const EXmlMode mode = m_mode;
        // Constant mode makes Linear reject variables, so the number of values the quantifier
        // covers cannot depend on the network's state.
        m_mode = EXmlMode::Constant;
        r = Constant(e.args[1], lo);
        if (r == EXmlEval::Ok) r = Constant(e.args[2], hi);
        // Restored before the error check, so a failed bound does not leave the evaluator in
        // Constant mode.
        m_mode = mode;
        if (r != EXmlEval::Ok) return r;
    }
    if (hi - lo >= kMaxQuantified) {
        m_reporter.Error(e.pos, EXmlMessage::TooMany,
                         {std::to_string(kMaxQuantified), XmlWord(EXmlWord::QuantifiedValues)});
        return EXmlEval::Error;
    }
    return EXmlEval::Ok;
}

// Carries negation down to the comparisons instead of negating a finished result, so the "or" of
// "and" form never has to be inverted.
EXmlEval CXmlEvaluator::Cond(const CXmlExpr& e, bool negate, CXmlDnf& out) {
    EXmlEval r = EXmlEval::Ok;
    out.clear();
    switch (e.op) {
        case EXmlOp::Not:
            return Cond(e.args[0], !negate, out);
        case EXmlOp::And:
        case EXmlOp::Or:
        case EXmlOp::Imply: {
            // a -> b is !a || b; negation swaps "and" and "or" (De Morgan).
            const bool negateLeft = e.op == EXmlOp::Imply ? !negate : negate;
            const bool conjunction = (e.op == EXmlOp::And) != negate;
            // Implication is an "or" with its left side negated, so it turns into an "and" when
            // negated: !(a -> b) gives negateLeft false and isConj true, which is a && !b.
            const bool isConj = e.op == EXmlOp::Imply ? negate : conjunction;
            CXmlDnf right;
            if ((r = Cond(e.args[0], negateLeft, out)) != EXmlEval::Ok) return r;
            if ((r = Cond(e.args[1], negate, right)) != EXmlEval::Ok) return r;
            return Combine(out, std::move(right), isConj, e.opPos);
        }
        case EXmlOp::Cond: {
            // (c && a) || (!c && b)
            CXmlDnf c;
            CXmlDnf notC;
            CXmlDnf b;
            // The condition is built in both polarities. Negation applies to the two branches
            // alone, because !(c ? a : b) equals c ? !a : !b.
            if ((r = Cond(e.args[0], false, c)) != EXmlEval::Ok) return r;
            if ((r = Cond(e.args[0], true, notC)) != EXmlEval::Ok) return r;
            if ((r = Cond(e.args[1], negate, out)) != EXmlEval::Ok) return r;
            if ((r = Cond(e.args[2], negate, b)) != EXmlEval::Ok) return r;
            if ((r = Combine(out, std::move(c), true, e.opPos)) != EXmlEval::Ok) return r;
            if ((r = Combine(b, std::move(notC), true, e.opPos)) != EXmlEval::Ok) return r;
            return Combine(out, std::move(b), false, e.opPos);
        }
        case EXmlOp::Forall:
        case EXmlOp::Exists: {
            int64_t lo = 0;
            int64_t hi = -1;
            if ((r = Quantified(e, lo, hi)) != EXmlEval::Ok) return r;
            // A negated forall is an "or" over negated bodies, and a negated exists is an "and"
            // over them.
            const bool conjunction = (e.op == EXmlOp::Forall) != negate;
            if (conjunction) out.emplace_back();  // the empty conjunction is true
            const CXmlScope* outer = m_scope;
            // Expands the quantifier value by value. For i from 0 to 2, forall over x > i gives
            // one conjunction of three comparisons, while exists gives three disjuncts. With hi
            // below lo the loop does not run, leaving forall true and exists false.
            for (int64_t v = lo; v <= hi && r == EXmlEval::Ok; ++v) {
                CXmlScope inner(outer);
                CXmlSymbol bound;
                bound.kind = EXmlSymbol::Constant;
                bound.value = v;
                inner.Add(e.name, bound);
                m_scope = &inner;
                CXmlDnf part;
                r = Cond(e.args[0], negate, part);
                // Must happen on failure as well, because inner is destroyed at the end of this
                // iteration and m_scope would be left dangling.
                m_scope = outer;
                if (r == EXmlEval::Ok) r = Combine(out, std::move(part), conjunction, e.pos);
            }
            return r;
        }
        case EXmlOp::Number:
            // A literal is true when exactly one of "non-zero" and "negated" holds, so 1 and !0
            // add the empty conjunction and 0 and !1 leave out empty.
            if ((e.value != 0) != negate) out.emplace_back();
            return EXmlEval::Ok;
        default:
            break;
    }
    if (IsRelational(e.op)) return Compare(e, negate, out);
    if (IsAssignmentOp(e.op)) {
        m_reporter.Error(e.opPos, EXmlMessage::AssignInExpression);
        return EXmlEval::Error;
    }
    // Any other expression is a number used as a condition: true when not 0.
    CLinearExpr lin;
    if ((r = Linear(e, lin)) != EXmlEval::Ok) return r;
    // A clock cannot serve as a truth value. With a clock present, NeedValue always reports an
    // error and never asks for a split.
    if (HasClock(lin)) return NeedValue(lin, e.pos);
    const CComparison c = MakeComparison(lin, negate ? ERel::Eq : ERel::Ne, CLinearExpr(), e.pos);
    if (c.terms.empty()) {
        // A comparison without variables is decided now: true becomes the empty conjunction, false
        // adds no disjunct.
        if (ConstantHolds(c)) out.emplace_back();
    } else {
        out.push_back({c});
    }
    return EXmlEval::Ok;
}

// Keeps integer comparisons symbolic and leaves clocks compared with constants only. The check for
// mixed terms runs on the combined comparison, so it sees the variables of both sides together.
EXmlEval CXmlEvaluator::Compare(const CXmlExpr& e, bool negate, CXmlDnf& out) {
    CLinearExpr a;
    CLinearExpr b;
    EXmlEval r = EXmlEval::Ok;
    if ((r = Linear(e.args[0], a)) != EXmlEval::Ok) return r;
    if ((r = Linear(e.args[1], b)) != EXmlEval::Ok) return r;
    ERel rel = RelOf(e.op);
    if (negate) rel = Negated(rel);
    CComparison c = MakeComparison(a, rel, b, e.pos);
    bool clock = false;
    int integer = -1;
    for (const CTerm& t : c.terms) {
        if (IsClock(t.var))
            clock = true;
        else if (integer < 0)
            integer = t.var;
    }
    if (clock && integer >= 0) {
        // A clock against an expression over variables: split on the variables.
        if (m_mode == EXmlMode::Invariant) {
            // Invariants cannot be split, so this names the offending variable instead of letting
            // RequestSplit give its general "not linear" message.
            m_reporter.Error(e.pos, EXmlMessage::InvariantClockVariable,
                             {m_network.variables[integer].name});
            return EXmlEval::Error;
        }
        return RequestSplit(integer, e.pos);
    }
    if (c.terms.empty()) {
        if (ConstantHolds(c)) out.emplace_back();
        return EXmlEval::Ok;
    }
    // On an edge, a clock inequality becomes two alternatives: c != 5 turns into c < 5 or c > 5.
    // Comparisons on integer variables, and those in other modes, keep Ne as a single comparison.
    if (clock && rel == ERel::Ne && m_mode == EXmlMode::Edge) {
        CComparison below = c;
        below.rel = ERel::Lt;
        c.rel = ERel::Gt;
        out.push_back({below});
    }
    out.push_back({c});
    return EXmlEval::Ok;
}

// ---- channels and updates --------------------------------------------------------

EXmlEval CXmlEvaluator::Channel(const CXmlExpr& e, int& channel) {
    std::vector<const CXmlExpr*> indices;
    const CXmlExpr* base = &e;
    while (base->op == EXmlOp::Index) {
        // The outermost node holds the last index, so inserting at the front restores source
        // order: ch[1][2] yields 1, then 2.
        indices.insert(indices.begin(), &base->args[1]);
        base = &base->args[0];
    }
    if (base->op != EXmlOp::Name) {
        m_reporter.Error(e.pos, EXmlMessage::NotChannel, {XmlWord(EXmlWord::Expression)});
        return EXmlEval::Error;
    }
    const CXmlSymbol* s = Lookup(*base);
    if (!s || s->kind == EXmlSymbol::Invalid) return EXmlEval::Error;
    if (s->kind != EXmlSymbol::Channel) {
        m_reporter.Error(e.pos, EXmlMessage::NotChannel, {base->name});
        return EXmlEval::Error;
    }
    if (indices.size() != s->dimLow.size()) {
        if (s->dimLow.empty())
            m_reporter.Error(e.pos, EXmlMessage::NotArray, {base->name});
        else
            m_reporter.Error(e.pos, EXmlMessage::IndexCount,
                             {base->name, std::to_string(s->dimLow.size())});
        return EXmlEval::Error;
    }
    int64_t flat = 0;
    for (std::size_t d = 0; d < indices.size(); ++d) {
        CLinearExpr lin;
        // Cleared for each index, so that a known value used in an earlier index cannot turn a
        // plain constant's range error into a Skip.
        m_usedKnown = false;
        EXmlEval r = Linear(*indices[d], lin);
        if (r != EXmlEval::Ok) return r;
        if (!lin.IsConstant()) return NeedValue(lin, indices[d]->pos);
        const int64_t v = lin.constant;
        if (v < s->dimLow[d] || v - s->dimLow[d] >= s->dimSize[d]) {
            // An index that used a known variable is out of range just for this value, so it is
            // skipped and the channel name kept in m_skipped. A constant index is wrong for every
            // value and is an error.
            if (m_usedKnown) {
                m_skipped = base->name;
                return EXmlEval::Skip;
            }
            m_reporter.Error(indices[d]->pos, EXmlMessage::IndexRange,
                             {std::to_string(v), base->name});
            return EXmlEval::Error;
        }
        // Row-major numbering. With lower bounds 0 and 1 and sizes 2 and 3, ch[1][2] gives 0 * 2 +
        // 1 = 1, then 1 * 3 + (2 - 1) = 4, so the channel is s->index + 4.
        flat = flat * s->dimSize[d] + (v - s->dimLow[d]);
    }
    channel = s->index + static_cast<int>(flat);
    return EXmlEval::Ok;
}

// Accepts a bare integer variable or clock and yields its index in the network's variable table.
// Everything else fails, with a message chosen by the form of the expression.
EXmlEval CXmlEvaluator::Target(const CXmlExpr& e, int& var) {
    if (e.op == EXmlOp::Name) {
        const CXmlSymbol* s = Lookup(e);
        if (!s || s->kind == EXmlSymbol::Invalid) return EXmlEval::Error;
        if (s->kind == EXmlSymbol::IntVar || s->kind == EXmlSymbol::Clock) {
            var = s->index;
            return EXmlEval::Ok;
        }
        m_reporter.Error(e.pos, EXmlMessage::NotAssignable, {e.name});
        return EXmlEval::Error;
    }
    if (e.op == EXmlOp::Member) {
        m_reporter.Unsupported(e.opPos, EXmlConstruct::Structs, e.name);
        return EXmlEval::Error;
    }
    if (e.op == EXmlOp::Index) {
        const CXmlExpr* base = &e;
        while (base->op == EXmlOp::Index) base = &base->args[0];
        if (base->op == EXmlOp::Name) {
            const CXmlSymbol* s = Lookup(*base);
            if (!s || s->kind == EXmlSymbol::Invalid) return EXmlEval::Error;
            m_reporter.Error(e.pos, EXmlMessage::NotArray, {base->name});
            return EXmlEval::Error;
        }
    }
    m_reporter.Error(e.pos, EXmlMessage::NotAssignable, {XmlWord(EXmlWord::Expression)});
    return EXmlEval::Error;
}

// Checks the value against the kind of target, then appends the update. A clock needs a constant,
// which may lead to a split; an integer variable may take any linear expression without clocks.
EXmlEval CXmlEvaluator::Store(int var, const CLinearExpr& value, CSourcePos pos,
                              std::vector<CUpdate>& out) {
    const std::string& name = m_network.variables[var].name;
    if (IsClock(var)) {
        // Checked ahead of NeedValue so that the message names the clock being reset, not the
        // clock found in the value.
        if (HasClock(value)) {
            m_reporter.Error(pos, EXmlMessage::ClockResetNotConstant, {name});
            return EXmlEval::Error;
        }
        if (!value.IsConstant()) return NeedValue(value, pos);
    } else {
        for (const CTerm& t : value.terms) {
            if (IsClock(t.var)) {
                m_reporter.Error(pos, EXmlMessage::ClockInValue, {m_network.variables[t.var].name});
                return EXmlEval::Error;
            }
        }
        // Recorded even when the value is constant, because a later non-constant assignment can
        // remove it from m_known and RequestSplit must still refuse the variable.
        m_assigned.insert(var);
        // Later updates read the new value: after "x = 2", "y = x * z" is stored as 2 * z. A
        // non-constant value must erase the old entry, or later reads of x would fold to a number
        // it no longer holds.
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
    return EXmlEval::Ok;
}

// Appends to out without clearing it, unlike Condition, so a list of updates can be gathered by
// calling this in source order. The right side is reduced before Store runs, so "x = x + 1" with x
// known as 3 reads 3 and then records 4.
EXmlEval CXmlEvaluator::Update(const CXmlExpr& e, std::vector<CUpdate>& out) {
    EXmlEval r = EXmlEval::Ok;
    int var = -1;
    CLinearExpr value;
    switch (e.op) {
        case EXmlOp::Assign:
            if ((r = Target(e.args[0], var)) != EXmlEval::Ok) return r;
            if ((r = Linear(e.args[1], value)) != EXmlEval::Ok) return r;
            return Store(var, value, e.pos, out);
        case EXmlOp::AddAssign:
        case EXmlOp::SubAssign:
        case EXmlOp::MulAssign:
        case EXmlOp::DivAssign:
        case EXmlOp::ModAssign:
        case EXmlOp::PreInc:
        case EXmlOp::PreDec:
        case EXmlOp::PostInc:
        case EXmlOp::PostDec: {
            if ((r = Target(e.args[0], var)) != EXmlEval::Ok) return r;
            CLinearExpr current;
            CLinearExpr operand;
            if ((r = Linear(e.args[0], current)) != EXmlEval::Ok) return r;
            EXmlOp op = EXmlOp::Add;
            // Prefix and postfix forms are treated alike, as adding or subtracting 1, because the
            // value of the expression itself is not used.
            if (e.op == EXmlOp::PreInc || e.op == EXmlOp::PostInc || e.op == EXmlOp::PreDec ||
                e.op == EXmlOp::PostDec) {
                operand.constant = 1;
                if (e.op == EXmlOp::PreDec || e.op == EXmlOp::PostDec) op = EXmlOp::Sub;
            } else {
                op = CompoundOp(e.op);
                if ((r = Linear(e.args[1], operand)) != EXmlEval::Ok) return r;
            }
            // Comes before Arith because the result could fold to a constant that Store would
            // accept: c *= 0 reduces to 0, yet it is still rejected for a clock.
            if (IsClock(var)) {
                m_reporter.Error(e.pos, EXmlMessage::ClockResetNotConstant,
                                 {m_network.variables[var].name});
                return EXmlEval::Error;
            }
            if ((r = Arith(op, current, operand, e.opPos, value)) != EXmlEval::Ok) return r;
            return Store(var, value, e.pos, out);
        }
        case EXmlOp::OtherAssign:
            m_reporter.Unsupported(e.opPos, EXmlConstruct::BitOperations);
            return EXmlEval::Error;
        case EXmlOp::Call:
            m_reporter.Unsupported(e.pos, EXmlConstruct::Functions, e.name);
            return EXmlEval::Error;
        default:
            m_reporter.Error(e.pos, EXmlMessage::NotUpdate);
            return EXmlEval::Error;
    }
}

}  // namespace tempa::compiler
