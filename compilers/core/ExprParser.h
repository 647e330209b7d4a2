#pragma once
// A recursive-descent parser over CLexer tokens for expressions, conditions, statements
// and property formulas. Precedence, loosest first: imply; or; and; not, forall/exists;
// ?:; ||; &&; == !=; < <= > >=; + -; * / %; unary - + !; postfix call, index, member.
// The body of forall/exists reaches as far right as possible. The first syntax error is
// reported into the diagnostics and ends the parse.

#include <string>
#include <vector>

#include "compilers/core/Diagnostics.h"
#include "compilers/core/Expr.h"
#include "compilers/core/Lexer.h"

namespace tempa::compiler {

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
    bool Imply(CExpr& out);
    bool OrKw(CExpr& out);
    bool AndKw(CExpr& out);
    bool NotKw(CExpr& out);
    bool Quantifier(CExpr& out);
    bool Type(CExpr& out);
    bool Cond(CExpr& out);
    bool Or(CExpr& out);
    bool And(CExpr& out);
    bool Eq(CExpr& out);
    bool Rel(CExpr& out);
    bool Add(CExpr& out);
    bool Mul(CExpr& out);
    bool Unary(CExpr& out);
    bool Postfix(CExpr& out);
    bool Primary(CExpr& out);
    void Error(CSourcePos pos, std::string message);
    static CExpr MakeBinary(std::string op, CSourcePos pos, CExpr left, CExpr right,
                            std::string spelling = {});

    std::vector<CToken> m_tokens;
    size_t m_at = 0;
    const std::string m_file;
    CDiagnostics& m_diags;
    bool m_failed = false;
};

}  // namespace tempa::compiler
