/*
 * Parses one text of an XML model by recursive descent into statements, parameters or expression
 * trees. The constructor splits the text into tokens once; the parsing methods then share the
 * cursor m_at, which only moves forward, with Peek looking ahead where one token cannot decide. A
 * parsing method that returns false has had its problem reported, so callers just pass the failure
 * up, and only Declarations recovers and goes on with the next statement. Expressions descend from
 * Assignment through the word operators, "?:" and the binary levels to Primary, each step handling
 * operators that bind tighter than those of its caller.
 */
#include "compilers/xml/XmlParser.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace tempa::compiler {

namespace {

// One row for each binary operator written with symbols; "and", "or" and "imply" bind weaker than
// these and have their own methods.
struct CBinaryOp {
    std::string_view text;
    EXmlOp op;
    // A higher level binds tighter; operators on the same level group from the left.
    int level;
};

// C precedence from "||" (level 0) up to "*" (level 9).
constexpr CBinaryOp kBinaryOps[] = {
    {"||", EXmlOp::Or, 0},    {"&&", EXmlOp::And, 1},   {"|", EXmlOp::BitOr, 2},
    {"^", EXmlOp::BitXor, 3}, {"&", EXmlOp::BitAnd, 4}, {"==", EXmlOp::Eq, 5},
    {"!=", EXmlOp::Ne, 5},    {"<", EXmlOp::Lt, 6},     {"<=", EXmlOp::Le, 6},
    {">=", EXmlOp::Ge, 6},    {">", EXmlOp::Gt, 6},     {"<<", EXmlOp::Shl, 7},
    {">>", EXmlOp::Shr, 7},   {"+", EXmlOp::Add, 8},    {"-", EXmlOp::Sub, 8},
    {"*", EXmlOp::Mul, 9},    {"/", EXmlOp::Div, 9},    {"%", EXmlOp::Mod, 9},
};
// Must equal the highest level in kBinaryOps: Binary goes on to Unary above it, so operators on a
// higher level would never be matched.
constexpr int kTopLevel = 9;

// Is compares whole tokens, so "=" cannot match the start of "==" and the order of the rows does
// not matter. The bitwise and shift forms share OtherAssign, so the tree no longer tells them
// apart; only opPos still points at the operator.
constexpr struct {
    std::string_view text;
    EXmlOp op;
} kAssignOps[] = {
    {"=", EXmlOp::Assign},       {":=", EXmlOp::Assign},       {"+=", EXmlOp::AddAssign},
    {"-=", EXmlOp::SubAssign},   {"*=", EXmlOp::MulAssign},    {"/=", EXmlOp::DivAssign},
    {"%=", EXmlOp::ModAssign},   {"&=", EXmlOp::OtherAssign},  {"|=", EXmlOp::OtherAssign},
    {"^=", EXmlOp::OtherAssign}, {"<<=", EXmlOp::OtherAssign}, {">>=", EXmlOp::OtherAssign},
};

// Names that start a type rather than name one.
constexpr std::string_view kTypePrefixes[] = {"const", "urgent", "broadcast", "meta", "hybrid"};

// pos is where the whole expression starts and opPos where its operator stands; in "a + b" they
// are the positions of "a" and "+". Leaves and prefix operators pass the same position twice.
CXmlExpr Node(EXmlOp op, CSourcePos pos, CSourcePos opPos) {
    CXmlExpr e;
    e.op = op;
    e.pos = pos;
    e.opPos = opPos;
    return e;
}

// Counts one level of recursion of the parser while it lives.
class CNest {
  public:
    explicit CNest(int& level) : m_level(level) { ++m_level; }
    // Runs on every return path, so the count is balanced again after a failed parse too.
    ~CNest() { --m_level; }
    // A copy would lower the level twice for a single increment.
    CNest(const CNest&) = delete;
    CNest& operator=(const CNest&) = delete;

  private:
    int& m_level;
};

}  // namespace

// Sets the depth of node from its operands, so it must run after they are parsed and attached. A
// chain such as "a + b + c" is built in a loop and gets one level deeper per operator without any
// nested call, so m_nesting cannot see it; this check limits such trees. A node without operands,
// such as the call "f()", gets depth 1.
bool CXmlParser::Deep(CXmlExpr& node) {
    int below = 0;
    for (const CXmlExpr& a : node.args) below = std::max(below, a.depth);
    node.depth = below + 1;
    if (node.depth <= kMaxDepth) return true;
    m_reporter.Error(node.pos, EXmlMessage::TooDeep, {std::to_string(kMaxDepth)});
    return false;
}

