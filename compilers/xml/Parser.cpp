/*
 * Parses one text by recursive descent over a token list that the constructor fills, with m_at as
 * the single cursor that the methods share. Declarations reads a whole declaration text and
 * resumes after a faulty statement, while the label entry points stop at the first error. A method
 * that returns false has had its error reported, so callers just pass the failure on. Expressions
 * descend from Assignment through Imply, the keyword operators, TextNot, Conditional, the symbol
 * operators, Unary and Postfix to Primary. Names are stored as written and not looked up here.
 */
#include "compilers/xml/Parser.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace tempa::compiler::xml {

// One row of a precedence table: the operator's token, its node and its level (higher
// binds tighter). Every level associates to the left.
struct CBinaryOp {
    std::string_view text;
    EOp op;
    int level;
};

namespace {

// The keyword operators below "not": "imply", "or", "and".
constexpr CBinaryOp kKeywordOps[] = {
    {"imply", EOp::Imply, 0},
    {"or", EOp::Or, 1},
    {"and", EOp::And, 2},
};
// Between "?:" and the unary operators, C precedence from "||" (level 0) up to "*"
// (level 10); the minimum and maximum "<?" and ">?" (two tokens each) bind between the
// comparisons and the shifts.
constexpr CBinaryOp kOperatorOps[] = {
    {"||", EOp::Or, 0},    {"&&", EOp::And, 1}, {"|", EOp::BitOr, 2}, {"^", EOp::BitXor, 3},
    {"&", EOp::BitAnd, 4}, {"==", EOp::Eq, 5},  {"!=", EOp::Ne, 5},   {"<", EOp::Lt, 6},
    {"<=", EOp::Le, 6},    {">=", EOp::Ge, 6},  {">", EOp::Gt, 6},    {"<?", EOp::Min, 7},
    {">?", EOp::Max, 7},   {"<<", EOp::Shl, 8}, {">>", EOp::Shr, 8},  {"+", EOp::Add, 9},
    {"-", EOp::Sub, 9},    {"*", EOp::Mul, 10}, {"/", EOp::Div, 10},  {"%", EOp::Mod, 10},
};

// Tokens are compared whole, so the order of the rows does not matter. The bitwise and shift
// assignments share one node kind, and the tree does not tell them apart.
constexpr struct {
    std::string_view text;
    EOp op;
} kAssignOps[] = {
    {"=", EOp::Assign},       {":=", EOp::Assign},       {"+=", EOp::AddAssign},
    {"-=", EOp::SubAssign},   {"*=", EOp::MulAssign},    {"/=", EOp::DivAssign},
    {"%=", EOp::ModAssign},   {"&=", EOp::OtherAssign},  {"|=", EOp::OtherAssign},
    {"^=", EOp::OtherAssign}, {"<<=", EOp::OtherAssign}, {">>=", EOp::OtherAssign},
};

// Names that start a type rather than name one.
constexpr std::string_view kTypePrefixes[] = {"const", "urgent", "broadcast", "meta", "hybrid"};

// pos is where the whole construct starts and opPos where its operator stands: for "a + b" they
// point at "a" and at "+".
CExpr Node(EOp op, CSourcePos pos, CSourcePos opPos) {
    CExpr e;
    e.op = op;
    e.pos = pos;
    e.opPos = opPos;
    return e;
}

// Counts one level of recursion of the parser while it lives.
class CNest {
  public:
    // The destructor undoes the count on every way out of the caller, early returns included. A
    // copy would count down twice, hence the deleted copy operations.
    explicit CNest(int& level) : m_level(level) { ++m_level; }
    ~CNest() { --m_level; }
    CNest(const CNest&) = delete;
    CNest& operator=(const CNest&) = delete;

  private:
    int& m_level;
};

}  // namespace

// Has to run after the node's operands are complete, as it derives the depth from them. The
// nesting count alone cannot bound the tree: "a + a + a + ..." is read by a loop at constant
// recursion, yet each further operator puts the tree so far one level deeper.
bool CParser::Deep(CExpr& node) {
    int below = 0;
    for (const CExpr& a : node.args) below = std::max(below, a.depth);
    node.depth = below + 1;
    if (node.depth <= kMaxDepth) return true;
    m_reporter.Error(node.pos, EMessage::TooDeep, {std::to_string(kMaxDepth)});
    return false;
}

// The whole text is tokenised here, so lexical errors are reported before any parsing starts. The
// tokens view the text, whose characters must therefore outlive the parser.
CParser::CParser(const CText& text, CReporter& reporter) : m_text(text), m_reporter(reporter) {
    m_lexOk = CLexer::Tokenize(text, reporter, m_tokens);
}

// Looking or stepping past the end yields the End token again, so callers need no bounds check.
// The list is never empty, because the lexer closes it with End even for an empty text.
const CToken& CParser::Peek(std::size_t ahead) const {
    const std::size_t i = m_at + ahead;
    return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
}

