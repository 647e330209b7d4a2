// The expression parser of the TChecker text and property front ends: how its
// precedence tables group operators, shown through the fully parenthesised text.
#include <gtest/gtest.h>

#include "compilers/core/ExprParser.h"

namespace tempa::compiler {
namespace {

// Shows how the parser grouped text: the tokens are parsed as one whole expression and printed
// back with parentheses around binary and conditional nodes. A parse that fails gives "error", and
// its diagnostics are dropped.
std::string Grouped(const std::string& text) {
    CDiagnostics diags;
    CExprParser parser(CLexer::Tokenize(text, {1, 1}), "t", diags);
    CExpr e;
    if (!parser.ParseWhole(e)) return "error";
    return ExprText(e);
}

TEST(ExprParser, GroupsBinaryOperatorsByPrecedenceAndAssociativity) {
    // Operators appear in both orders, as in "a + b * c" and "a * b + c", so that grouping by
    // position cannot pass for precedence. Word operators bind weaker than symbols: "a and b == c
    // || d" keeps "(b == c) || d" together. "(not a and b)" negates a alone.
    const struct {
        const char* text;
        const char* grouped;
    } kCases[] = {
        {"a + b * c", "(a + (b * c))"},
        {"a * b + c", "((a * b) + c)"},
        {"a - b - c", "((a - b) - c)"},
        {"a / b % c", "((a / b) % c)"},
        {"a < b + 1 == c", "((a < (b + 1)) == c)"},
        {"a == b != c", "((a == b) != c)"},
        {"a || b && c == d", "(a || (b && (c == d)))"},
        {"a && b || c", "((a && b) || c)"},
        {"x > 1 && -y <= 2", "((x > 1) && (-y <= 2))"},
        {"a || b ? c : d", "((a || b) ? c : d)"},
        {"a or b and c", "(a or (b and c))"},
        {"a and b or c", "((a and b) or c)"},
        {"not a and b", "(not a and b)"},
        {"a imply b imply c", "(a imply (b imply c))"},
        {"a or b imply c and d", "((a or b) imply (c and d))"},
        {"a and b == c || d", "(a and ((b == c) || d))"},
        {"a imply", "error"},
        {"a + * b", "error"},
    };
    for (const auto& c : kCases) EXPECT_EQ(Grouped(c.text), c.grouped) << c.text;
}

}  // namespace
}  // namespace tempa::compiler