CXmlParser::CXmlParser(const CXmlText& text, CXmlReporter& reporter)
    : m_text(text), m_reporter(reporter) {
    // The result is kept rather than acted on here: Declarations still parses the tokens it got
    // but ends in false, while the other entry points give up at once.
    m_lexOk = CXmlLexer::Tokenize(text, reporter, m_tokens);
}

// Past the end this yields the last token again, so looking ahead needs no range check by the
// caller. It relies on m_tokens not being empty.
const CXmlToken& CXmlParser::Peek(std::size_t ahead) const {
    const std::size_t i = m_at + ahead;
    return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
}

bool CXmlParser::Is(std::string_view text, std::size_t ahead) const {
    const CXmlToken& t = Peek(ahead);
    // The kind is tested first so that a number or the end marker never passes for an operator or
    // keyword, whatever its text.
    return t.kind != EXmlToken::End && t.kind != EXmlToken::Number && t.text == text;
}

bool CXmlParser::IsName(std::size_t ahead) const {
    return Peek(ahead).kind == EXmlToken::Name;
}

// Moves on only when the token matches, which lets callers try alternatives one after another.
bool CXmlParser::Accept(std::string_view text) {
    if (!Is(text)) return false;
    ++m_at;
    return true;
}

void CXmlParser::ErrorExpected(const char* what) {
    const CXmlToken& t = Peek();
    // The end marker has no source text worth quoting, so a word describing the end takes its
    // place in the message.
    const std::string_view found = t.kind == EXmlToken::End ? XmlWord(EXmlWord::EndOfText) : t.text;
    m_reporter.Error(PosOf(t), EXmlMessage::Expected, {what, found});
}

bool CXmlParser::Expect(std::string_view text) {
    if (Accept(text)) return true;
    // The string must be a named local: ErrorExpected gets only a pointer into it.
    const std::string quoted = "'" + std::string(text) + "'";
    ErrorExpected(quoted.c_str());
    return false;
}

// On failure nothing is consumed and neither output is written. The position is taken before the
// cursor moves, since Here() follows the cursor.
bool CXmlParser::ExpectName(std::string& name, CSourcePos& pos) {
    if (!IsName()) {
        ErrorExpected(XmlWord(EXmlWord::AName));
        return false;
    }
    name = std::string(Peek().text);
    pos = Here();
    ++m_at;
    return true;
}

// Call it on an opening bracket; it stops just after the matching closing one. The three kinds
// share one counter, so "{ a[1], (2) }" goes 1, 2, 1, 2, 1, 0. An unclosed bracket runs to the end
// of the tokens.
void CXmlParser::SkipBalanced() {
    int depth = 0;
    do {
        if (Is("(") || Is("[") || Is("{")) ++depth;
        if (Is(")") || Is("]") || Is("}")) --depth;
        ++m_at;
    } while (depth > 0 && !AtEnd());
}

// Finds the place to resume after a rejected statement. Semicolons count only outside brackets, so
// those in the body of a function do not stop it early.
void CXmlParser::SkipStatement() {
    int depth = 0;
    while (!AtEnd()) {
        if (depth == 0 && Accept(";")) return;
        if (Is("(") || Is("[") || Is("{")) ++depth;
        if (Is(")") || Is("]")) --depth;
        if (Is("}")) {
            ++m_at;
            // A closing brace at the outer level ends the statement by itself, because a function
            // body has no ";" after it. For "f() { x = 1; }" the skip ends after "}" and leaves
            // the next declaration intact.
            if (--depth <= 0) return;
            continue;
        }
        ++m_at;
    }
}

// ---- declarations ----------------------------------------------------------------

bool CXmlParser::Declarations(std::vector<CXmlStatement>& out, bool systemText) {
    bool ok = m_lexOk;
    while (!AtEnd()) {
        const std::size_t before = m_at;
        // A failed statement is not added to out, but those before and after it are, so one pass
        // can report errors in several statements.
        if (!Statement(out, systemText)) {
            ok = false;
            SkipStatement();
            if (m_at == before) ++m_at;
        }
    }
    return ok;
}