// Compares the token's full text, which works for operators and keywords alike, since keywords are
// plain Name tokens. A quoted string keeps its quotes in the text and so cannot pass for a
// keyword.
bool CParser::Is(std::string_view text, std::size_t ahead) const {
    const CToken& t = Peek(ahead);
    return t.kind != EToken::End && t.kind != EToken::Number && t.text == text;
}

bool CParser::IsName(std::size_t ahead) const {
    return Peek(ahead).kind == EToken::Name;
}

bool CParser::Accept(std::string_view text) {
    if (!Is(text)) return false;
    ++m_at;
    return true;
}

// Consumes nothing: the message names the token at the cursor, and the caller decides where to go
// on.
void CParser::ErrorExpected(const char* what) {
    const CToken& t = Peek();
    const std::string_view found = t.kind == EToken::End ? Word(EWord::EndOfText) : t.text;
    m_reporter.Error(PosOf(t), EMessage::Expected, {what, found});
}

bool CParser::Expect(std::string_view text) {
    if (Accept(text)) return true;
    const std::string quoted = "'" + std::string(text) + "'";
    ErrorExpected(quoted.c_str());
    return false;
}

// Any Name token passes, keywords included. On failure name and pos keep their old values.
bool CParser::ExpectName(std::string& name, CSourcePos& pos) {
    if (!IsName()) {
        ErrorExpected(Word(EWord::AName));
        return false;
    }
    name = std::string(Peek().text);
    pos = Here();
    ++m_at;
    return true;
}

// Expects the cursor on an opening bracket and stops just behind its partner, or at the end of the
// text. The three kinds of bracket share one count and are not matched by kind.
void CParser::SkipBalanced() {
    int depth = 0;
    do {
        if (Is("(") || Is("[") || Is("{")) ++depth;
        if (Is(")") || Is("]") || Is("}")) --depth;
        ++m_at;
    } while (depth > 0 && !AtEnd());
}

// Finds a place to resume after an error. A ";" ends the skipping only outside brackets, so the
// semicolons inside a body are passed over, and a "}" that closes the outermost level ends it as
// well. For "int a[2 = {1, 2}; int b;" parsing fails at "=", the skip stops behind the "}", the
// leftover ";" is read as an empty statement, and "int b;" is parsed normally.
void CParser::SkipStatement() {
    int depth = 0;
    while (!AtEnd()) {
        if (depth == 0 && Accept(";")) return;
        if (Is("(") || Is("[") || Is("{")) ++depth;
        if (Is(")") || Is("]")) --depth;
        if (Is("}")) {
            ++m_at;
            if (--depth <= 0) return;
            continue;
        }
        ++m_at;
    }
}

// ---- declarations ----------------------------------------------------------------

bool CParser::Declarations(std::vector<CStatement>& out, bool systemText) {
    // Lexical errors do not stop this method, unlike the label entry points: the statements are
    // still parsed so that their errors show up in the same run, and the result is false in any
    // case.
    bool ok = m_lexOk;
    while (!AtEnd()) {
        const std::size_t before = m_at;
        if (!Statement(out, systemText)) {
            ok = false;
            SkipStatement();
            if (m_at == before) ++m_at;
        }
        // Function sets m_recovered when it has already moved the cursor past a faulty body. It
        // then returns true to prevent SkipStatement from swallowing the next declaration, so the
        // failure is picked up here.
        if (m_recovered) ok = false;
        m_recovered = false;
    }
    return ok;
}

// Appends to out only when a statement is complete, so a failed one leaves no half-filled entry.
// The constructs to reject are tested first because their words are ordinary names to the lexer:
// further down, "progress" would be taken for the name of a type.
bool CParser::Statement(std::vector<CStatement>& out, bool systemText) {
    CStatement st;
    st.pos = Here();
    if (Accept(";")) return true;
    // Both words are needed, as "chan" alone starts an ordinary channel declaration.
    if (Is("chan") && Is("priority", 1)) {
        m_reporter.Unsupported(st.pos, EConstruct::Priorities);
        return false;
    }
    if (Is("progress") || Is("gantt")) {
        m_reporter.Unsupported(
            st.pos, Is("progress") ? EConstruct::ProgressMeasures : EConstruct::GanttCharts);
        return false;
    }
    if (Is("before_update") || Is("after_update")) {
        m_reporter.Unsupported(st.pos, EConstruct::UpdateFunctions);
        return false;
    }
    if (Is("dynamic")) {
        m_reporter.Unsupported(st.pos, EConstruct::DynamicTemplates, std::string(Peek(1).text));
        return false;
    }
    if (Is("import")) {
        m_reporter.Unsupported(st.pos, EConstruct::Imports);
        return false;
    }
    if (systemText && Is("system")) {
        st.kind = EStatement::System;
        if (!SystemLine(st)) return false;
        out.push_back(std::move(st));
        return true;
    }
    // The second token decides. A declaration has its type first, as in "int x = 1", so a name
    // directly followed by "=", ":=" or "(" can only be an instantiation.
    if (systemText && IsName() && (Is("=", 1) || Is(":=", 1) || Is("(", 1))) {
        st.kind = EStatement::Instantiation;
        if (!Instantiation(st)) return false;
        out.push_back(std::move(st));
        return true;
    }
    if (Accept("typedef")) {
        st.kind = EStatement::Typedef;
        // A typedef takes exactly one name, without an initial value; array dimensions after the
        // name are accepted.
        CDeclarator d;
        if (!Type(st.type) || !Declarator(d, false)) return false;
        st.names.push_back(std::move(d));
        if (!Expect(";")) return false;
        out.push_back(std::move(st));
        return true;
    }
    st.kind = EStatement::Variables;
    if (!Type(st.type)) return false;
    // Functions and variables both begin with a type and a name, and the "(" behind the name tells
    // them apart.
    if (IsName() && Is("(", 1)) {
        if (!Function(st)) return false;
        // A function whose body failed is dropped, yet the statement counts as read because the
        // cursor already stands behind it.
        if (!m_recovered) out.push_back(std::move(st));
        return true;
    }
    if (!Variables(st)) return false;
    out.push_back(std::move(st));
    return true;
}

