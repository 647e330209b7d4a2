#pragma once
// A recursive-descent parser over CLexer tokens for expressions, conditions, statements
// and property formulas. Precedence, loosest first: imply; or; and; not, forall/exists;
// ?:; ||; &&; == !=; < <= > >=; + -; * / %; unary - + !; postfix call, index, member.
// The binary levels are two precedence tables (imply to and; || to *), each parsed by
// one precedence-climbing function.
// The body of forall/exists reaches as far right as possible. The first syntax error is
// reported into the diagnostics and ends the parse.

#include <span>
#include <string>
#include <vector>

#include "compilers/core/Diagnostics.h"
#include "compilers/core/Expr.h"
#include "compilers/core/Lexer.h"

namespace tempa::compiler {

// One row of a precedence table of binary operators (the tables are in ExprParser.cpp).
struct CBinaryOperator;

class CExprParser {
  public:
    // tokens as CLexer::Tokenize makes them (ending with End); errors name file.
    CExprParser(std::vector<CToken> tokens, const std::string& file, CDiagnostics& diags);

    // One expression that uses every token. false after reporting an error.
    bool ParseWhole(CExpr& out);
    // A sequence of statements separated by ";" (a trailing ";" and "nop" statements are
    // allowed), using every token. Each statement is an Assign node.
    bool ParseStatements(std::vector<CExpr>& out);

    // Building blocks for front ends with their own declaration syntax.
    bool ParseExpression(CExpr& out);  // one expression; stops before the first token
                                       // that cannot continue it
    bool ParseStatement(CExpr& out);
    const CToken& Peek(size_t ahead = 0) const;
    bool IsOp(const char* op, size_t ahead = 0) const;
    bool IsKeyword(const char* word, size_t ahead = 0) const;
    const CToken& Next();
    // Consumes op or reports "expected 'op'".
    bool Expect(const char* op);
    bool AtEnd() const { return Peek().kind == ETok::End; }
    // Reports an error at token t: "unexpected ..." naming it.
    void Unexpected(const CToken& t);
    bool Failed() const { return m_failed; }

  private:
    using Operand = bool (CExprParser::*)(CExpr&);
    // The loosest level: the keyword operators over NotKw.
    bool Imply(CExpr& out);
    // Operands of operand joined by the operators of table whose level is at least
    // minLevel (precedence climbing).
    bool Binary(CExpr& out, std::span<const CBinaryOperator> table, int minLevel, Operand operand);
    bool NotKw(CExpr& out);
    bool Quantifier(CExpr& out);
    bool Type(CExpr& out);
    bool Cond(CExpr& out);
    bool Unary(CExpr& out);
    bool Postfix(CExpr& out);
    bool Primary(CExpr& out);
    void Error(CSourcePos pos, EMessage id, std::vector<std::string> args = {});
    static CExpr MakeBinary(std::string op, CSourcePos pos, CExpr left, CExpr right,
                            std::string spelling = {});

    std::vector<CToken> m_tokens;
    size_t m_at = 0;
    const std::string m_file;
    CDiagnostics& m_diags;
    bool m_failed = false;
};

}  // namespace tempa::compiler