bool CXmlParser::Statement(std::vector<CXmlStatement>& out, bool systemText) {
    CXmlStatement st;
    st.pos = Here();
    if (Accept(";")) return true;
    // Must come before Type, which would take "chan" as the type and "priority" as the name of a
    // channel.
    if (Is("chan") && Is("priority", 1)) {
        m_reporter.Unsupported(st.pos, EXmlConstruct::Priorities);
        return false;
    }
    if (Is("progress") || Is("gantt")) {
        m_reporter.Unsupported(
            st.pos, Is("progress") ? EXmlConstruct::ProgressMeasures : EXmlConstruct::GanttCharts);
        return false;
    }
    if (Is("before_update") || Is("after_update")) {
        m_reporter.Unsupported(st.pos, EXmlConstruct::UpdateFunctions);
        return false;
    }
    if (Is("import")) {
        m_reporter.Unsupported(st.pos, EXmlConstruct::Imports);
        return false;
    }
    // "system", instantiations and the "P(" form are recognised only in the system text and before
    // Type; otherwise their first name would be read as the name of a type.
    if (systemText && Is("system")) {
        st.kind = EXmlStatement::System;
        if (!SystemLine(st)) return false;
        out.push_back(std::move(st));
        return true;
    }
    // The second token decides: "P = T(1);" is an instantiation, while "T x;" goes on to the
    // variable declarations.
    if (systemText && IsName() && (Is("=", 1) || Is(":=", 1))) {
        st.kind = EXmlStatement::Instantiation;
        if (!Instantiation(st)) return false;
        out.push_back(std::move(st));
        return true;
    }
    if (systemText && IsName() && Is("(", 1)) {
        m_reporter.Unsupported(st.pos, EXmlConstruct::PartialInstantiations,
                               std::string(Peek().text));
        return false;
    }
    if (Accept("typedef")) {
        st.kind = EXmlStatement::Typedef;
        CXmlDeclarator d;
        // A typedef takes exactly one name and no initialiser; the name is stored in st.names just
        // as a variable would be.
        if (!Type(st.type) || !Declarator(d, false)) return false;
        st.names.push_back(std::move(d));
        if (!Expect(";")) return false;
        out.push_back(std::move(st));
        return true;
    }
    st.kind = EXmlStatement::Variables;
    if (!Type(st.type)) return false;
    for (;;) {
        CXmlDeclarator d;
        if (!Declarator(d, true)) return false;
        // Only the "(" after the name tells a function from a variable, as in "int f(" against
        // "int f;". The body is left for SkipStatement to pass over.
        if (Is("(")) {
            m_reporter.Unsupported(d.pos, EXmlConstruct::Functions, d.name);
            return false;
        }
        st.names.push_back(std::move(d));
        if (Accept(";")) break;
        if (!Expect(",")) return false;
    }
    out.push_back(std::move(st));
    return true;
}

// Keeps processes and processPos parallel, one position for each name.
bool CXmlParser::SystemLine(CXmlStatement& st) {
    ++m_at;  // "system"
    bool reportedPriority = false;
    for (;;) {
        std::string name;
        CSourcePos pos;
        if (!ExpectName(name, pos)) return false;
        st.processes.push_back(std::move(name));
        st.processPos.push_back(pos);
        if (Accept(";")) return true;
        if (Is("<")) {
            // Reported once per line, however many "<" follow. Parsing goes on as if it were a
            // comma, so the names after it are still collected and the method can still succeed.
            if (!reportedPriority) m_reporter.Unsupported(Here(), EXmlConstruct::Priorities);
            reportedPriority = true;
            ++m_at;
            continue;
        }
        if (!Expect(",")) return false;
    }
}

bool CXmlParser::Instantiation(CXmlStatement& st) {
    st.name = std::string(Peek().text);
    // The caller has already checked both tokens.
    m_at += 2;  // name and "=" or ":="
    if (!ExpectName(st.templateName, st.templatePos)) return false;
    // The argument list is optional: "P = T;" and "P = T();" both leave args empty.
    if (Accept("(") && !Accept(")")) {
        for (;;) {
            CXmlExpr arg;
            if (!Imply(arg)) return false;
            st.args.push_back(std::move(arg));
            if (Accept(")")) break;
            if (!Expect(",")) return false;
        }
    }
    return Expect(";");
}