// Reads up to and including the ";". Global declarations and the local ones in function bodies
// share it, each with the type already consumed.
bool CParser::Variables(CStatement& st) {
    for (;;) {
        CDeclarator d;
        if (!Declarator(d, true)) return false;
        st.names.push_back(std::move(d));
        if (Accept(";")) return true;
        if (!Expect(",")) return false;
    }
}

// ---- functions -------------------------------------------------------------------

bool CParser::Function(CStatement& st) {
    // Statement has checked that the cursor is on a name followed by "(", which the jump by two
    // tokens below relies on.
    auto f = std::make_shared<CFunctionSyntax>();
    f->result = st.type;
    f->pos = Here();
    f->name = std::string(Peek().text);
    m_at += 2;  // the name and "("
    if (!Accept(")")) {
        for (;;) {
            CParameter p;
            if (!Type(p.type) || !Declarator(p.declarator, false)) return false;
            f->parameters.push_back(std::move(p));
            if (Accept(")")) break;
            if (!Expect(",")) return false;
        }
    }
    if (!Is("{")) {
        ErrorExpected("'{'");
        return false;
    }
    // Remembers the opening brace, since a failure deep inside the body leaves the cursor
    // somewhere in the middle, with an unknown number of braces open.
    const std::size_t body = m_at;
    if (!Stmt(f->body)) {
        // Go on after the body, not inside it, so that one error gives one message.
        m_at = body;
        SkipBalanced();
        m_recovered = true;
        return true;
    }
    st.kind = EStatement::Function;
    // From here on the statement is located at the function's name instead of its return type.
    st.pos = f->pos;
    st.function = std::move(f);
    return true;
}

// Needs one token of lookahead at most. "id_t x" is a declaration because two names follow each
// other, whereas "a[i] = 1" and "f(x)" are expressions. The keyword operators are excluded since
// "not a" and "a and b" also put two names side by side.
bool CParser::StartsDeclaration() const {
    if (!IsName()) return false;
    for (std::string_view prefix : kTypePrefixes) {
        if (Is(prefix)) return true;
    }
    // "id_t x", "int[0,3] x": a type followed by a name or a range.
    return Is("int") || Is("bool") || Is("clock") || Is("chan") || Is("struct") || Is("scalar") ||
           Is("double") || Is("string") ||
           (IsName(1) && !Is("not") && !Is("and", 1) && !Is("or", 1) && !Is("imply", 1));
}

