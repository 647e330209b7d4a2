#pragma once
// The syntax tree of an expression, a condition, a statement or a property formula, as
// CExprParser builds it. Front ends turn trees into the network's linear forms with
// CLinearizer; the property compiler expands and normalises formula trees itself.

#include <cstdint>
#include <string>
#include <vector>

#include "compilers/core/Network.h"

namespace tempa::compiler {

enum class EExprKind {
    Int,         // value
    Bool,        // value 1 true, 0 false
    Name,        // name
    Unary,       // op "-", "+", "!"; kids[0]
    Binary,      // op "+", "-", "*", "/", "%", "==", "!=", "<", "<=", ">", ">=", "&&",
                 // "||", "imply" (the keywords and/or/not arrive as "&&", "||", "!")
    Cond,        // kids[0] ? kids[1] : kids[2]
    Call,        // name(kids...)
    Index,       // kids[0][kids[1]]
    Member,      // kids[0].name
    Quantifier,  // op "forall" / "exists", name the bound variable, kids[0] its type
                 // (a Range or a Name), kids[1] the body
    Range,       // int[kids[0], kids[1]]
    Assign,      // op "=", ":=", "+=", "-=", "++", "--"; kids[0] target, kids[1] value
                 // (absent for "++" and "--")
};

struct CExpr {
    EExprKind kind = EExprKind::Int;
    std::string op;
    std::string name;
    int64_t value = 0;
    std::vector<CExpr> kids;
    CSourcePos pos;  // where the construct starts (the operator for Binary)
    // The keyword the source used when it differs from op ("and", "or", "not").
    std::string spelling;
};

// The tree written back as source text, fully parenthesised where needed, for messages
// ("P(1).x", "a[i]", "x + 1").
std::string ExprText(const CExpr& e);

}  // namespace tempa::compiler
