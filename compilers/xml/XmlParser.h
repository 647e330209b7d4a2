#pragma once
// The parser of the texts inside an XML model: global, local and system declarations,
// template parameters, and the guard, invariant, synchronisation and assignment
// labels. It builds the syntax tree of XmlSyntax.h without resolving names; syntax
// errors and the constructs that are rejected by their form alone (functions,
// structs, priorities, ...) are reported at their token's position in the file.

#include <cstddef>
#include <string>
#include <vector>

#include "compilers/xml/XmlLexer.h"
#include "compilers/xml/XmlReporter.h"
#include "compilers/xml/XmlSyntax.h"
#include "compilers/xml/XmlText.h"

namespace tempa::compiler {

class CXmlParser {
  public:
    static constexpr int kMaxDepth = 500;    // height of an expression tree
    static constexpr int kMaxNesting = 100;  // parentheses, brackets, prefixes

    // Tokenises text at once (reporting lexical errors); text and reporter must
    // outlive the parser. Each of the operations below reads the whole text, appends
    // what it parsed to out and returns false when it reported an error.
    CXmlParser(const CXmlText& text, CXmlReporter& reporter);

    // A sequence of declarations; with systemText also instantiations
    // ("P1 = T(1);") and the system line ("system P1, P2;"). A statement with an error
    // is skipped up to its ";" (or the "}" closing its body) and parsing goes on.
    bool Declarations(std::vector<CXmlStatement>& out, bool systemText);
    // A comma-separated parameter list ("const int[0,3] id, chan &c"); empty text is
    // an empty list.
    bool Parameters(std::vector<CXmlParameter>& out);
    // One expression filling the whole text (a guard or an invariant); out is left
    // empty for a blank text.
    bool Expression(std::vector<CXmlExpr>& out);
    // A comma-separated list of expressions (an assignment label).
    bool Updates(std::vector<CXmlExpr>& out);
    // "channel!" or "channel?" where channel is a name with optional indices; out gets
    // the channel expression, send whether it was "!".
    bool Sync(std::vector<CXmlExpr>& out, bool& send, CSourcePos& pos);

  private:
    const CXmlToken& Peek(std::size_t ahead = 0) const;
    bool Is(std::string_view text, std::size_t ahead = 0) const;
    bool IsName(std::size_t ahead = 0) const;
    bool Accept(std::string_view text);
    bool Expect(std::string_view text);
    bool ExpectName(std::string& name, CSourcePos& pos);
    void ErrorExpected(const char* what);
    CSourcePos PosOf(const CXmlToken& t) const { return m_text.Pos(t.index); }
    CSourcePos Here() const { return PosOf(Peek()); }
    bool AtEnd() const { return Peek().kind == EXmlToken::End; }
    void SkipStatement();
    void SkipBalanced();

    bool Statement(std::vector<CXmlStatement>& out, bool systemText);
    bool SystemLine(CXmlStatement& st);
    bool Instantiation(CXmlStatement& st);
    bool Type(CXmlType& type);
    bool Declarator(CXmlDeclarator& d, bool allowInit);

    bool Assignment(CXmlExpr& e);
    bool Imply(CXmlExpr& e);
    bool TextOr(CXmlExpr& e);
    bool TextAnd(CXmlExpr& e);
    bool TextNot(CXmlExpr& e);
    bool Conditional(CXmlExpr& e);
    bool Binary(CXmlExpr& e, int level);
    bool Unary(CXmlExpr& e);
    bool Postfix(CXmlExpr& e);
    bool Primary(CXmlExpr& e);
    bool Quantifier(CXmlExpr& e, EXmlOp op);
    // Sets node's depth from its operands; reports and returns false when it exceeds
    // kMaxDepth, so that no later recursion over the tree can exhaust the stack.
    bool Deep(CXmlExpr& node);

    const CXmlText& m_text;
    CXmlReporter& m_reporter;
    std::vector<CXmlToken> m_tokens;
    std::size_t m_at = 0;
    bool m_lexOk = true;
    int m_nesting = 0;
};

}  // namespace tempa::compiler