// Reads one statement including its closing ";" or "}". Conditions and bodies go into exprs and
// kids at fixed places, so readers of the tree depend on the order in which they are added here.
bool CParser::Stmt(CStmt& s) {
    const CNest nest(m_nesting);
    if (m_nesting > kMaxNesting) {
        m_reporter.Error(Here(), EMessage::TooDeep, {std::to_string(kMaxNesting)});
        return false;
    }
    s.pos = Here();
    if (Accept(";")) {
        s.kind = EStmt::Empty;
        return true;
    }
    if (Accept("{")) {
        s.kind = EStmt::Block;
        while (!Accept("}")) {
            if (AtEnd()) {
                ErrorExpected("'}'");
                return false;
            }
            // The child is created in place and then filled. The recursion adds only to the
            // child's own lists, so the reference to it stays valid.
            s.kids.emplace_back();
            if (!Stmt(s.kids.back())) return false;
        }
        return true;
    }
    if (Accept("if")) {
        s.kind = EStmt::If;
        s.exprs.emplace_back();
        s.kids.emplace_back();
        if (!Expect("(") || !Assignment(s.exprs[0]) || !Expect(")") || !Stmt(s.kids[0]))
            return false;
        // An "else" goes to the nearest "if": in "if (a) if (b) x = 1; else x = 2;" the inner
        // statement meets it first. Without an "else", kids holds just one entry.
        if (Accept("else")) {
            s.kids.emplace_back();
            return Stmt(s.kids[1]);
        }
        return true;
    }
    if (Accept("while")) {
        s.kind = EStmt::While;
        s.exprs.emplace_back();
        s.kids.emplace_back();
        return Expect("(") && Assignment(s.exprs[0]) && Expect(")") && Stmt(s.kids[0]);
    }
    if (Accept("do")) {
        s.kind = EStmt::DoWhile;
        s.exprs.emplace_back();
        s.kids.emplace_back();
        return Stmt(s.kids[0]) && Expect("while") && Expect("(") && Assignment(s.exprs[0]) &&
               Expect(")") && Expect(";");
    }
    if (Accept("for")) return For(s);
    if (Accept("return")) {
        s.kind = EStmt::Return;
        // A return without a value leaves exprs empty.
        if (Accept(";")) return true;
        s.exprs.emplace_back();
        return Assignment(s.exprs[0]) && Expect(";");
    }
    if (Is("break") || Is("continue")) {
        s.kind = Is("break") ? EStmt::Break : EStmt::Continue;
        ++m_at;
        return Expect(";");
    }
    // This test must come after the keyword statements, because "return x" is also a name followed
    // by a name and would be read as a variable x of type "return".
    if (StartsDeclaration()) {
        s.kind = EStmt::Local;
        s.decl.emplace_back();
        CStatement& st = s.decl.back();
        st.kind = EStatement::Variables;
        st.pos = Here();
        // The typedef keyword passes the test above as a name before another name; types are not
        // declared inside function bodies.
        if (Accept("typedef")) {
            m_reporter.Error(st.pos, EMessage::Expected, {Word(EWord::AnExpression), "typedef"});
            return false;
        }
        return Type(st.type) && Variables(st);
    }
    // Expressions separated by commas become separate entries of exprs, in the order written.
    s.kind = EStmt::Expr;
    for (;;) {
        s.exprs.emplace_back();
        if (!Assignment(s.exprs.back())) return false;
        if (Accept(";")) return true;
        if (!Expect(",")) return false;
    }
}

bool CParser::For(CStmt& s) {
    if (!Expect("(")) return false;
    // A name followed by ":" selects the form that runs over a type, such as "for (i : int[0,3])".
    // It keeps the name and type in the statement and the body in kids[0].
    if (IsName() && Is(":", 1)) {
        s.kind = EStmt::ForRange;
        CSourcePos namePos;
        s.kids.emplace_back();
        return ExpectName(s.name, namePos) && Expect(":") && Type(s.type) && Expect(")") &&
               Stmt(s.kids[0]);
    }
    // In the C form kids[0] is the initialisation and kids[1] the body, while exprs[0] is the
    // condition and the steps follow from index 1.
    s.kind = EStmt::For;
    s.kids.resize(2);
    // The initialisation: empty, a declaration or expressions, ending with ";".
    if (!Stmt(s.kids[0])) return false;
    // Stmt accepts every kind of statement, so a block or a loop in this place has to be turned
    // away afterwards.
    if (s.kids[0].kind != EStmt::Empty && s.kids[0].kind != EStmt::Local &&
        s.kids[0].kind != EStmt::Expr) {
        m_reporter.Error(s.kids[0].pos, EMessage::Expected, {Word(EWord::AnExpression), "for"});
        return false;
    }
    s.exprs.emplace_back();
    // A missing condition is replaced by the constant 1, which is true. That way exprs[0] is
    // always the condition, and "for (;;)" needs no special case.
    if (Is(";")) {
        s.exprs[0] = Node(EOp::Number, Here(), Here());
        s.exprs[0].value = 1;
    } else if (!Assignment(s.exprs[0])) {
        return false;
    }
    if (!Expect(";")) return false;
    if (!Accept(")")) {
        for (;;) {
            s.exprs.emplace_back();
            if (!Assignment(s.exprs.back())) return false;
            if (Accept(")")) break;
            if (!Expect(",")) return false;
        }
    }
    return Stmt(s.kids[1]);
}

bool CParser::SystemLine(CStatement& st) {
    ++m_at;  // "system"
    bool reportedPriority = false;
    for (;;) {
        std::string name;
        CSourcePos pos;
        if (!ExpectName(name, pos)) return false;
        st.processes.push_back(std::move(name));
        st.processPos.push_back(pos);
        if (Accept(";")) return true;
        // Priorities are reported once per line, and "<" then separates names as a comma does.
        // "system P, Q < R;" thus still lists P, Q and R.
        if (Is("<")) {
            if (!reportedPriority) m_reporter.Unsupported(Here(), EConstruct::Priorities);
            reportedPriority = true;
            ++m_at;
            continue;
        }
        if (!Expect(",")) return false;
    }
}