bool CXmlParser::Type(CXmlType& type) {
    type.pos = Here();
    // The outer loop repeats until no prefix matches, so the order in the text is free: in
    // "broadcast urgent chan" the first pass over the table takes "broadcast" and the second takes
    // "urgent".
    for (bool more = true; more;) {
        more = false;
        for (std::string_view prefix : kTypePrefixes) {
            if (Accept(prefix)) {
                type.isConst |= prefix == "const";
                type.isUrgent |= prefix == "urgent";
                type.isBroadcast |= prefix == "broadcast";
                type.isMeta |= prefix == "meta";
                type.isHybrid |= prefix == "hybrid";
                more = true;
            }
        }
    }
    if (!IsName()) {
        ErrorExpected(XmlWord(EXmlWord::AType));
        return false;
    }
    const CSourcePos pos = Here();
    const std::string_view word = Peek().text;
    ++m_at;
    if (word == "int") {
        type.base = EXmlBaseType::Int;
        if (Accept("[")) {
            // range is either empty or holds both bounds, lower first; Quantifier relies on this
            // to tell "int" from "int[0,3]".
            type.range.resize(2);
            if (!Imply(type.range[0]) || !Expect(",") || !Imply(type.range[1]) || !Expect("]"))
                return false;
        }
    } else if (word == "bool") {
        type.base = EXmlBaseType::Bool;
    } else if (word == "clock") {
        type.base = EXmlBaseType::Clock;
    } else if (word == "chan") {
        type.base = EXmlBaseType::Chan;
    } else if (word == "void") {
        type.base = EXmlBaseType::Void;
    } else if (word == "struct") {
        m_reporter.Unsupported(pos, EXmlConstruct::Structs);
        // The braces must be skipped here. SkipStatement would stop at the "}" of "struct { int a;
        // } s;" and leave "s;" to be parsed as a statement of its own.
        if (Is("{")) SkipBalanced();
        return false;
    } else if (word == "scalar") {
        m_reporter.Unsupported(pos, EXmlConstruct::Scalars);
        return false;
    } else if (word == "double") {
        m_reporter.Unsupported(pos, EXmlConstruct::Doubles);
        return false;
    } else if (word == "string") {
        m_reporter.Unsupported(pos, EXmlConstruct::Strings);
        return false;
    } else {
        // Any other name is taken as a type name without checking that it exists; the parser keeps
        // no table of declarations.
        type.base = EXmlBaseType::Named;
        type.name = std::string(word);
    }
    return true;
}

bool CXmlParser::Declarator(CXmlDeclarator& d, bool allowInit) {
    d.isReference = Accept("&");
    if (!ExpectName(d.name, d.pos)) return false;
    // One round per dimension, outermost first: "m[2][3]" stores 2, then 3.
    while (Accept("[")) {
        CXmlExpr dim;
        if (!Imply(dim) || !Expect("]")) return false;
        d.dims.push_back(std::move(dim));
    }
    if (allowInit && (Accept("=") || Accept(":="))) {
        if (Is("{")) {
            // The values of a list are dropped and only this flag remains; init stays empty. If
            // the list is never closed, the skip reaches the end and the caller's test for "," or
            // ";" fails there.
            d.initIsList = true;
            SkipBalanced();
            return true;
        }
        CXmlExpr init;
        if (!Imply(init)) return false;
        d.init.push_back(std::move(init));
    }
    return true;
}

bool CXmlParser::Parameters(std::vector<CXmlParameter>& out) {
    if (!m_lexOk) return false;
    // An empty text means no parameters. A trailing comma is an error, because after a comma the
    // loop expects another type.
    if (AtEnd()) return true;
    for (;;) {
        CXmlParameter p;
        if (!Type(p.type) || !Declarator(p.declarator, false)) return false;
        out.push_back(std::move(p));
        if (AtEnd()) return true;
        if (!Expect(",")) return false;
    }
}

// ---- labels ----------------------------------------------------------------------

bool CXmlParser::Expression(std::vector<CXmlExpr>& out) {
    if (!m_lexOk) return false;
    // An empty text succeeds and leaves out unchanged, so the caller tells a missing expression by
    // the absence of a new entry.
    if (AtEnd()) return true;
    CXmlExpr e;
    if (!Assignment(e)) return false;
    if (!AtEnd()) {
        ErrorExpected(XmlWord(EXmlWord::EndOfExpression));
        return false;
    }
    out.push_back(std::move(e));
    return true;
}

