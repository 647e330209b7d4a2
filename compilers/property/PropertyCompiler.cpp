/*
 * Turns property lines into lists of atom terms that refer to the model by number.
 * CPropertyCompiler::Compile blanks the comments, splits the text into lines, picks the property
 * type from the leading quantifier or the "-->", and passes each formula through CExprParser to a
 * fresh CFormula. CFormula walks the tree, pushes negation down to the atoms, resolves names
 * through CModelNames and combines the pieces as CDnf values; TermsOf then makes the result
 * storable. An error in a formula drops only its own line, so later lines are still compiled.
 * ClockMaxima works on the finished properties.
 */
#include "compilers/property/PropertyCompiler.h"

#include <algorithm>
#include <limits>

#include "compilers/core/Dnf.h"
#include "compilers/core/ExprParser.h"
#include "compilers/core/Lexer.h"
#include "compilers/core/Linearizer.h"

namespace tempa::compiler {

namespace {

bool Fits32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// C++ division truncates toward zero, so with a remainder and differing signs the quotient is one
// too high: -7 / 2 gives -3 and is lowered to -4. b must not be zero; Comparison passes a
// coefficient above 1.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
// The ceiling is the negated floor of the negated dividend: for 7 and 2, FloorDiv(-7, 2) is -4, so
// the result is 4.
int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}

// Blanks out comments, keeping line feeds so that lines and columns stay put.
std::string StripComments(std::string_view text, bool& unclosed, CSourcePos& unclosedAt) {
    std::string out(text);
    unclosed = false;
    int line = 1, column = 1;
    for (size_t i = 0; i < out.size(); ++i) {
        // The column is not counted while blanking, because the loop stops at the line feed, which
        // resets it below. The line feed itself must survive, as it ends the property.
        if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            const CSourcePos at{line, column};
            const size_t end = out.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i) {
                if (out[i] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    out[i] = ' ';
                    ++column;
                }
            }
            if (end == std::string::npos) {
                unclosed = true;
                unclosedAt = at;
            }
            // i is already one past the comment; stepping back lets the ++i of the for loop land
            // on the next character. The continue skips the column count, which the loop above has
            // kept up to date.
            --i;
            continue;
        }
        if (i < out.size() && out[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return out;
}

// Converts one parsed formula, or its negation, into a CDnf. An object serves a single formula,
// since nothing here resets its flags. The result has meaning only when Failed() and Overflow()
// are both false: error paths return False merely as a filler.
class CFormula {
  public:
    CFormula(const CModelNames& names, const std::string& file, CDiagnostics& diags,
             bool allowDeadlock)
        : m_names(names), m_file(file), m_diags(diags), m_allowDeadlock(allowDeadlock) {}

    bool Failed() const { return m_failed; }
    bool Overflow() const { return m_overflow; }
    // Whether a 'deadlock' atom was converted.
    bool SawDeadlock() const { return m_sawDeadlock; }

    // neg asks for the negation of e. It is handed down the tree instead of being applied to a
    // finished CDnf, so only atoms end up negated: !(a && b) reaches the && with neg set and
    // becomes "not a or not b".
    CDnf Convert(const CExpr& e, bool neg) {
        if (m_failed) return CDnf::False();
        switch (e.kind) {
            case EExprKind::Bool:
            case EExprKind::Int:
                return Constant((e.value != 0) != neg);
            case EExprKind::Unary:
                if (e.op == "!") return Convert(e.kids[0], !neg);
                return Truth(e, neg);
            case EExprKind::Binary: {
                const std::string& o = e.op;
                if (o == "&&" || o == "||") {
                    // Negation swaps the connective: "&&" without neg and "||" with neg are
                    // conjunctions, the other two cases disjunctions.
                    const bool conj = (o == "&&") != neg;
                    CDnf a = Convert(e.kids[0], neg);
                    CDnf b = Convert(e.kids[1], neg);
                    return conj ? And(a, b) : Or(a, b);
                }
                if (o == "imply") {
                    // a imply b  ==  !a || b;  its negation  a && !b
                    CDnf a = Convert(e.kids[0], !neg);
                    CDnf b = Convert(e.kids[1], neg);
                    return neg ? And(a, b) : Or(a, b);
                }
                if (CLinearizer::IsComparison(e)) return Comparison(e, neg);
                return Truth(e, neg);
            }
            case EExprKind::Quantifier:
                return Quantifier(e, neg);
            case EExprKind::Name:
            case EExprKind::Member:
                return Reference(e, neg);
            case EExprKind::Index:
                return VariableTruth(e, neg);
            case EExprKind::Cond:
                Error(e.pos, EMessage::ConditionalInProperty);
                return CDnf::False();
            default:
                break;
        }
        Error(e.pos, EMessage::NotSupportedInProperty, {ExprText(e)});
        return CDnf::False();
    }

  private:
    // Only the first error of a formula is reported. Once m_failed is set, Convert returns at
    // once, so one mistake does not set off a trail of follow-up messages.
    void Error(CSourcePos pos, EMessage id, std::vector<std::string> args = {}) {
        if (m_failed) return;
        m_failed = true;
        m_diags.Error(m_file, pos, id, std::move(args));
    }

    static CDnf Constant(bool value) { return value ? CDnf::True() : CDnf::False(); }
    CDnf And(const CDnf& a, const CDnf& b) {
        return CDnf::And(a, b, CPropertyCompiler::kMaxTerms, m_overflow);
    }
    CDnf Or(const CDnf& a, const CDnf& b) {
        return CDnf::Or(a, b, CPropertyCompiler::kMaxTerms, m_overflow);
    }

    // The text of a process reference: P, P(1), P(1,2), P[1]; arguments are folded.
    bool ProcessName(const CExpr& e, std::string& out) {
        if (e.kind == EExprKind::Name) {
            out = e.name;
            return true;
        }
        if (e.kind == EExprKind::Call || e.kind == EExprKind::Index) {
            const bool call = e.kind == EExprKind::Call;
            std::string base;
            if (call)
                base = e.name;
            else if (!ProcessName(e.kids[0], base))
                return false;
            out = base + (call ? "(" : "[");
            // A call keeps its name in e.name and its arguments from kids[0] on; an index keeps
            // the indexed expression in kids[0], so its indices start at 1. With i bound to 2,
            // P(i, i + 1) becomes "P(2,3)", without blanks, and that spelling is what is looked up
            // in the model.
            const size_t first = call ? 0 : 1;
            for (size_t i = first; i < e.kids.size(); ++i) {
                int64_t v = 0;
                if (!Fold(e.kids[i], v)) return false;
                out += (i > first ? "," : "") + std::to_string(v);
            }
            out += call ? ")" : "]";
            return true;
        }
        Error(e.pos, EMessage::NotSupportedInProperty, {ExprText(e)});
        return false;
    }

    // Maps a reference to a constant or a variable, both for Reference and as the linearizer's
    // callback. A plain name found nowhere keeps the default kind, which lets Reference still try
    // it as a label; a rejection carries its message back to the caller.
    CResolved Resolve(const CExpr& e) {
        CResolved r;
        if (e.kind == EExprKind::Name) {
            // Searched from the back, so in nested quantifiers over the same name the innermost
            // one wins. Coming first, a bound variable also hides a model constant or variable of
            // that name.
            for (auto it = m_bound.rbegin(); it != m_bound.rend(); ++it)
                if (it->first == e.name) {
                    r.kind = CResolved::Constant;
                    r.value = it->second;
                    return r;
                }
            if (const auto* c = m_names.FindConstant(e.name)) {
                r.kind = CResolved::Constant;
                r.value = c->value;
                return r;
            }
            // FindVariable gives a 1-based id, with 0 for not found, while CResolved::var is a
            // 0-based index. Atoms use the id again, so Comparison adds the one back.
            if (const int id = m_names.FindVariable(e.name)) {
                r.kind = CResolved::Variable;
                r.var = id - 1;
                return r;
            }
            // 'deadlock' has no integer value, so it is rejected as an operand. Reference
            // recognises this rejection and makes an atom of it where the property type allows
            // one.
            if (e.name == "deadlock") {
                r.kind = CResolved::Rejected;
                r.message = CMessage{EMessage::Deadlock, {}};
            }
            return r;
        }
        if (e.kind == EExprKind::Member) {
            std::string proc;
            if (!ProcessName(e.kids[0], proc)) {
                r.kind = CResolved::Rejected;
                r.message = CMessage{EMessage::NotSupportedInProperty, {ExprText(e)}};
                return r;
            }
            if (const int id = m_names.FindVariable(proc + "." + e.name)) {
                r.kind = CResolved::Variable;
                r.var = id - 1;
                return r;
            }
            const int p = m_names.FindProcess(proc);
            r.kind = CResolved::Rejected;
            r.message = p ? CMessage{EMessage::LocationNotValue, {proc + "." + e.name}}
                          : CMessage{EMessage::UnknownProcess, {proc}};
            if (p) {
                const auto& locs = m_names.processes[p - 1].locations;
                const bool isLocation = std::any_of(
                    locs.begin(), locs.end(), [&](const auto& l) { return l.name == e.name; });
                if (!isLocation) r.message = CMessage{EMessage::NoLocationOrLabel, {proc, e.name}};
            }
            return r;
        }
        if (e.kind == EExprKind::Index) return Element(e);
        r.kind = CResolved::Rejected;
        r.message = CMessage{EMessage::NotSupportedInProperty, {ExprText(e)}};
        return r;
    }

    // An array element a[1], a[0][2], P.a[i], P(1).a[2]: the model compiler makes one
    // variable per element, named by its array with the indices ("P.a[2]"), so the
    // indices must fold to constants (bound variables and model constants included).
    CResolved Element(const CExpr& e) {
        CResolved r;
        r.kind = CResolved::Rejected;
        std::vector<const CExpr*> indices;
        const CExpr* base = &e;
        while (base->kind == EExprKind::Index) {
            // The outermost node holds the last index, so the list fills from last to first and is
            // read backwards below: a[0][2] collects 2, then 0, and is spelled "a[0][2]" again.
            for (size_t i = base->kids.size(); i-- > 1;) indices.push_back(&base->kids[i]);
            base = &base->kids[0];
        }
        std::string name;
        if (base->kind == EExprKind::Name) {
            name = base->name;
        } else if (base->kind == EExprKind::Member) {
            if (!ProcessName(base->kids[0], name)) {
                r.message = CMessage{EMessage::NotSupportedInProperty, {ExprText(e)}};
                return r;
            }
            name += "." + base->name;
        } else {
            r.message = CMessage{EMessage::NotArray, {ExprText(*base)}};
            return r;
        }
        const std::string array = name;
        for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
            int64_t v = 0;
            if (!IndexValue(**it, v)) {
                r.message = CMessage{EMessage::IndexNotConstant, {ExprText(**it), ExprText(e)}};
                return r;
            }
            name += "[" + std::to_string(v) + "]";
        }
        if (const int id = m_names.FindVariable(name)) {
            r.kind = CResolved::Variable;
            r.var = id - 1;
            return r;
        }
        // A variable whose name starts with "a[" shows that a is an array, so the index must be
        // out of range: a[5] is then reported with "[5]" and "a". The bracket in the prefix keeps
        // ab[0] from counting as an element of a.
        const std::string prefix = array + "[";
        const bool isArray = std::any_of(
            m_names.variables.begin(), m_names.variables.end(),
            [&](const auto& v) { return v.name.compare(0, prefix.size(), prefix) == 0; });
        r.message = isArray ? CMessage{EMessage::IndexRange, {name.substr(array.size()), array}}
                            : CMessage{EMessage::NotArray, {array}};
        return r;
    }

    // x folded to a constant without reporting: an index that does not fold is reported
    // once, as such, by the caller.
    bool IndexValue(const CExpr& x, int64_t& out) {
        // Whatever the linearizer reports goes into scratch and is dropped on return. A variable
        // term left over also means failure, so a[v] is refused even when v is a known variable.
        CDiagnostics scratch;
        CLinearizer lin(m_file, scratch, [this](const CExpr& y) { return Resolve(y); });
        CLinearExpr value;
        if (!lin.ToLinear(x, value) || !value.terms.empty()) return false;
        out = value.constant;
        return true;
    }

    CLinearizer Linearizer() {
        // The callback captures this and so sees m_bound as it stands when a name is resolved.
        // That is how the current value of a quantified variable gets into index and bound
        // arithmetic.
        return CLinearizer(m_file, m_diags, [this](const CExpr& x) { return Resolve(x); });
    }

    bool Fold(const CExpr& e, int64_t& out) {
        const int before = m_diags.ErrorCount();
        const bool ok = Linearizer().ToConstant(e, out);
        // The linearizer reports straight into m_diags and bypasses Error, so the failure is
        // recognised by the grown count. Without this, Convert would carry on and report more for
        // the same formula.
        if (!ok && m_diags.ErrorCount() > before) m_failed = true;
        return ok;
    }

    // An integer-valued expression in a condition: e != 0.
    CDnf Truth(const CExpr& e, bool neg) {
        CExpr zero;
        zero.kind = EExprKind::Int;
        zero.pos = e.pos;
        CExpr cmp;
        cmp.kind = EExprKind::Binary;
        cmp.op = "!=";
        cmp.pos = e.pos;
        // The built comparison takes the same path as a written one, with the same checks and
        // rounding: the condition 2 * v is handled as 2 * v != 0 and ends up as the atom v != 0.
        cmp.kids = {e, zero};
        return Comparison(cmp, neg);
    }

    CDnf Comparison(const CExpr& e, bool neg) {
        CComparison c;
        const int before = m_diags.ErrorCount();
        if (!Linearizer().ToComparison(e, c)) {
            if (m_diags.ErrorCount() > before) m_failed = true;
            return CDnf::False();
        }
        // With no variable left, as in 3 < 5, the comparison is decided here and becomes a
        // constant, flipped when neg is set.
        if (c.terms.empty()) return Constant(ConstantHolds(c) != neg);
        if (c.terms.size() > 1) {
            Error(e.pos, EMessage::AtomTwoVariables, {ExprText(e)});
            return CDnf::False();
        }
        const int id = c.terms[0].var + 1;
        const bool clock = m_names.variables[id - 1].clock;
        int64_t coef = c.terms[0].coef;
        ERel rel = c.rel;
        int64_t bound = c.bound;
        // Multiplying both sides by -1 mirrors the relation: -v < -3 becomes v > 3. The division
        // below relies on a positive coefficient.
        if (coef < 0) {
            coef = -coef;
            bound = -bound;
            rel = Swapped(rel);
        }
        // The rounding below is exact only for integers. A clock also takes values between them,
        // so 2 * x < 7 is not the same as x < 4 and is rejected instead.
        if (clock && coef != 1) {
            Error(e.pos, EMessage::AtomClockCoefficient, {ExprText(e)});
            return CDnf::False();
        }
        // For 2 * v against 7: v < 4, v <= 3, v > 3 and v >= 4, so < and >= round up while <= and
        // > round down. 2 * v == 7 has no integer solution and becomes constant false, != 7
        // constant true, each flipped by neg.
        if (coef != 1) {
            // coef * v rel bound over the integers, as v rel' bound'.
            switch (rel) {
                case ERel::Eq:
                case ERel::Ne:
                    if (bound % coef != 0) return Constant((rel == ERel::Ne) != neg);
                    bound /= coef;
                    break;
                case ERel::Lt:
                    bound = CeilDiv(bound, coef);
                    break;
                case ERel::Le:
                    bound = FloorDiv(bound, coef);
                    break;
                case ERel::Gt:
                    bound = FloorDiv(bound, coef);
                    break;
                case ERel::Ge:
                    bound = CeilDiv(bound, coef);
                    break;
            }
        }
        // Checked after the division, because only the final bound is stored: 4 * v <= 8000000000
        // passes as v <= 2000000000. The cast to int below depends on this test.
        if (!Fits32(bound)) {
            Error(e.pos, EMessage::ConstantTooLarge, {std::to_string(bound)});
            return CDnf::False();
        }
        CPropAtom a;
        a.kind = clock ? EAtomKind::Clock : EAtomKind::Int;
        a.var = id;
        a.rel = rel;
        a.num = static_cast<int>(bound);
        // The relation stays as written and the negation is kept in the flag, so "not v < 4" is
        // stored as a negated "<" and not as ">=".
        a.negated = neg;
        return CDnf::Literal(a);
    }

    CDnf LocationAtom(int p, int l, bool neg) {
        CPropAtom a;
        a.kind = EAtomKind::Location;
        a.process = p;
        a.location = l;
        a.negated = neg;
        return CDnf::Literal(a);
    }

    // Process p at any location carrying label (as a disjunction, or its negation).
    CDnf Label(int p, const std::string& label, bool neg, bool& found) {
        // Starts from the neutral value of the connective. If locations 2 and 4 of process 1 carry
        // the label, the result is "P1 at 2 or P1 at 4", and negated "not P1 at 2 and not P1 at
        // 4".
        CDnf out = neg ? CDnf::True() : CDnf::False();
        const auto& locs = m_names.processes[p - 1].locations;
        for (size_t l = 0; l < locs.size(); ++l) {
            const auto& labels = locs[l].labels;
            if (std::find(labels.begin(), labels.end(), label) == labels.end()) continue;
            // Set but never cleared here, so a caller can pass one flag through several processes.
            found = true;
            CDnf atom = LocationAtom(p, static_cast<int>(l) + 1, neg);
            out = neg ? And(out, atom) : Or(out, atom);
        }
        return out;
    }

    // Converts a name or P.x used as a condition. For P.x a variable wins over a location and a
    // location over a label. A bare name is first taken as whatever Resolve knows, and only
    // otherwise as a label, which then covers the locations of all processes.
    CDnf Reference(const CExpr& e, bool neg) {
        if (e.kind == EExprKind::Member) {
            std::string proc;
            if (!ProcessName(e.kids[0], proc)) return CDnf::False();
            if (m_names.FindVariable(proc + "." + e.name)) return VariableTruth(e, neg);
            const int p = m_names.FindProcess(proc);
            if (!p) {
                Error(e.kids[0].pos, EMessage::UnknownProcess, {proc});
                return CDnf::False();
            }
            const auto& locs = m_names.processes[p - 1].locations;
            for (size_t l = 0; l < locs.size(); ++l)
                if (locs[l].name == e.name) return LocationAtom(p, static_cast<int>(l) + 1, neg);
            bool found = false;
            CDnf out = Label(p, e.name, neg, found);
            // Without a matching location, out is just the neutral constant. Checking found keeps
            // a misspelled name from passing as a formula that is simply false, or true when
            // negated.
            if (!found) Error(e.pos, EMessage::NoLocationOrLabel, {proc, e.name});
            return out;
        }
        const CResolved r = Resolve(e);
        if (r.kind == CResolved::Constant) return Constant((r.value != 0) != neg);
        if (r.kind == CResolved::Variable) return VariableTruth(e, neg);
        if (r.kind == CResolved::Rejected && m_allowDeadlock && e.kind == EExprKind::Name &&
            e.name == "deadlock") {
            m_sawDeadlock = true;
            CPropAtom a;
            a.kind = EAtomKind::Deadlock;
            a.negated = neg;
            return CDnf::Literal(a);
        }
        if (r.kind == CResolved::Rejected) {
            Error(e.pos, r.message.id, r.message.args);
            return CDnf::False();
        }
        bool found = false;
        CDnf out = neg ? CDnf::True() : CDnf::False();
        for (size_t p = 1; p <= m_names.processes.size(); ++p) {
            CDnf part = Label(static_cast<int>(p), e.name, neg, found);
            out = neg ? And(out, part) : Or(out, part);
        }
        if (!found) Error(e.pos, EMessage::UnknownName, {e.name});
        return out;
    }

    // Stops a bare clock before Truth could turn it into x != 0. Anything else goes on to Truth,
    // where the linearizer resolves the reference again.
    CDnf VariableTruth(const CExpr& e, bool neg) {
        const CResolved r = Resolve(e);
        if (r.kind == CResolved::Variable && m_names.variables[r.var].clock) {
            Error(e.pos, EMessage::ClockAsCondition, {ExprText(e)});
            return CDnf::False();
        }
        return Truth(e, neg);
    }

    CDnf Quantifier(const CExpr& e, bool neg) {
        const CExpr& type = e.kids[0];
        int64_t lo = 0, hi = 0;
        if (type.kind == EExprKind::Range) {
            if (!Fold(type.kids[0], lo) || !Fold(type.kids[1], hi)) return CDnf::False();
        } else if (type.name == "bool") {
            lo = 0;
            hi = 1;
        } else if (const CNetRange* r = m_names.FindRange(type.name)) {
            lo = r->min;
            hi = r->max;
        } else {
            Error(type.pos, EMessage::UnknownType, {type.name});
            return CDnf::False();
        }
        // An empty range is an error here; otherwise the loop would not run, making forall true
        // and exists false without a word.
        if (hi < lo) {
            Error(type.pos, EMessage::TypeWithoutValues, {ExprText(type)});
            return CDnf::False();
        }
        // hi - lo is one less than the number of values, so int[0,65533] with its 65534 values is
        // the widest range from 0 that passes, and int[0,65534] is refused.
        if (hi - lo >= 65534) {
            Error(type.pos, EMessage::QuantifiedRangeTooLarge, {ExprText(type)});
            return CDnf::False();
        }
        // forall is a conjunction over the values, exists a disjunction; negation swaps.
        const bool conj = (e.op == "forall") != neg;
        CDnf out = conj ? CDnf::True() : CDnf::False();
        // The body is converted afresh for each value, because its names and indices resolve
        // differently: forall (i : int[0,2]) a[i] == 0 becomes a[0] == 0 and a[1] == 0 and a[2] ==
        // 0. Failure or overflow ends the expansion early, as the result is then discarded.
        for (int64_t v = lo; v <= hi && !m_failed && !m_overflow; ++v) {
            m_bound.emplace_back(e.name, v);
            CDnf body = Convert(e.kids[1], neg);
            // Removed before the next value is bound, so that m_bound holds exactly one entry per
            // enclosing quantifier.
            m_bound.pop_back();
            out = conj ? And(out, body) : Or(out, body);
        }
        return out;
    }

    const CModelNames& m_names;
    // A reference to the file name held by CPropertyCompiler, which outlives the CFormula objects
    // that Compile creates per formula.
    const std::string& m_file;
    CDiagnostics& m_diags;
    std::vector<std::pair<std::string, int64_t>> m_bound;  // innermost last
    bool m_allowDeadlock = false;
    bool m_sawDeadlock = false;
    bool m_failed = false;
    // Handed to every And and Or of the conversion. Compile turns it into a single TooManyTerms
    // error instead of storing a cut-off result.
    bool m_overflow = false;
};

std::string_view TrimText(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The terms a file holds for dnf: a formula that is always true needs an atom to be
// written, "P1 at 1 or not P1 at 1".
std::vector<std::vector<CPropAtom>> TermsOf(const CDnf& dnf) {
    if (!dnf.IsTrue()) return dnf.Terms();
    CPropAtom at;
    at.kind = EAtomKind::Location;
    at.process = 1;
    at.location = 1;
    std::vector<std::vector<CPropAtom>> terms{{at}};
    // The first term already holds its own copy of at, so setting the flag now affects only the
    // second term.
    at.negated = true;
    terms.push_back({at});
    return terms;
}

}  // namespace

CPropertyCompiler::CPropertyCompiler(const CModelNames& names, const std::string& file,
                                     CDiagnostics& diags)
    : m_names(names), m_file(file), m_diags(diags) {}

bool CPropertyCompiler::Compile(std::string_view text, std::vector<CCompiledProperty>& out) {
    const int before = m_diags.ErrorCount();
    bool unclosed = false;
    CSourcePos unclosedAt;
    const std::string clean = StripComments(text, unclosed, unclosedAt);
    // Compilation goes on with the rest blanked out, so errors in front of the open comment are
    // reported in the same run; the final count still makes the result false.
    if (unclosed) m_diags.Error(m_file, unclosedAt, EMessage::UnclosedComment);

    int lineNo = 0;
    size_t start = 0;
    while (start < clean.size()) {
        size_t end = clean.find('\n', start);
        if (end == std::string::npos) end = clean.size();
        const std::string_view line(clean.data() + start, end - start);
        start = end + 1;
        ++lineNo;
        std::vector<CToken> tokens = CLexer::Tokenize(line, {lineNo, 1});
        // One token means only the End token: the line is blank or held nothing but a comment.
        if (tokens.size() == 1) continue;

        const CSourcePos pos = tokens[0].pos;
        CCompiledProperty prop;
        prop.pos = pos;
        // Copied, because line is a view into clean, which is gone once Compile returns. Comments
        // inside the line appear as blanks in this text.
        prop.text = std::string(TrimText(line));
        // Converts tokens (End-terminated) into the DNF of the formula or of its negation.
        auto convert = [&](std::vector<CToken> part, bool neg, bool allowDeadlock,
                           bool& sawDeadlock, std::vector<std::vector<CPropAtom>>& terms) {
            CExprParser parser(std::move(part), m_file, m_diags);
            CExpr formula;
            if (!parser.ParseWhole(formula)) return false;
            CFormula conv(m_names, m_file, m_diags, allowDeadlock);
            const CDnf dnf = conv.Convert(formula, neg);
            if (conv.Failed()) return false;
            if (conv.Overflow()) {
                // Reported at the first token of the property, since the number of terms results
                // from the whole formula and not from one spot in it.
                m_diags.Error(m_file, pos, EMessage::TooManyTerms, {std::to_string(kMaxTerms)});
                return false;
            }
            sawDeadlock = conv.SawDeadlock();
            terms = TermsOf(dnf);
            return true;
        };
        // Zero stands for no arrow. A line whose only "-->" is its first token therefore goes to
        // the quantifier check and is reported there.
        size_t arrow = 0;
        for (size_t i = 0; i < tokens.size(); ++i)
            if (tokens[i].kind == ETok::Op && tokens[i].text == "-->") {
                if (arrow) {
                    m_diags.Error(m_file, tokens[i].pos, EMessage::LeadsTo);
                    goto nextLine;
                }
                arrow = i;
            }
        if (arrow) {
            // phi --> psi: kept as phi and not psi (a run from a phi-state that never
            // reaches psi refutes it).
            std::vector<CToken> left(tokens.begin(), tokens.begin() + static_cast<long>(arrow));
            // The parser expects a terminated list, so the left half gets a copy of the End token;
            // the right half already includes it. For "a --> b" the arrow is at 1, the left half
            // is a, End and the right half b, End.
            left.push_back(tokens.back());
            std::vector<CToken> right(tokens.begin() + static_cast<long>(arrow) + 1, tokens.end());
            bool dl = false;
            if (!convert(std::move(left), false, false, dl, prop.terms) ||
                !convert(std::move(right), true, false, dl, prop.second))
                continue;
            prop.type = kTypeLeadsTo;
            out.push_back(std::move(prop));
            continue;
        }
        {
            auto is = [&](size_t i, ETok kind, const char* want) {
                return i < tokens.size() && tokens[i].kind == kind && tokens[i].text == want;
            };
            const bool e = is(0, ETok::Ident, "E"), a = is(0, ETok::Ident, "A");
            // The brackets are matched as two separate tokens. Since is() checks the index first,
            // a line with too few tokens just fails the test, and one that passes has at least
            // three tokens to skip for the body.
            const bool diamond = is(1, ETok::Op, "<") && is(2, ETok::Op, ">");
            const bool box = is(1, ETok::Op, "[") && is(2, ETok::Op, "]");
            if (!((e || a) && (diamond || box))) {
                m_diags.Error(m_file, pos, EMessage::NoQuantifier);
                continue;
            }
            // E<> and A[] can be settled by looking at single states. The flag doubles as
            // allowDeadlock below, which is why the atom is refused in A<> and E[].
            const bool safety = (e && diamond) || (a && box);
            const std::vector<CToken> body(tokens.begin() + 3, tokens.end());
            // A<> phi is kept as not phi (a run that stays there refutes it); A[] phi with
            // 'deadlock' as not phi too (a state where it holds refutes it).
            bool dl = false;
            // Only A<> is negated at this point: A<> p stores the terms of "not p", while E<> p,
            // A[] p and E[] p store those of p. The body is copied into the call because A[] may
            // need it a second time.
            if (!convert(body, a && !safety, safety, dl, prop.terms)) continue;
            // Whether 'deadlock' occurs is known only after the conversion. A[] with the atom is
            // therefore converted once more with neg set, and this overwrites the terms stored by
            // the first pass.
            if (!safety)
                prop.type = a ? kTypeEventually : kTypeAlways;
            else if (!dl)
                prop.type = e ? kTypeReach : kTypeInvariant;
            else if (e)
                prop.type = kTypeReachDeadlock;
            else if (!convert(body, true, true, dl, prop.terms))
                continue;
            else
                prop.type = kTypeInvDeadlock;
            out.push_back(std::move(prop));
        }
    // Target for leaving the line from inside the token loop. C++ forbids jumping forward past an
    // initialised variable that is still in scope at the label, so the locals of the quantifier
    // case sit in a block of their own.
    nextLine:;
    }
    return m_diags.ErrorCount() == before;
}

std::map<int, int> CPropertyCompiler::ClockMaxima(
    const CModelNames& names, const std::vector<CCompiledProperty>& properties) {
    std::map<int, int> out;
    // Each clock gets an entry, even if no property mentions it. It starts from modelCeiling and
    // not from the stored max, so a Max raised by earlier properties does not carry over.
    for (size_t v = 0; v < names.variables.size(); ++v)
        if (names.variables[v].clock)
            out[static_cast<int>(v) + 1] = names.variables[v].modelCeiling;
    // Values are only ever raised: with a ceiling of 5, an atom x <= 7 in these terms gives 8, and
    // x <= 3 leaves 5. The bound is tested against the largest int first because adding 1 to it
    // would overflow.
    for (const CCompiledProperty& p : properties)
        for (const auto& term : p.terms)
            for (const CPropAtom& a : term)
                if (a.kind == EAtomKind::Clock && out.count(a.var) &&
                    a.num < std::numeric_limits<int>::max())
                    out[a.var] = std::max(out[a.var], a.num + 1);
    return out;
}

}  // namespace tempa::compiler