bool CParser::Instantiation(CStatement& st) {
    st.name = std::string(Peek().text);
    ++m_at;
    // "Q(const id_t j) = T(1, j);": parameters of its own, given values when the system
    // line lists it.
    if (Accept("(") && !Accept(")")) {
        for (;;) {
            CParameter p;
            if (!Type(p.type) || !Declarator(p.declarator, false)) return false;
            st.parameters.push_back(std::move(p));
            if (Accept(")")) break;
            if (!Expect(",")) return false;
        }
    }
    // Accept tries ":=" silently, so that a missing sign is reported once, as an expected "=".
    if (!Accept(":=") && !Expect("=")) return false;
    if (!ExpectName(st.templateName, st.templatePos)) return false;
    // The argument list is optional: "P = T;" and "P = T();" both leave args empty.
    if (Accept("(") && !Accept(")")) {
        for (;;) {
            CExpr arg;
            if (!Imply(arg)) return false;
            st.args.push_back(std::move(arg));
            if (Accept(")")) break;
            if (!Expect(",")) return false;
        }
    }
    return Expect(";");
}

// Reads the prefixes, the base word and what belongs to it, such as a range or struct fields, and
// stops before the declared name. Array dimensions belong to the declarator.
bool CParser::Type(CType& type) {
    type.pos = Here();
    // Prefixes may come in any order, so the list is scanned until a whole pass accepts none. For
    // "broadcast urgent chan" the first pass takes "broadcast", the second "urgent", and the third
    // ends the loop. The flags are combined with "|=" so that a later prefix does not clear an
    // earlier one.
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
        ErrorExpected(Word(EWord::AType));
        return false;
    }
    const CSourcePos pos = Here();
    const std::string_view word = Peek().text;
    ++m_at;
    if (word == "int") {
        type.base = EBaseType::Int;
        // A plain "int" leaves range empty, and Quantifier uses the size of range to tell the two
        // forms apart.
        if (Accept("[")) {
            type.range.resize(2);
            if (!Imply(type.range[0]) || !Expect(",") || !Imply(type.range[1]) || !Expect("]"))
                return false;
        }
    } else if (word == "bool") {
        type.base = EBaseType::Bool;
    } else if (word == "clock") {
        type.base = EBaseType::Clock;
    } else if (word == "chan") {
        type.base = EBaseType::Chan;
    } else if (word == "void") {
        type.base = EBaseType::Void;
    } else if (word == "struct") {
        type.base = EBaseType::Struct;
        return StructFields(type);
    } else if (word == "scalar") {
        // scalar[N]: N values that only equality and assignment tell apart, compiled as
        // the integers 0..N-1.
        type.base = EBaseType::Int;
        type.range.resize(2);
        type.range[0] = Node(EOp::Number, pos, pos);
        CExpr size;
        if (!Expect("[") || !Imply(size) || !Expect("]")) return false;
        CExpr one = Node(EOp::Number, size.pos, size.pos);
        one.value = 1;
        // "scalar[4]" gets the upper bound "4 - 1" as a tree, not as a number, because the size
        // may be any expression and nothing is folded here. The added subtraction makes the tree
        // one level deeper, hence the call of Deep.
        type.range[1] = Node(EOp::Sub, size.pos, size.pos);
        type.range[1].args.push_back(std::move(size));
        type.range[1].args.push_back(std::move(one));
        if (!Deep(type.range[1])) return false;
    } else if (word == "double") {
        m_reporter.Unsupported(pos, EConstruct::Doubles);
        return false;
    } else if (word == "string") {
        m_reporter.Unsupported(pos, EConstruct::Strings);
        return false;
    } else {
        // Any other word is taken as the name of a type, whether or not one with that name is
        // declared.
        type.base = EBaseType::Named;
        type.name = std::string(word);
    }
    return true;
}

// A field may be a struct itself, so Type and this method call each other, and the nesting count
// bounds that recursion. "int a, b[2];" gives two fields, each with its own copy of the type.
bool CParser::StructFields(CType& type) {
    const CNest nest(m_nesting);
    if (m_nesting > kMaxNesting) {
        m_reporter.Error(Here(), EMessage::TooDeep, {std::to_string(kMaxNesting)});
        return false;
    }
    auto fields = std::make_shared<std::vector<CStructField>>();
    if (!Expect("{")) return false;
    while (!Accept("}")) {
        CType fieldType;
        if (!Type(fieldType)) return false;
        for (;;) {
            CStructField f;
            f.type = fieldType;
            if (!Declarator(f.declarator, false)) return false;
            fields->push_back(std::move(f));
            if (Accept(";")) break;
            if (!Expect(",")) return false;
        }
    }
    // Set only after the closing brace, so a failed struct has no partial field list. Copies of
    // the type share the list through the pointer.
    type.fields = std::move(fields);
    return true;
}

