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
            if (into.terms[i].coef == 0) into.terms.erase(into.terms.begin() + i);
        }
        if (!merged && scaled != 0) into.terms.push_back({scaled, t.var});
    }
    return true;
}

bool Scaled(const CLinearExpr& e, int64_t factor, CLinearExpr& out) {
    out = CLinearExpr();
    return AddScaled(out, e, factor);
}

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
}

void CEvaluator::SetKnown(int var, int64_t value) {
    m_known[var] = value;
}

void CEvaluator::SetDecided(const CLinearExpr& d, bool holds) {
    m_decided.emplace_back(d, holds);
}

namespace {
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

EEval CEvaluator::Decide(const CLinearExpr& d, CSourcePos pos, bool& holds) {
    if (d.IsConstant()) {
        holds = d.constant <= 0;
        return EEval::Ok;
    }
    for (const auto& [known, value] : m_decided)
        if (SameLinear(known, d)) {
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
    if (m_mode != EMode::Edge) {
        m_reporter.Error(pos, EMessage::NotLinear);
        return EEval::Error;
    }
    // The guard of a copy reads the values before the jump: a difference over a
    // variable that an earlier assignment of the jump changed cannot stand in it.
    for (const CTerm& t : d.terms) {
        if (m_assigned.count(t.var)) {
            m_reporter.Error(pos, EMessage::ValueAfterAssignment,
                             {m_network.variables[t.var].name});
            return EEval::Error;
        }
    }
    m_splitVar = -1;
    m_splitOnDifference = true;
    m_splitDifference = d;
    m_splitPos = pos;
    return EEval::Split;
}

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

EEval CEvaluator::RequestSplit(int var, CSourcePos pos) {
    const std::string& name = m_network.variables[var].name;
    if (m_mode != EMode::Edge) {
        m_reporter.Error(pos, EMessage::NotLinear);
        return EEval::Error;
    }
    if (m_assigned.count(var)) {
        m_reporter.Error(pos, EMessage::ValueAfterAssignment, {name});
        return EEval::Error;
    }
    m_splitVar = var;
    m_splitOnDifference = false;
    m_splitPos = pos;
    return EEval::Split;
}

// e is not constant but its value is needed: split on its first integer variable.
EEval CEvaluator::NeedValue(const CLinearExpr& e, CSourcePos pos) {
    for (const CTerm& t : e.terms) {
        if (IsClock(t.var)) {
            m_reporter.Error(pos, EMessage::ClockInValue, {m_network.variables[t.var].name});
            return EEval::Error;
        }
    }
    return RequestSplit(e.terms.front().var, pos);
}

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

EEval CEvaluator::Arith(EOp op, const CLinearExpr& a, const CLinearExpr& b, CSourcePos pos,
                        CLinearExpr& out) {
    if (op == EOp::Add || op == EOp::Sub) {
        out = a;
        return AddScaled(out, b, op == EOp::Add ? 1 : -1) ? EEval::Ok : Overflow(pos);
    }
    if (op == EOp::Mul) {
        if (a.IsConstant()) return Scaled(b, a.constant, out) ? EEval::Ok : Overflow(pos);
        if (b.IsConstant()) return Scaled(a, b.constant, out) ? EEval::Ok : Overflow(pos);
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
            if (x == std::numeric_limits<int64_t>::min() && y == -1) return Overflow(pos);
            r = op == EOp::Div ? x / y : x % y;
            break;
        case EOp::Shl:
        case EOp::Shr:
            if (y < 0 || y > 62) return Overflow(pos);
            if (op == EOp::Shr) {
                r = x >> y;
            } else {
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

EEval CEvaluator::Truth(const CExpr& e, bool& out) {
    CLinearExpr lin;
    const EEval r = Linear(e, lin);
    if (r != EEval::Ok) return r;
    if (!lin.IsConstant()) return NeedValue(lin, e.pos);
    out = lin.constant != 0;
    return EEval::Ok;
}

EEval CEvaluator::Linear(const CExpr& e, CLinearExpr& out) {
    out = CLinearExpr();
    EEval r = EEval::Ok;
    switch (e.op) {
        case EOp::Number:
            out.constant = e.value;
            return EEval::Ok;
        case EOp::Name: {
            const CSymbol* s = Lookup(e);
            if (!s) return EEval::Error;
            switch (s->kind) {
                case ESymbol::Constant:
                    out.constant = s->value;
                    return EEval::Ok;
                case ESymbol::IntVar:
                case ESymbol::Clock: {
                    if (m_mode == EMode::Constant) {
                        m_reporter.Error(e.pos, EMessage::NotConstant);
                        return EEval::Error;
                    }
                    auto known = m_known.find(s->index);
                    if (known != m_known.end()) {
                        m_usedKnown = true;
                        out.constant = known->second;
                    } else {
                        out.terms.push_back({1, s->index});
                    }
                    return EEval::Ok;
                }
                case ESymbol::Invalid:
                    return EEval::Error;
                default:
                    m_reporter.Error(e.pos, EMessage::NotValue, {e.name});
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
            return Linear(e.args[c ? 1 : 2], out);
        }
        case EOp::Min:
        case EOp::Max: {
            CLinearExpr a;
            CLinearExpr b;
            if ((r = Linear(e.args[0], a)) != EEval::Ok) return r;
            if ((r = Linear(e.args[1], b)) != EEval::Ok) return r;
            CLinearExpr d = a;
            if (!AddScaled(d, b, -1)) return Overflow(e.opPos);
            bool aNotAbove = false;
            if ((r = Decide(d, e.opPos, aNotAbove)) != EEval::Ok) return r;
            out = (e.op == EOp::Min) == aNotAbove ? std::move(a) : std::move(b);
            return EEval::Ok;
        }
        case EOp::Index: {
            const CExpr* base = &e;
            while (base->op == EOp::Index) base = &base->args[0];
            if (base->op == EOp::Name) {
                const CSymbol* s = Lookup(*base);
                if (!s) return EEval::Error;
                if (s->kind == ESymbol::Invalid) return EEval::Error;
                if (s->kind == ESymbol::IntArray || s->kind == ESymbol::ConstArray) {
                    int64_t flat = 0;
                    if ((r = Element(e, s, flat)) != EEval::Ok) return r;
                    if (s->kind == ESymbol::ConstArray) {
                        out.constant = s->values[static_cast<std::size_t>(flat)];
                        return EEval::Ok;
                    }
                    if (m_mode == EMode::Constant) {
                        m_reporter.Error(e.pos, EMessage::NotConstant);
                        return EEval::Error;
                    }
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
                m_reporter.Error(
                    e.pos, s->kind == ESymbol::Channel ? EMessage::NotValue : EMessage::NotArray,
                    {base->name});
                return EEval::Error;
            }
            m_reporter.Error(e.pos, EMessage::NotArray, {Word(EWord::Expression)});
            return EEval::Error;
        }
        case EOp::Call:
            m_reporter.Unsupported(e.pos, EConstruct::Functions, e.name);
            return EEval::Error;
        case EOp::Member:
            m_reporter.Unsupported(e.opPos, EConstruct::Structs, e.name);
            return EEval::Error;
        case EOp::Forall:
        case EOp::Exists:
            m_reporter.Unsupported(e.pos, EConstruct::Quantifiers);
            return EEval::Error;
        case EOp::Sum:
            m_reporter.Unsupported(e.pos, EConstruct::Sums);
            return EEval::Error;
        default:
            break;
    }
    if (IsAssignmentOp(e.op)) {
        m_reporter.Error(e.opPos, EMessage::AssignInExpression);
        return EEval::Error;
    }
    // A condition used as a number: 1 or 0, so it must fold.
    bool truth = false;
    if (IsRelational(e.op)) {
        CLinearExpr a;
        CLinearExpr b;
        if ((r = Linear(e.args[0], a)) != EEval::Ok) return r;
        if ((r = Linear(e.args[1], b)) != EEval::Ok) return r;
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
        const bool decided = e.op == EOp::And ? !a : e.op == EOp::Or ? a : !a;
        if (decided) {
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
        m_mode = EMode::Constant;
        r = Constant(e.args[1], lo);
        if (r == EEval::Ok) r = Constant(e.args[2], hi);
        m_mode = mode;
        if (r != EEval::Ok) return r;
    }
    if (hi - lo >= kMaxQuantified) {
        m_reporter.Error(e.pos, EMessage::TooMany,
                         {std::to_string(kMaxQuantified), Word(EWord::QuantifiedValues)});
        return EEval::Error;
    }
    return EEval::Ok;
}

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
            CDnf right;
            if ((r = Cond(e.args[0], negateLeft, out)) != EEval::Ok) return r;
            if ((r = Cond(e.args[1], negate, right)) != EEval::Ok) return r;
            return Combine(out, std::move(right), isConj, e.opPos);
        }
        case EOp::Cond: {
            // (c && a) || (!c && b)
            CDnf c;
            CDnf notC;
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
            const bool conjunction = (e.op == EOp::Forall) != negate;
            if (conjunction) out.emplace_back();  // the empty conjunction is true
            const CScope* outer = m_scope;
            for (int64_t v = lo; v <= hi && r == EEval::Ok; ++v) {
                CScope inner(outer);
                CSymbol bound;
                bound.kind = ESymbol::Constant;
                bound.value = v;
                inner.Add(e.name, bound);
                m_scope = &inner;
                CDnf part;
                r = Cond(e.args[0], negate, part);
                m_scope = outer;
                if (r == EEval::Ok) r = Combine(out, std::move(part), conjunction, e.pos);
            }
            return r;
        }
        case EOp::Number:
            if ((e.value != 0) != negate) out.emplace_back();
            return EEval::Ok;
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
    if (HasClock(lin)) return NeedValue(lin, e.pos);
    const CComparison c = MakeComparison(lin, negate ? ERel::Eq : ERel::Ne, CLinearExpr(), e.pos);
    if (c.terms.empty()) {
        if (ConstantHolds(c)) out.emplace_back();
    } else {
        out.push_back({c});
    }
    return EEval::Ok;
}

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
    if (c.terms.empty()) {
        if (ConstantHolds(c)) out.emplace_back();
        return EEval::Ok;
    }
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

EEval CEvaluator::Element(const CExpr& e, const CSymbol*& array, int64_t& flat) {
    std::vector<const CExpr*> indices;
    const CExpr* base = &e;
    while (base->op == EOp::Index) {
        indices.insert(indices.begin(), &base->args[1]);
        base = &base->args[0];
    }
    if (base->op != EOp::Name) {
        m_reporter.Error(e.pos, EMessage::NotArray, {Word(EWord::Expression)});
        return EEval::Error;
    }
    const CSymbol* s = Lookup(*base);
    if (!s || s->kind == ESymbol::Invalid) return EEval::Error;
    array = s;
    if (indices.size() != s->dimLow.size()) {
        if (s->dimLow.empty())
            m_reporter.Error(e.pos, EMessage::NotArray, {base->name});
        else
            m_reporter.Error(e.pos, EMessage::IndexCount,
                             {base->name, std::to_string(s->dimLow.size())});
        return EEval::Error;
    }
    flat = 0;
    for (std::size_t d = 0; d < indices.size(); ++d) {
        CLinearExpr lin;
        m_usedKnown = false;
        EEval r = Linear(*indices[d], lin);
        if (r != EEval::Ok) return r;
        if (!lin.IsConstant()) return NeedValue(lin, indices[d]->pos);
        const int64_t v = lin.constant;
        if (v < s->dimLow[d] || v - s->dimLow[d] >= s->dimSize[d]) {
            if (m_usedKnown) {
                m_skipped = base->name;
                return EEval::Skip;
            }
            m_reporter.Error(indices[d]->pos, EMessage::IndexRange,
                             {std::to_string(v), base->name});
            return EEval::Error;
        }
        flat = flat * s->dimSize[d] + (v - s->dimLow[d]);
    }
    return EEval::Ok;
}

EEval CEvaluator::Channel(const CExpr& e, int& channel) {
    const CExpr* base = &e;
    while (base->op == EOp::Index) base = &base->args[0];
    if (base->op != EOp::Name) {
        m_reporter.Error(e.pos, EMessage::NotChannel, {Word(EWord::Expression)});
        return EEval::Error;
    }
    const CSymbol* s = Lookup(*base);
    if (!s || s->kind == ESymbol::Invalid) return EEval::Error;
    if (s->kind != ESymbol::Channel) {
        m_reporter.Error(e.pos, EMessage::NotChannel, {base->name});
        return EEval::Error;
    }
    int64_t flat = 0;
    const EEval r = Element(e, s, flat);
    if (r != EEval::Ok) return r;
    channel = s->index + static_cast<int>(flat);
    return EEval::Ok;
}

EEval CEvaluator::Target(const CExpr& e, int& var) {
    if (e.op == EOp::Name) {
        const CSymbol* s = Lookup(e);
        if (!s || s->kind == ESymbol::Invalid) return EEval::Error;
        if (s->kind == ESymbol::IntVar || s->kind == ESymbol::Clock) {
            var = s->index;
            return EEval::Ok;
        }
        m_reporter.Error(e.pos, EMessage::NotAssignable, {e.name});
        return EEval::Error;
    }
    if (e.op == EOp::Member) {
        m_reporter.Unsupported(e.opPos, EConstruct::Structs, e.name);
        return EEval::Error;
    }
    if (e.op == EOp::Index) {
        const CExpr* base = &e;
        while (base->op == EOp::Index) base = &base->args[0];
        if (base->op == EOp::Name) {
            const CSymbol* s = Lookup(*base);
            if (!s || s->kind == ESymbol::Invalid) return EEval::Error;
            if (s->kind == ESymbol::IntArray) {
                int64_t flat = 0;
                const EEval r = Element(e, s, flat);
                if (r == EEval::Ok) var = s->index + static_cast<int>(flat);
                return r;
            }
            m_reporter.Error(e.pos, EMessage::NotArray, {base->name});
            return EEval::Error;
        }
    }
    m_reporter.Error(e.pos, EMessage::NotAssignable, {Word(EWord::Expression)});
    return EEval::Error;
}

EEval CEvaluator::Store(int var, const CLinearExpr& value, CSourcePos pos,
                        std::vector<CUpdate>& out) {
    const std::string& name = m_network.variables[var].name;
    if (IsClock(var)) {
        if (HasClock(value)) {
            m_reporter.Error(pos, EMessage::ClockResetNotConstant, {name});
            return EEval::Error;
        }
        if (!value.IsConstant()) return NeedValue(value, pos);
    } else {
        for (const CTerm& t : value.terms) {
            if (IsClock(t.var)) {
                m_reporter.Error(pos, EMessage::ClockInValue, {m_network.variables[t.var].name});
                return EEval::Error;
            }
        }
        m_assigned.insert(var);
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

namespace {

// Assignments whose value is their target's new value, so that they may stand on the
// right of another assignment.
bool IsChainable(EOp op) {
    switch (op) {
        case EOp::Assign:
        case EOp::AddAssign:
        case EOp::SubAssign:
        case EOp::MulAssign:
        case EOp::DivAssign:
        case EOp::ModAssign:
        case EOp::PreInc:
        case EOp::PreDec:
            return true;
        default:
            return false;
    }
}

}  // namespace

EEval CEvaluator::Update(const CExpr& e, std::vector<CUpdate>& out) {
    EEval r = EEval::Ok;
    int var = -1;
    CLinearExpr value;
    switch (e.op) {
        case EOp::Assign:
            if ((r = Target(e.args[0], var)) != EEval::Ok) return r;
            if (IsChainable(e.args[1].op)) {
                // a = b = v: b first, then a takes b's new value (a clock's reset value).
                int inner = -1;
                if ((r = Target(e.args[1].args[0], inner)) != EEval::Ok) return r;
                if ((r = Update(e.args[1], out)) != EEval::Ok) return r;
                if (IsClock(inner)) {
                    value = out.back().value;
                } else {
                    value.terms.push_back({1, inner});
                }
                return Store(var, value, e.pos, out);
            }
            if ((r = Linear(e.args[1], value)) != EEval::Ok) return r;
            return Store(var, value, e.pos, out);
        case EOp::AddAssign:
        case EOp::SubAssign:
        case EOp::MulAssign:
        case EOp::DivAssign:
        case EOp::ModAssign:
        case EOp::PreInc:
        case EOp::PreDec:
        case EOp::PostInc:
        case EOp::PostDec: {
            if ((r = Target(e.args[0], var)) != EEval::Ok) return r;
            CLinearExpr current;
            CLinearExpr operand;
            if ((r = Linear(e.args[0], current)) != EEval::Ok) return r;
            EOp op = EOp::Add;
            if (e.op == EOp::PreInc || e.op == EOp::PostInc || e.op == EOp::PreDec ||
                e.op == EOp::PostDec) {
                operand.constant = 1;
                if (e.op == EOp::PreDec || e.op == EOp::PostDec) op = EOp::Sub;
            } else {
                op = CompoundOp(e.op);
                if ((r = Linear(e.args[1], operand)) != EEval::Ok) return r;
            }
            if (IsClock(var)) {
                m_reporter.Error(e.pos, EMessage::ClockResetNotConstant,
                                 {m_network.variables[var].name});
                return EEval::Error;
            }
            if ((r = Arith(op, current, operand, e.opPos, value)) != EEval::Ok) return r;
            return Store(var, value, e.pos, out);
        }
        case EOp::OtherAssign:
            m_reporter.Unsupported(e.opPos, EConstruct::BitOperations);
            return EEval::Error;
        case EOp::Call:
            m_reporter.Unsupported(e.pos, EConstruct::Functions, e.name);
            return EEval::Error;
        default:
            m_reporter.Error(e.pos, EMessage::NotUpdate);
            return EEval::Error;
    }
}

}  // namespace tempa::compiler::xml