// Accepts a list such as "x = 0, i++". If a later entry fails, the ones already parsed stay in
// out, so the result has to be checked before using it.
bool CXmlParser::Updates(std::vector<CXmlExpr>& out) {
    if (!m_lexOk) return false;
    if (AtEnd()) return true;
    for (;;) {
        CXmlExpr e;
        if (!Assignment(e)) return false;
        out.push_back(std::move(e));
        if (AtEnd()) return true;
        if (!Expect(",")) return false;
    }
}

bool CXmlParser::Sync(std::vector<CXmlExpr>& out, bool& send, CSourcePos& pos) {
    if (!m_lexOk) return false;
    if (AtEnd()) return true;
    pos = Here();
    CXmlExpr channel;
    // Starts at Postfix and not higher up: in "c[i]?" the conditional parser would take "?" for
    // the start of "a ? b : c". Postfix reads the name and its indices and leaves the direction
    // mark alone.
    if (!Postfix(channel)) return false;
    if (Is("!") || Is("?")) {
        send = Is("!");
        ++m_at;
    } else {
        ErrorExpected(XmlWord(EXmlWord::SendOrReceive));
        return false;
    }
    if (!AtEnd()) {
        ErrorExpected(XmlWord(EXmlWord::EndOfSynchronisation));
        return false;
    }
    out.push_back(std::move(channel));
    return true;
}

// ---- expressions -----------------------------------------------------------------

bool CXmlParser::Assignment(CXmlExpr& e) {
    const CSourcePos start = Here();
    if (!Imply(e)) return false;
    for (const auto& a : kAssignOps) {
        if (Is(a.text)) {
            CXmlExpr node = Node(a.op, start, Here());
            ++m_at;
            node.args.push_back(std::move(e));
            node.args.emplace_back();
            // Recursing on the right side groups from the right: "a = b = 1" becomes a = (b = 1).
            // Whether the left side can be assigned to is not checked here.
            if (!Assignment(node.args.back())) return false;
            if (!Deep(node)) return false;
            e = std::move(node);
            return true;
        }
    }
    return true;
}

bool CXmlParser::Imply(CXmlExpr& e) {
    // Parentheses, indices, call arguments and quantifier bodies all come back through Imply, so
    // counting here covers each of them.
    const CNest nest(m_nesting);
    const CSourcePos start = Here();
    if (m_nesting > kMaxNesting) {
        m_reporter.Error(start, EXmlMessage::TooDeep, {std::to_string(kMaxNesting)});
        return false;
    }
    if (!TextOr(e)) return false;
    // Groups from the left: "a imply b imply c" becomes (a imply b) imply c. start is taken once,
    // so every node of the chain begins at the first operand.
    while (Is("imply")) {
        CXmlExpr node = Node(EXmlOp::Imply, start, Here());
        ++m_at;
        node.args.push_back(std::move(e));
        node.args.emplace_back();
        if (!TextOr(node.args.back())) return false;
        if (!Deep(node)) return false;
        e = std::move(node);
    }
    return true;
}

// Builds the same node as "||" but binds weaker than "?:", so "a ? b : c or d" is (a ? b : c) or
// d.
bool CXmlParser::TextOr(CXmlExpr& e) {
    const CSourcePos start = Here();
    if (!TextAnd(e)) return false;
    while (Is("or")) {
        CXmlExpr node = Node(EXmlOp::Or, start, Here());
        ++m_at;
        node.args.push_back(std::move(e));
        node.args.emplace_back();
        if (!TextAnd(node.args.back())) return false;
        if (!Deep(node)) return false;
        e = std::move(node);
    }
    return true;
}

// Binds tighter than "or": "a or b and c" is a or (b and c).
bool CXmlParser::TextAnd(CXmlExpr& e) {
    const CSourcePos start = Here();
    if (!TextNot(e)) return false;
    while (Is("and")) {
        CXmlExpr node = Node(EXmlOp::And, start, Here());
        ++m_at;
        node.args.push_back(std::move(e));
        node.args.emplace_back();
        if (!TextNot(node.args.back())) return false;
        if (!Deep(node)) return false;
        e = std::move(node);
    }
    return true;
}