// Nested lists are flattened into out: "{{1, 2}, {3, 4}}" appends 1, 2, 3 and 4, and the grouping
// is lost. An empty list appends nothing, and a comma right before "}" is an error because a value
// must follow it.
bool CParser::InitList(std::vector<CExpr>& out) {
    const CNest nest(m_nesting);
    if (m_nesting > kMaxNesting) {
        m_reporter.Error(Here(), EMessage::TooDeep, {std::to_string(kMaxNesting)});
        return false;
    }
    if (!Expect("{")) return false;
    if (Accept("}")) return true;
    for (;;) {
        if (Is("{")) {
            if (!InitList(out)) return false;
        } else {
            out.emplace_back();
            if (!Imply(out.back())) return false;
        }
        if (Accept("}")) return true;
        if (!Expect(",")) return false;
    }
}

// dims holds the dimensions from left to right. Without allowInit an "=" stays unread, and the
// caller then reports it where it expects a separator.
bool CParser::Declarator(CDeclarator& d, bool allowInit) {
    d.isReference = Accept("&");
    if (!ExpectName(d.name, d.pos)) return false;
    while (Accept("[")) {
        CExpr dim;
        if (!Imply(dim) || !Expect("]")) return false;
        d.dims.push_back(std::move(dim));
    }
    if (allowInit && (Accept("=") || Accept(":="))) {
        if (Is("{")) {
            // The flag keeps "x = {5}" distinct from "x = 5", as both put a single expression into
            // init.
            d.initIsList = true;
            return InitList(d.init);
        }
        CExpr init;
        if (!Imply(init)) return false;
        d.init.push_back(std::move(init));
    }
    return true;
}

bool CParser::Parameters(std::vector<CParameter>& out) {
    // Like the other label entry points, this gives up at once when tokenising failed, since that
    // error is already reported and the tokens may not reflect the text. An empty text is valid
    // and adds nothing.
    if (!m_lexOk) return false;
    if (AtEnd()) return true;
    for (;;) {
        CParameter p;
        if (!Type(p.type) || !Declarator(p.declarator, false)) return false;
        out.push_back(std::move(p));
        if (AtEnd()) return true;
        if (!Expect(",")) return false;
    }
}

// ---- labels ----------------------------------------------------------------------

bool CParser::Expression(std::vector<CExpr>& out) {
    if (!m_lexOk) return false;
    if (AtEnd()) return true;
    CExpr e;
    if (!Assignment(e)) return false;
    // Unread tokens mean that the label holds more than one expression, as "a b" does, so they are
    // an error and nothing is appended.
    if (!AtEnd()) {
        ErrorExpected(Word(EWord::EndOfExpression));
        return false;
    }
    out.push_back(std::move(e));
    return true;
}

bool CParser::Updates(std::vector<CExpr>& out) {
    if (!m_lexOk) return false;
    if (AtEnd()) return true;
    // The list ends with the text, not with a ";". After a comma another expression must follow,
    // so "x = 1," fails at the end of the text.
    for (;;) {
        CExpr e;
        if (!Assignment(e)) return false;
        out.push_back(std::move(e));
        if (AtEnd()) return true;
        if (!Expect(",")) return false;
    }
}

bool CParser::Selects(std::vector<CSelectSyntax>& out) {
    if (!m_lexOk) return false;
    if (AtEnd()) return true;
    for (;;) {
        CSelectSyntax s;
        // Type consumes the comma inside a range, so in "i : int[0,3], j : id_t" only the comma
        // between the two entries is seen by this loop.
        if (!ExpectName(s.name, s.pos) || !Expect(":") || !Type(s.type)) return false;
        out.push_back(std::move(s));
        if (AtEnd()) return true;
        if (!Expect(",")) return false;
    }
}

bool CParser::Sync(std::vector<CExpr>& out, bool& send, CSourcePos& pos) {
    if (!m_lexOk) return false;
    if (AtEnd()) return true;
    pos = Here();
    CExpr channel;
    // The channel is read with Postfix because a full expression would take the "?" of "c[i]?" for
    // the start of a conditional. pos and send are left untouched for an empty label.
    if (!Postfix(channel)) return false;
    if (Is("!") || Is("?")) {
        send = Is("!");
        ++m_at;
    } else {
        ErrorExpected(Word(EWord::SendOrReceive));
        return false;
    }
    if (!AtEnd()) {
        ErrorExpected(Word(EWord::EndOfSynchronisation));
        return false;
    }
    out.push_back(std::move(channel));
    return true;
}

// ---- expressions -----------------------------------------------------------------

bool CParser::Assignment(CExpr& e) {
    // The right side calls this method again, so "a = b = 1" groups as "a = (b = 1)". Whether the
    // left side can be assigned to is not checked here: "1 = 2" parses.
    const CSourcePos start = Here();
    if (!Imply(e)) return false;
    for (const auto& a : kAssignOps) {
        if (Is(a.text)) {
            CExpr node = Node(a.op, start, Here());
            ++m_at;
            node.args.push_back(std::move(e));
            node.args.emplace_back();
            if (!Assignment(node.args.back())) return false;
            if (!Deep(node)) return false;
            e = std::move(node);
            return true;
        }
    }
    return true;
}

