#pragma once
// The parser of the texts inside an XML model: global, local and system declarations,
// template parameters, and the guard, invariant, synchronisation and assignment
// labels. It builds the syntax tree of Syntax.h without resolving names; syntax
// errors and the constructs that are rejected by their form alone (structs,
// priorities, ...) are reported at their token's position in the file.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "compilers/xml/Lexer.h"
#include "compilers/xml/Reporter.h"
#include "compilers/xml/Syntax.h"
#include "compilers/xml/Text.h"

namespace tempa::compiler::xml {

// One row of a precedence table of binary operators (the tables are in Parser.cpp).
struct CBinaryOp;

class CParser {
  public:
    static constexpr int kMaxDepth = 500;    // height of an expression tree
    static constexpr int kMaxNesting = 100;  // parentheses, brackets, prefixes

    // Tokenises text at once (reporting lexical errors); text and reporter must
    // outlive the parser. Each of the operations below reads the whole text, appends
    // what it parsed to out and returns false when it reported an error.
    CParser(const CText& text, CReporter& reporter);

    // A sequence of declarations; with systemText also instantiations
    // ("P1 = T(1);") and the system line ("system P1, P2;"). A statement with an error
    // is skipped up to its ";" (or the "}" closing its body) and parsing goes on.
    bool Declarations(std::vector<CStatement>& out, bool systemText);
    // A comma-separated parameter list ("const int[0,3] id, chan &c"); empty text is
    // an empty list.
    bool Parameters(std::vector<CParameter>& out);
    // One expression filling the whole text (a guard or an invariant); out is left
    // empty for a blank text.
    bool Expression(std::vector<CExpr>& out);
    // A comma-separated list of expressions (an assignment label).
    bool Updates(std::vector<CExpr>& out);
    // "channel!" or "channel?" where channel is a name with optional indices; out gets
    // the channel expression, send whether it was "!".
    bool Sync(std::vector<CExpr>& out, bool& send, CSourcePos& pos);
    // A select label: a comma-separated list of "name : type".
    bool Selects(std::vector<CSelectSyntax>& out);

  private:
    const CToken& Peek(std::size_t ahead = 0) const;
    bool Is(std::string_view text, std::size_t ahead = 0) const;
    bool IsName(std::size_t ahead = 0) const;
    bool Accept(std::string_view text);
    bool Expect(std::string_view text);
    bool ExpectName(std::string& name, CSourcePos& pos);
    void ErrorExpected(const char* what);
    CSourcePos PosOf(const CToken& t) const { return m_text.Pos(t.index); }
    CSourcePos Here() const { return PosOf(Peek()); }
    bool AtEnd() const { return Peek().kind == EToken::End; }
    void SkipStatement();
    void SkipBalanced();

    bool Statement(std::vector<CStatement>& out, bool systemText);
    // The declarators of a variable declaration whose type st already holds, up to ";".
    bool Variables(CStatement& st);
    // A function definition after its result type (st.type): name, parameters, body.
    // After an error in the body it sets m_recovered and goes on after the body.
    bool Function(CStatement& st);
    // Whether the next tokens start a declaration of local variables.
    bool StartsDeclaration() const;
    // One statement of a function body.
    bool Stmt(CStmt& s);
    // "for (...)" after the keyword: a range loop or a C loop.
    bool For(CStmt& s);
    bool SystemLine(CStatement& st);
    bool Instantiation(CStatement& st);
    bool Type(CType& type);
    // "{ type name; ... }" after "struct": the fields into type.
    bool StructFields(CType& type);
    bool Declarator(CDeclarator& d, bool allowInit);
    // "{ e, { e, e }, ... }": every element, nested lists flattened in order.
    bool InitList(std::vector<CExpr>& out);

    bool Assignment(CExpr& e);
    using Operand = bool (CParser::*)(CExpr&);
    // The loosest level: the keyword operators over TextNot.
    bool Imply(CExpr& e);
    bool TextNot(CExpr& e);
    bool Conditional(CExpr& e);
    // Operands of operand joined by the operators of table whose level is at least
    // minLevel (precedence climbing); each node starts where its left operand does.
    bool Binary(CExpr& e, std::span<const CBinaryOp> table, int minLevel, Operand operand);
    bool Unary(CExpr& e);
    bool Postfix(CExpr& e);
    bool Primary(CExpr& e);
    bool Quantifier(CExpr& e, EOp op);
    // Sets node's depth from its operands; reports and returns false when it exceeds
    // kMaxDepth, so that no later recursion over the tree can exhaust the stack.
    bool Deep(CExpr& node);

    const CText& m_text;
    CReporter& m_reporter;
    std::vector<CToken> m_tokens;
    std::size_t m_at = 0;
    bool m_lexOk = true;
    int m_nesting = 0;
    bool m_recovered = false;  // an error was reported and parsing resumed after it
};

}  // namespace tempa::compiler::xml
