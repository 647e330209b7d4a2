/*
 * Folds expression trees bottom-up into linear forms. ToLinear does the arithmetic and asks the
 * resolver about names; ToConstant and ToComparison build on it, and ToConjunction splits a
 * condition at "&&" and hands the pieces to ToComparison. A false result means that an error has
 * been added to the diagnostics, so callers need not report it again. Unlike the parser, the class
 * keeps no failed state, so one object can convert many expressions and report an error for each.
 */
#include "compilers/core/Linearizer.h"

namespace tempa::compiler {

namespace {
// The construct UnsupportedInCondition names for "?:".
const char* const kCondConstruct = "conditional expression '?:'";
}  // namespace

// diags is kept by reference and must outlive this object; the file name is copied.
CLinearizer::CLinearizer(const std::string& file, CDiagnostics& diags, CNameResolver resolver)
    : m_file(file), m_diags(diags), m_resolver(std::move(resolver)) {}

void CLinearizer::Error(CSourcePos pos, EMessage id, std::vector<std::string> args) {
    m_diags.Error(m_file, pos, id, std::move(args));
}

bool CLinearizer::IsComparison(const CExpr& e) {
    if (e.kind != EExprKind::Binary) return false;
    const std::string& o = e.op;
    return o == "==" || o == "!=" || o == "<" || o == "<=" || o == ">" || o == ">=";
}

// Any text that is not listed gives Eq, so the operator has to be known as a comparison first.
// ToComparison makes sure of that with IsComparison.
ERel CLinearizer::RelOf(const std::string& op) {
    if (op == "<") return ERel::Lt;
    if (op == "<=") return ERel::Le;
    if (op == ">") return ERel::Gt;
    if (op == ">=") return ERel::Ge;
    if (op == "!=") return ERel::Ne;
    return ERel::Eq;
}

// Recurses over the arithmetic nodes and stops at the first error. After a false result out may
// hold part of a subexpression and must not be used.
bool CLinearizer::ToLinear(const CExpr& e, CLinearExpr& out) {
    // Clears earlier contents, so the cases below need to set only the parts they produce.
    out = CLinearExpr{};
    switch (e.kind) {
        case EExprKind::Int:
            out.constant = e.value;
            return true;
        case EExprKind::Bool:
            Error(e.pos, EMessage::NotIntegerExpression, {ExprText(e)});
            return false;
        case EExprKind::Name:
        case EExprKind::Member:
        case EExprKind::Call:
        case EExprKind::Index: {
            // The resolver gets the whole node. The arguments of a call and the index of an array
            // are not converted here; their meaning is up to the resolver.
            const CResolved r = m_resolver(e);
            switch (r.kind) {
                case CResolved::Variable:
                    // A variable x becomes 1 * x, with the constant left at 0.
                    out.terms.push_back({1, r.var});
                    return true;
                case CResolved::Constant:
                    out.constant = r.value;
                    return true;
                case CResolved::Rejected:
                    Error(e.pos, r.message.id, r.message.args);
                    return false;
                case CResolved::Unknown:
                    break;
            }
            Error(e.pos, EMessage::UnknownName, {ExprText(e)});
            return false;
        }
        case EExprKind::Unary: {
            if (e.op == "!") {
                Error(e.pos, EMessage::NotIntegerExpression, {ExprText(e)});
                return false;
            }
            if (!ToLinear(e.kids[0], out)) return false;
            // Unary "+" needs no step, since the operand is already in out.
            if (e.op == "-") out.Scale(-1);
            return true;
        }
        case EExprKind::Binary: {
            const std::string& o = e.op;
            if (o != "+" && o != "-" && o != "*" && o != "/" && o != "%") {
                Error(e.pos, EMessage::NotIntegerExpression, {ExprText(e)});
                return false;
            }
            CLinearExpr a, b;
            // The second operand is not converted when the first fails, so one arithmetic
            // expression yields one error, even in "unknown1 + unknown2".
            if (!ToLinear(e.kids[0], a) || !ToLinear(e.kids[1], b)) return false;
            if (o == "+" || o == "-") {
                out = std::move(a);
                out.Add(b, o == "+" ? 1 : -1);
                return true;
            }
            if (o == "*") {
                // One factor has to be constant, or the result would not be linear.
                if (!a.IsConstant() && !b.IsConstant()) {
                    Error(e.pos, EMessage::ProductOfVariables, {ExprText(e)});
                    return false;
                }
                // Puts the constant factor into b: for 2 * (x + 3), a becomes x + 3 and b becomes
                // 2, and scaling gives 2 * x + 6. When both are constant the swap does no harm, as
                // 2 * 3 is simply 3 scaled by 2.
                if (a.IsConstant()) std::swap(a, b);
                out = std::move(a);
                out.Scale(b.constant);
                return true;
            }
            // Both operands must be constant, so even x / 1 is rejected. After this check only
            // out.constant has to be written.
            if (!a.IsConstant() || !b.IsConstant()) {
                Error(e.pos, EMessage::DivisionOfVariable, {o, ExprText(e)});
                return false;
            }
            // Has to come before the division below, because dividing an integer by zero is
            // undefined in C++. With constants -7 and 2 the quotient is -3 and the remainder -1.
            if (b.constant == 0) {
                Error(e.pos, EMessage::DivisionByZeroIn, {ExprText(e)});
                return false;
            }
            // C semantics: the quotient truncates toward zero, the remainder has the
            // sign of the dividend.
            out.constant = o == "/" ? a.constant / b.constant : a.constant % b.constant;
            return true;
        }
        case EExprKind::Cond:
            Error(e.pos, EMessage::UnsupportedInCondition, {kCondConstruct, "linear expression"});
            return false;
        case EExprKind::Quantifier:
            Error(e.pos, EMessage::QuantifierOutsideProperty, {e.op});
            return false;
        case EExprKind::Assign:
            Error(e.pos, EMessage::AssignmentInsideExpression, {ExprText(e)});
            return false;
        // A range is a quantifier's type and has no value, so it leaves the switch and gets the
        // general error below.
        case EExprKind::Range:
            break;
    }
    Error(e.pos, EMessage::NotIntegerExpression, {ExprText(e)});
    return false;
}

// Folds through ToLinear, so names the resolver reports as constants are allowed: with N = 4, N *
// 2 + 1 gives 9. out is written only on success.
bool CLinearizer::ToConstant(const CExpr& e, int64_t& out) {
    CLinearExpr l;
    if (!ToLinear(e, l)) return false;
    if (!l.IsConstant()) {
        Error(e.pos, EMessage::NotConstantExpression, {ExprText(e)});
        return false;
    }
    out = l.constant;
    return true;
}

// Both sides may contain variables. The position handed on is that of the comparison operator, and
// out is untouched on failure.
bool CLinearizer::ToComparison(const CExpr& e, CComparison& out) {
    if (!IsComparison(e)) {
        Error(e.pos, EMessage::NotComparison, {ExprText(e)});
        return false;
    }
    CLinearExpr a, b;
    if (!ToLinear(e.kids[0], a) || !ToLinear(e.kids[1], b)) return false;
    out = MakeComparison(a, RelOf(e.op), b, e.pos);
    return true;
}

// Appends in source order: "x > 0 && (y < 5 && z == 1)" adds three comparisons from left to right.
// On failure out may already hold the comparisons that did convert, so the caller has to discard
// the list.
bool CLinearizer::ToConjunction(const CExpr& e, const char* what, std::vector<CComparison>& out) {
    // "true" adds no comparison, so an empty list stands for a condition that always holds.
    // "false" passes the tests below and is reported by ToComparison as not a comparison.
    if (e.kind == EExprKind::Bool && e.value == 1) return true;
    if (e.kind == EExprKind::Binary && e.op == "&&") {
        // Both halves are converted before the results are combined. Writing the calls directly
        // around && would skip the right half after an error on the left and hide its messages.
        const bool left = ToConjunction(e.kids[0], what, out);
        const bool right = ToConjunction(e.kids[1], what, out);
        return left && right;
    }
    // The logical forms are caught here so that the message can name the construct and the place;
    // ToComparison would say only that this is no comparison. An "or" in the source is quoted as
    // "or", not as "||".
    if (e.kind == EExprKind::Binary && (e.op == "||" || e.op == "imply")) {
        const std::string construct =
            e.op == "imply" ? "implication 'imply'"
                            : "disjunction '" + (e.spelling.empty() ? e.op : e.spelling) + "'";
        Error(e.pos, EMessage::UnsupportedInCondition, {construct, what});
        return false;
    }
    if (e.kind == EExprKind::Unary && e.op == "!") {
        const std::string construct = "negation '" + (e.spelling.empty() ? e.op : e.spelling) + "'";
        Error(e.pos, EMessage::UnsupportedInCondition, {construct, what});
        return false;
    }
    if (e.kind == EExprKind::Cond) {
        Error(e.pos, EMessage::UnsupportedInCondition, {kCondConstruct, what});
        return false;
    }
    if (e.kind == EExprKind::Quantifier) {
        Error(e.pos, EMessage::QuantifierOutsideProperty, {e.op});
        return false;
    }
    CComparison c;
    // Whatever is left must be a single comparison. A bare variable or a sum is reported there.
    if (!ToComparison(e, c)) return false;
    out.push_back(std::move(c));
    return true;
}

}  // namespace tempa::compiler