// The entry for expressions without a top-level assignment. Parentheses, indices, call arguments
// and quantifier bodies all come back through it, which makes it the place to count their nesting.
bool CParser::Imply(CExpr& e) {
    const CNest nest(m_nesting);
    if (m_nesting > kMaxNesting) {
        m_reporter.Error(Here(), EMessage::TooDeep, {std::to_string(kMaxNesting)});
        return false;
    }
    return Binary(e, kKeywordOps, 0, &CParser::TextNot);
}

// Precedence climbing: reads one operand, then takes operators as long as their level is at least
// minLevel, folding what it has so far into the left operand. In "a + b * c" the right side of "+"
// (level 9) is read with minimum 10, so it takes "b * c". The operand reader is a parameter so
// that the keyword and the symbol operators can share this loop.
bool CParser::Binary(CExpr& e, std::span<const CBinaryOp> table, int minLevel, Operand operand) {
    const CSourcePos start = Here();
    if (!(this->*operand)(e)) return false;
    for (;;) {
        // An operator of the language that the compiled network has no form for: named
        // here, so that it does not end the expression with a generic complaint.
        if (Is("*") && Is("*", 1)) {
            m_reporter.Unsupported(Here(), EConstruct::PowerOperators, "**");
            return false;
        }
        // "<?" and ">?" arrive as two tokens.
        const bool twoTokens = (Is("<") || Is(">")) && Is("?", 1);
        // With two tokens at hand, only the rows "<?" and ">?" can match. Without that distinction
        // "a <? b" would be read as "<" with a broken right side.
        const CBinaryOp* found = nullptr;
        for (const CBinaryOp& b : table)
            if (twoTokens ? b.text.size() == 2 && b.text[0] == Peek().text[0] && b.text[1] == '?'
                          : Is(b.text))
                found = &b;
        // An operator that binds too loosely is left unread for the calling level.
        if (!found || found->level < minLevel) return true;
        CExpr node = Node(found->op, start, Here());
        m_at += twoTokens ? 2 : 1;
        node.args.push_back(std::move(e));
        node.args.emplace_back();
        // The raised minimum makes operators of one level group to the left: in "a - b - c" the
        // right side of the first "-" stops after b, and the loop then builds "(a - b) - c".
        if (!Binary(node.args.back(), table, found->level + 1, operand)) return false;
        if (!Deep(node)) return false;
        e = std::move(node);
    }
}

// At this place "not" covers everything down to the conditional, so "not a == b" negates the
// comparison, whereas "!a == b" compares "!a" with b. It calls itself directly without passing
// through Imply and therefore counts its own nesting.
bool CParser::TextNot(CExpr& e) {
    if (Is("not")) {
        e = Node(EOp::Not, Here(), Here());
        ++m_at;
        e.args.emplace_back();
        const CNest nest(m_nesting);
        if (m_nesting > kMaxNesting) {
            m_reporter.Error(e.pos, EMessage::TooDeep, {std::to_string(kMaxNesting)});
            return false;
        }
        return TextNot(e.args.back()) && Deep(e);
    }
    return Conditional(e);
}

bool CParser::Conditional(CExpr& e) {
    const CSourcePos start = Here();
    if (!Binary(e, kOperatorOps, 0, &CParser::Unary)) return false;
    if (!Is("?")) return true;
    CExpr node = Node(EOp::Cond, start, Here());
    ++m_at;
    node.args.push_back(std::move(e));
    node.args.resize(3);
    // The middle operand is enclosed by "?" and ":" and may hold an assignment. The last one is
    // again a conditional, so "a ? b : c ? d : e" groups to the right, and in "a ? b : c and d"
    // the "and" applies to the whole conditional.
    if (!Assignment(node.args[1]) || !Expect(":") || !Conditional(node.args[2])) return false;
    if (!Deep(node)) return false;
    e = std::move(node);
    return true;
}

bool CParser::Unary(CExpr& e) {
    // "not" appears here as well because it may follow a symbol operator, as in "a + not b", where
    // TextNot is not reached; it then binds as tightly as "!". Numbers carry no sign of their own,
    // so "-2" is a negation node over 2.
    constexpr struct {
        std::string_view text;
        EOp op;
    } kUnary[] = {{"!", EOp::Not},    {"not", EOp::Not},   {"-", EOp::Neg},    {"+", EOp::Plus},
                  {"~", EOp::BitNot}, {"++", EOp::PreInc}, {"--", EOp::PreDec}};
    for (const auto& u : kUnary) {
        if (Is(u.text)) {
            const CNest nest(m_nesting);
            if (m_nesting > kMaxNesting) {
                m_reporter.Error(Here(), EMessage::TooDeep, {std::to_string(kMaxNesting)});
                return false;
            }
            e = Node(u.op, Here(), Here());
            ++m_at;
            e.args.emplace_back();
            return Unary(e.args.back()) && Deep(e);
        }
    }
    return Postfix(e);
}