bool CXmlParser::TextNot(CXmlExpr& e) {
    // At the start of an operand the word covers a whole conditional expression: "not a == b" is
    // not (a == b), whereas "!a == b" is (!a) == b.
    if (Is("not")) {
        e = Node(EXmlOp::Not, Here(), Here());
        ++m_at;
        e.args.emplace_back();
        // "not not a" recurses here without passing through Imply, so it needs its own count.
        const CNest nest(m_nesting);
        if (m_nesting > kMaxNesting) {
            m_reporter.Error(e.pos, EXmlMessage::TooDeep, {std::to_string(kMaxNesting)});
            return false;
        }
        return TextNot(e.args.back()) && Deep(e);
    }
    return Conditional(e);
}

bool CXmlParser::Conditional(CXmlExpr& e) {
    const CSourcePos start = Here();
    if (!Binary(e, 0)) return false;
    if (!Is("?")) return true;
    CXmlExpr node = Node(EXmlOp::Cond, start, Here());
    ++m_at;
    node.args.push_back(std::move(e));
    // The slots are condition, then-branch, else-branch. All three exist before the branches are
    // parsed in place, so no reference into args is invalidated.
    node.args.resize(3);
    // The else-branch is again a Conditional, which groups from the right: "a ? b : c ? d : e" is
    // a ? b : (c ? d : e). It takes no assignment, so in "a ? b : c = 1" the "=" applies to the
    // whole conditional.
    if (!Assignment(node.args[1]) || !Expect(":") || !Conditional(node.args[2])) return false;
    if (!Deep(node)) return false;
    e = std::move(node);
    return true;
}

// Reads the operators of one level, with operands from the level above. For "1 + 2 * 3", level 8
// reads 1, sees "+", and its right operand at level 9 takes all of "2 * 3", giving 1 + (2 * 3).
bool CXmlParser::Binary(CXmlExpr& e, int level) {
    if (level > kTopLevel) return Unary(e);
    const CSourcePos start = Here();
    if (!Binary(e, level + 1)) return false;
    for (;;) {
        const CBinaryOp* found = nullptr;
        for (const auto& b : kBinaryOps) {
            if (b.level == level && Is(b.text)) found = &b;
        }
        if (!found) return true;
        CXmlExpr node = Node(found->op, start, Here());
        ++m_at;
        node.args.push_back(std::move(e));
        node.args.emplace_back();
        // Parsing the right operand one level up leaves the next operator of this level to the
        // loop, so "10 - 4 - 3" is (10 - 4) - 3 = 3 and not 10 - (4 - 3) = 9.
        if (!Binary(node.args.back(), level + 1)) return false;
        if (!Deep(node)) return false;
        e = std::move(node);
    }
}

bool CXmlParser::Unary(CXmlExpr& e) {
    constexpr struct {
        std::string_view text;
        // "not" appears here as well for places TextNot does not reach, such as the right side of
        // "a == not b"; there it binds as tightly as "!".
        EXmlOp op;
    } kUnary[] = {{"!", EXmlOp::Not},    {"not", EXmlOp::Not},  {"-", EXmlOp::Neg},
                  {"+", EXmlOp::Plus},   {"~", EXmlOp::BitNot}, {"++", EXmlOp::PreInc},
                  {"--", EXmlOp::PreDec}};
    for (const auto& u : kUnary) {
        if (Is(u.text)) {
            const CNest nest(m_nesting);
            if (m_nesting > kMaxNesting) {
                m_reporter.Error(Here(), EXmlMessage::TooDeep, {std::to_string(kMaxNesting)});
                return false;
            }
            e = Node(u.op, Here(), Here());
            ++m_at;
            e.args.emplace_back();
            // The operand is a full unary expression, so "-a[1]" negates the element. A negative
            // number is a Neg node over a positive literal.
            return Unary(e.args.back()) && Deep(e);
        }
    }
    return Postfix(e);
}

