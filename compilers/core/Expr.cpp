/*
 * Renders a tree by recursion: a node's case joins its own op, name or value with the text of its
 * children. Nothing is resolved or changed, so the result reflects the tree alone.
 */
#include "compilers/core/Expr.h"

namespace tempa::compiler {

std::string ExprText(const CExpr& e) {
    // A child that is not there gives empty text instead of a read past the end of kids.
    auto kid = [&](size_t i) { return i < e.kids.size() ? ExprText(e.kids[i]) : std::string(); };
    switch (e.kind) {
        case EExprKind::Int:
            return std::to_string(e.value);
        case EExprKind::Bool:
            return e.value ? "true" : "false";
        case EExprKind::Name:
            return e.name;
        case EExprKind::Unary:
            // A keyword needs the blank: "not" over a gives "not a", while "!" gives "!a".
            return (e.spelling.empty() ? e.op : e.spelling + " ") + kid(0);
        case EExprKind::Binary: {
            const std::string op = e.spelling.empty() ? e.op : e.spelling;
            // The parentheses show the grouping of the tree: a + b * c prints as (a + (b * c)).
            return "(" + kid(0) + " " + op + " " + kid(1) + ")";
        }
        case EExprKind::Cond:
            return "(" + kid(0) + " ? " + kid(1) + " : " + kid(2) + ")";
        case EExprKind::Call: {
            std::string s = e.name + "(";
            for (size_t i = 0; i < e.kids.size(); ++i) s += (i ? "," : "") + kid(i);
            return s + ")";
        }
        case EExprKind::Index:
            return kid(0) + "[" + kid(1) + "]";
        case EExprKind::Member:
            return kid(0) + "." + e.name;
        case EExprKind::Quantifier:
            return e.op + " (" + e.name + " : " + kid(0) + ") " + kid(1);
        case EExprKind::Range:
            return "int[" + kid(0) + "," + kid(1) + "]";
        case EExprKind::Assign:
            return kid(0) + " " + e.op + (e.kids.size() > 1 ? " " + kid(1) : "");
    }
    return "";
}

}  // namespace tempa::compiler