// Each suffix wraps what has been read so far, so "a[1].f" is a member node over an index node
// over the name. All of them share the start position and differ in opPos.
bool CParser::Postfix(CExpr& e) {
    const CSourcePos start = Here();
    if (!Primary(e)) return false;
    for (;;) {
        const CSourcePos opPos = Here();
        if (Accept("[")) {
            CExpr node = Node(EOp::Index, start, opPos);
            node.args.push_back(std::move(e));
            node.args.emplace_back();
            if (!Assignment(node.args.back()) || !Expect("]")) return false;
            if (!Deep(node)) return false;
            e = std::move(node);
        } else if (Is("(") && e.op == EOp::Name) {
            ++m_at;
            CExpr node = Node(EOp::Call, start, opPos);
            // The call node takes over the function's name and the name node is dropped, so args
            // holds nothing but the arguments. They are read with Imply, and an assignment as an
            // argument needs its own parentheses.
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
            CExpr node = Node(EOp::Member, start, opPos);
            CSourcePos namePos;
            if (!ExpectName(node.name, namePos)) return false;
            node.args.push_back(std::move(e));
            if (!Deep(node)) return false;
            e = std::move(node);
        } else if (Is("'")) {
            // x' == 0: the rate of a clock.
            m_reporter.Unsupported(opPos, EConstruct::ClockRates,
                                   e.op == EOp::Name ? e.name + "'" : std::string("'"));
            return false;
        } else if (Is("++") || Is("--")) {
            CExpr node = Node(Is("++") ? EOp::PostInc : EOp::PostDec, start, opPos);
            ++m_at;
            node.args.push_back(std::move(e));
            if (!Deep(node)) return false;
            e = std::move(node);
        } else {
            return true;
        }
    }
}

// Expects the cursor on the quantifier word. The body is always args[0]; a written range adds its
// bounds as args[1] and args[2], while a named type is kept in rangeName and leaves args with the
// body alone.
bool CParser::Quantifier(CExpr& e, EOp op) {
    e = Node(op, Here(), Here());
    ++m_at;
    CSourcePos namePos;
    if (!Expect("(") || !ExpectName(e.name, namePos) || !Expect(":")) return false;
    CType type;
    if (!Type(type)) return false;
    if (type.base == EBaseType::Named) {
        e.rangeName = type.name;
    } else if (type.base == EBaseType::Int && type.range.size() == 2) {
        // Reserves the place of the body, which is read last, before the bounds are appended.
        e.args.resize(1);
        e.args.push_back(std::move(type.range[0]));
        e.args.push_back(std::move(type.range[1]));
    } else {
        m_reporter.Error(type.pos, EMessage::NotType, {Word(EWord::Int)});
        return false;
    }
    if (!Expect(")")) return false;
    if (e.args.empty()) e.args.resize(1);
    // The body reaches as far to the right as it can: in "forall (i : id_t) a[i] && b" the b
    // belongs to it.
    return Imply(e.args[0]) && Deep(e);
}

bool CParser::Primary(CExpr& e) {
    // The reference stays valid while the cursor moves, as the token list does not change after
    // construction.
    const CToken& t = Peek();
    const CSourcePos pos = PosOf(t);
    if (t.kind == EToken::Number) {
        e = Node(EOp::Number, pos, pos);
        e.value = t.value;
        ++m_at;
        return true;
    }
    if (t.kind == EToken::Name) {
        if (t.text == "forall") return Quantifier(e, EOp::Forall);
        if (t.text == "exists") return Quantifier(e, EOp::Exists);
        if (t.text == "sum") return Quantifier(e, EOp::Sum);
        if (t.text == "spawn" || t.text == "exit" || t.text == "numOf") {
            m_reporter.Unsupported(pos, EConstruct::DynamicTemplates, t.text);
            return false;
        }
        // "true" and "false" become the numbers 1 and 0, so later stages meet no separate truth
        // constants. Any other word turns the node into a name.
        e = Node(EOp::Number, pos, pos);
        if (t.text == "true" || t.text == "false") {
            e.value = t.text == "true" ? 1 : 0;
        } else {
            e.op = EOp::Name;
            e.name = std::string(t.text);
        }
        ++m_at;
        return true;
    }
    // Parentheses leave no node behind: the grouping survives only in the shape of the tree, and
    // the position is that of the inner expression. An assignment is allowed inside.
    if (Accept("(")) {
        if (!Assignment(e)) return false;
        return Expect(")");
    }
    ErrorExpected(Word(EWord::AnExpression));
    return false;
}

}  // namespace tempa::compiler::xml