bool CXmlParser::Postfix(CXmlExpr& e) {
    const CSourcePos start = Here();
    if (!Primary(e)) return false;
    // Each suffix wraps what has been read so far: "a[i][j]" becomes Index(Index(a, i), j).
    for (;;) {
        const CSourcePos opPos = Here();
        if (Accept("[")) {
            CXmlExpr node = Node(EXmlOp::Index, start, opPos);
            node.args.push_back(std::move(e));
            node.args.emplace_back();
            if (!Assignment(node.args.back()) || !Expect("]")) return false;
            if (!Deep(node)) return false;
            e = std::move(node);
        } else if (Is("(") && e.op == EXmlOp::Name) {
            ++m_at;
            CXmlExpr node = Node(EXmlOp::Call, start, opPos);
            // The callee goes into name, so args holds just the arguments, unlike Index and
            // Member, whose first operand is the expression they apply to.
            node.name = e.name;
            if (!Accept(")")) {
                for (;;) {
                    node.args.emplace_back();
                    if (!Imply(node.args.back())) return false;
                    if (Accept(")")) break;
                    if (!Expect(",")) return false;
                }
            }
            if (!Deep(node)) return false;
            e = std::move(node);
        } else if (Accept(".")) {
            CXmlExpr node = Node(EXmlOp::Member, start, opPos);
            CSourcePos namePos;
            if (!ExpectName(node.name, namePos)) return false;
            node.args.push_back(std::move(e));
            if (!Deep(node)) return false;
            e = std::move(node);
        } else if (Is("++") || Is("--")) {
            CXmlExpr node = Node(Is("++") ? EXmlOp::PostInc : EXmlOp::PostDec, start, opPos);
            ++m_at;
            node.args.push_back(std::move(e));
            if (!Deep(node)) return false;
            e = std::move(node);
        } else {
            return true;
        }
    }
}

// Parses "forall (i : int[0,3]) body" and its relatives. The body is always args[0]; an integer
// range adds its bounds as args[1] and args[2], while a named type is kept in rangeName and adds
// no operands.
bool CXmlParser::Quantifier(CXmlExpr& e, EXmlOp op) {
    e = Node(op, Here(), Here());
    ++m_at;
    CSourcePos namePos;
    if (!Expect("(") || !ExpectName(e.name, namePos) || !Expect(":")) return false;
    CXmlType type;
    if (!Type(type)) return false;
    if (type.base == EXmlBaseType::Named) {
        e.rangeName = type.name;
    } else if (type.base == EXmlBaseType::Int && type.range.size() == 2) {
        // Reserves the slot of the body, which is parsed only after the bounds.
        e.args.resize(1);
        e.args.push_back(std::move(type.range[0]));
        e.args.push_back(std::move(type.range[1]));
    } else {
        m_reporter.Error(type.pos, EXmlMessage::NotType, {XmlWord(EXmlWord::Int)});
        return false;
    }
    if (!Expect(")")) return false;
    if (e.args.empty()) e.args.resize(1);
    // The body reaches as far as Imply can read, so in "forall (i : T) a and b" the quantifier
    // covers both a and b.
    return Imply(e.args[0]) && Deep(e);
}

bool CXmlParser::Primary(CXmlExpr& e) {
    const CXmlToken& t = Peek();
    const CSourcePos pos = PosOf(t);
    if (t.kind == EXmlToken::Number) {
        e = Node(EXmlOp::Number, pos, pos);
        e.value = t.value;
        ++m_at;
        return true;
    }
    if (t.kind == EXmlToken::Name) {
        // Must be tested before the general case, which would turn these words into plain names.
        if (t.text == "forall") return Quantifier(e, EXmlOp::Forall);
        if (t.text == "exists") return Quantifier(e, EXmlOp::Exists);
        if (t.text == "sum") return Quantifier(e, EXmlOp::Sum);
        e = Node(EXmlOp::Number, pos, pos);
        if (t.text == "true" || t.text == "false") {
            // The truth values become the numbers 1 and 0, so the tree has no separate kind for
            // them.
            e.value = t.text == "true" ? 1 : 0;
        } else {
            e.op = EXmlOp::Name;
            e.name = std::string(t.text);
        }
        ++m_at;
        return true;
    }
    if (Accept("(")) {
        // Parentheses leave no node of their own; they only shape the tree. An assignment is
        // allowed inside them, as in "(a = 1)".
        if (!Assignment(e)) return false;
        return Expect(")");
    }
    ErrorExpected(XmlWord(EXmlWord::AnExpression));
    return false;
}

}  // namespace tempa::compiler
