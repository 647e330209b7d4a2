/*
 * Builds expression trees from a token list with mutually recursive methods that run from the
 * loosest operators down to literals and names. They share one cursor, m_at, and decide by
 * peeking, so the parser never backs up. A method that succeeds leaves its tree in out and the
 * cursor on the first token it did not use; one that fails returns false with the error already
 * reported. Binary serves both operator tables, and its operand argument links a table to the next
 * tighter stage. Statements reuse Postfix for the target and ParseExpression for the value.
 */
#include "compilers/core/ExprParser.h"

#include <limits>

namespace tempa::compiler {

namespace {

// Operators the lexer knows but no expression of the supported languages uses.
const char* const kUnsupportedOps[] = {"<<", ">>", "&", "|", "^", "~", "*=", "/="};
// The lexer delivers these words as plain identifiers, so without this list "if (x)" would be read
// as a call of a function named if.
const char* const kUnsupportedStatements[] = {"if", "while", "for", "local", "do", "return"};
}  // namespace

// The binary operators of one precedence table: the token (an operator, or a keyword
// when keyword is set), the operator of the tree node and its spelling when that
// differs, and the level (higher binds tighter). Operators of a level associate to
// the left unless right is set.
struct CBinaryOperator {
    // The header forward-declares this struct in the named namespace, so it cannot move into the
    // unnamed one: that would make it a different type. A true keyword matches Ident tokens, false
    // matches Op tokens.
    bool keyword;
    const char* token;
    const char* op;
    // Empty when the source word equals op; ExprText then prints op.
    const char* spelling;
    // Levels are compared within one table only, which is why both tables start at 0.
    int level;
    bool right;
};

namespace {

// Below "not", forall and exists: "imply" (to the right), "or", "and".
constexpr CBinaryOperator kKeywordOps[] = {
    {true, "imply", "imply", "", 0, true},
    {true, "or", "||", "or", 1, false},
    {true, "and", "&&", "and", 2, false},
};
// Between "?:" and the unary operators, C precedence from "||" to "*".
constexpr CBinaryOperator kOperatorOps[] = {
    {false, "||", "||", "", 0, false}, {false, "&&", "&&", "", 1, false},
    {false, "==", "==", "", 2, false}, {false, "!=", "!=", "", 2, false},
    {false, "<", "<", "", 3, false},   {false, "<=", "<=", "", 3, false},
    {false, ">", ">", "", 3, false},   {false, ">=", ">=", "", 3, false},
    {false, "+", "+", "", 4, false},   {false, "-", "-", "", 4, false},
    {false, "*", "*", "", 5, false},   {false, "/", "/", "", 5, false},
    {false, "%", "%", "", 5, false},
};
}  // namespace

// The token list is owned by the parser and not changed after construction, so references returned
// by Peek and Next stay valid while parsing goes on. diags is held by reference and must outlive
// the parser.
CExprParser::CExprParser(std::vector<CToken> tokens, const std::string& file, CDiagnostics& diags)
    : m_tokens(std::move(tokens)), m_file(file), m_diags(diags) {
    // A closing End token is guaranteed here. Peek relies on it for back(), and Next for size() -
    // 1, which would wrap around on an empty list.
    if (m_tokens.empty() || m_tokens.back().kind != ETok::End) m_tokens.emplace_back();
}

// Looking beyond the list gives the last token, End, so callers can look ahead without checking
// bounds.
const CToken& CExprParser::Peek(size_t ahead) const {
    const size_t i = m_at + ahead;
    return i < m_tokens.size() ? m_tokens[i] : m_tokens.back();
}

bool CExprParser::IsOp(const char* op, size_t ahead) const {
    const CToken& t = Peek(ahead);
    return t.kind == ETok::Op && t.text == op;
}

bool CExprParser::IsKeyword(const char* word, size_t ahead) const {
    const CToken& t = Peek(ahead);
    return t.kind == ETok::Ident && t.text == word;
}

// Returns the current token and then steps forward, but never past the End token: at the end,
// repeated calls keep returning End.
const CToken& CExprParser::Next() {
    const CToken& t = Peek();
    if (m_at < m_tokens.size() - 1) ++m_at;
    return t;
}

// Only the first error reaches the diagnostics. Later ones are mostly consequences of it, and
// m_failed is never reset, so one parser object cannot be used again after a failure.
void CExprParser::Error(CSourcePos pos, EMessage id, std::vector<std::string> args) {
    if (m_failed) return;
    m_failed = true;
    m_diags.Error(m_file, pos, id, std::move(args));
}

// Picks the message by the kind of token: end of text, stray character, known but unsupported
// operator, or anything else. For "a << b" the expression ends after a, and the caller that finds
// "<<" left over gets the unsupported-operator message from here.
void CExprParser::Unexpected(const CToken& t) {
    if (t.kind == ETok::End) {
        Error(t.pos, EMessage::SyntaxUnexpectedEnd);
        return;
    }
    if (t.kind == ETok::Bad) {
        Error(t.pos, EMessage::SyntaxStrayCharacter, {t.text});
        return;
    }
    if (t.kind == ETok::Op)
        for (const char* op : kUnsupportedOps)
            if (t.text == op) {
                Error(t.pos, EMessage::OperatorUnsupported, {t.text});
                return;
            }
    Error(t.pos, EMessage::SyntaxUnexpected, {t.text});
}

bool CExprParser::Expect(const char* op) {
    if (IsOp(op)) {
        Next();
        return true;
    }
    const CToken& t = Peek();
    // End has no text to name and a Bad token deserves its own message, so both go to Unexpected
    // instead of "expected before".
    if (t.kind == ETok::End || t.kind == ETok::Bad)
        Unexpected(t);
    else
        Error(t.pos, EMessage::SyntaxExpectedBefore, {op, t.text});
    return false;
}

// Takes the operands by value. Binary depends on this when it passes its own out as left and
// assigns the result back to out: the old tree is moved into the parameter before the assignment.
CExpr CExprParser::MakeBinary(std::string op, CSourcePos pos, CExpr left, CExpr right,
                              std::string spelling) {
    CExpr e;
    e.kind = EExprKind::Binary;
    e.op = std::move(op);
    e.spelling = std::move(spelling);
    e.pos = pos;
    e.kids.push_back(std::move(left));
    e.kids.push_back(std::move(right));
    return e;
}

bool CExprParser::ParseWhole(CExpr& out) {
    if (!ParseExpression(out)) return false;
    // ParseExpression stops quietly at a token that cannot continue the expression. In "a b" it
    // returns a, and the leftover b is reported here.
    if (!AtEnd()) {
        Unexpected(Peek());
        return false;
    }
    return true;
}

bool CExprParser::ParseExpression(CExpr& out) {
    // Testing m_failed as well keeps an earlier error from being followed by an apparent success.
    return Imply(out) && !m_failed;
}

bool CExprParser::Imply(CExpr& out) {
    return Binary(out, kKeywordOps, 0, &CExprParser::NotKw);
}

// Reads one operand, then folds operators into out while their level is at least minLevel. In a +
// b * c the right side of "+" (level 4) is parsed with minimum 5, so it takes b * c (level 5)
// whole. An operator that is too loose is left unread for the calling level.
bool CExprParser::Binary(CExpr& out, std::span<const CBinaryOperator> table, int minLevel,
                         Operand operand) {
    if (!(this->*operand)(out)) return false;
    for (;;) {
        const CToken& t = Peek();
        const CBinaryOperator* found = nullptr;
        for (const CBinaryOperator& b : table)
            if ((b.keyword ? t.kind == ETok::Ident : t.kind == ETok::Op) && t.text == b.token)
                found = &b;
        // Any token without a row in this table also ends the loop. That is how "x > 0 and y > 0"
        // leaves "and" to the keyword table.
        if (!found || found->level < minLevel) return true;
        const CSourcePos pos = Next().pos;
        CExpr right;
        // The minimum for the right side decides associativity. In a - b - c it is 5, so the
        // second "-" is refused and the loop builds (a - b) - c. For "imply" it stays 0, so a
        // imply b imply c becomes a imply (b imply c).
        if (!Binary(right, table, found->right ? found->level : found->level + 1, operand))
            return false;
        out = MakeBinary(found->op, pos, std::move(out), std::move(right), found->spelling);
    }
}

// Appends to out, so statements parsed before an error remain there when this returns false. Empty
// text succeeds and adds nothing.
bool CExprParser::ParseStatements(std::vector<CExpr>& out) {
    while (!AtEnd()) {
        // Skips empty statements, as in "a = 1;; b = 2".
        if (IsOp(";")) {
            Next();
            continue;
        }
        // "nop" leaves no node, but like other statements it must be followed by ";" or the end.
        if (IsKeyword("nop")) {
            Next();
        } else {
            CExpr s;
            if (!ParseStatement(s)) return false;
            out.push_back(std::move(s));
        }
        if (!AtEnd() && !Expect(";")) return false;
    }
    return true;
}

// Fills out only on success. The target is read by Postfix, so a[i] and P.x work but an operator
// such as "+" ends it; whether the target can be assigned is not decided here.
bool CExprParser::ParseStatement(CExpr& out) {
    for (const char* word : kUnsupportedStatements)
        if (IsKeyword(word)) {
            Error(Peek().pos, EMessage::StatementUnsupported, {word});
            return false;
        }
    CExpr s;
    s.kind = EExprKind::Assign;
    s.pos = Peek().pos;
    // "++x" and "x++" give the same tree, an Assign with op "++" and one child, because a
    // statement has no value that could tell them apart.
    if (IsOp("++") || IsOp("--")) {
        s.op = Next().text;
        CExpr target;
        if (!Postfix(target)) return false;
        s.kids.push_back(std::move(target));
        out = std::move(s);
        return true;
    }
    CExpr target;
    if (!Postfix(target)) return false;
    s.kids.push_back(std::move(target));
    if (IsOp("++") || IsOp("--")) {
        s.op = Next().text;
    } else if (IsOp("=") || IsOp(":=") || IsOp("+=") || IsOp("-=")) {
        s.op = Next().text;
        CExpr value;
        // Assignment operators are in neither table, so the value stops before a second "=" and a
        // chain such as a = b = c is not accepted by ParseStatements.
        if (!ParseExpression(value)) return false;
        s.kids.push_back(std::move(value));
    } else {
        Unexpected(Peek());
        return false;
    }
    out = std::move(s);
    return true;
}

// "not" sits below the comparisons, unlike "!": not a == b negates the whole comparison, while !a
// == b compares !a with b. Recursion on itself allows "not not a".
bool CExprParser::NotKw(CExpr& out) {
    if (IsKeyword("not")) {
        CExpr e;
        e.kind = EExprKind::Unary;
        e.op = "!";
        e.spelling = "not";
        e.pos = Next().pos;
        CExpr kid;
        if (!NotKw(kid)) return false;
        e.kids.push_back(std::move(kid));
        out = std::move(e);
        return true;
    }
    if (IsKeyword("forall") || IsKeyword("exists")) return Quantifier(out);
    return Cond(out);
}

// Callers have already seen "forall" or "exists", so the first token is taken as op unchecked.
bool CExprParser::Quantifier(CExpr& out) {
    CExpr e;
    e.kind = EExprKind::Quantifier;
    e.pos = Peek().pos;
    e.op = Next().text;
    if (!Expect("(")) return false;
    if (Peek().kind != ETok::Ident) {
        Unexpected(Peek());
        return false;
    }
    e.name = Next().text;
    if (!Expect(":")) return false;
    CExpr type;
    if (!Type(type)) return false;
    if (!Expect(")")) return false;
    CExpr body;
    // Starting again at the loosest level gives the body its reach: in "forall (i : T) a or b"
    // both a and b belong to the body.
    if (!Imply(body)) return false;
    // The order is fixed: type first, body second, as ExprText reads them.
    e.kids.push_back(std::move(type));
    e.kids.push_back(std::move(body));
    out = std::move(e);
    return true;
}

bool CExprParser::Type(CExpr& out) {
    const CToken& t = Peek();
    if (t.kind != ETok::Ident) {
        Unexpected(t);
        return false;
    }
    // The "[" is checked one token ahead, so a plain "int" falls through and becomes a Name like
    // other type names.
    if (t.text == "int" && IsOp("[", 1)) {
        CExpr range;
        range.kind = EExprKind::Range;
        range.pos = Next().pos;
        Next();
        CExpr lo, hi;
        // The bounds may be any expressions; they are not folded or compared here.
        if (!ParseExpression(lo) || !Expect(",") || !ParseExpression(hi) || !Expect("]"))
            return false;
        range.kids.push_back(std::move(lo));
        range.kids.push_back(std::move(hi));
        out = std::move(range);
        return true;
    }
    out = CExpr{};
    out.kind = EExprKind::Name;
    out.pos = t.pos;
    out.name = Next().text;
    return true;
}

// The middle part is a full expression because ":" closes it, but the last part is just another
// Cond. So a ? b : c ? d : e groups as a ? b : (c ? d : e), and in "a ? b : c and d" the "and"
// applies to the whole conditional.
bool CExprParser::Cond(CExpr& out) {
    if (!Binary(out, kOperatorOps, 0, &CExprParser::Unary)) return false;
    if (IsOp("?")) {
        CExpr e;
        e.kind = EExprKind::Cond;
        e.pos = Next().pos;
        CExpr a, b;
        if (!ParseExpression(a) || !Expect(":") || !Cond(b)) return false;
        e.kids.push_back(std::move(out));
        e.kids.push_back(std::move(a));
        e.kids.push_back(std::move(b));
        out = std::move(e);
    }
    return true;
}

// Binds tighter than the binary operators, so -a * b is (-a) * b. A negative number has no token
// of its own: -5 becomes a Unary node over the literal 5.
bool CExprParser::Unary(CExpr& out) {
    if (IsOp("-") || IsOp("+") || IsOp("!")) {
        CExpr e;
        e.kind = EExprKind::Unary;
        e.pos = Peek().pos;
        e.op = Next().text;
        CExpr kid;
        if (!Unary(kid)) return false;
        e.kids.push_back(std::move(kid));
        out = std::move(e);
        return true;
    }
    return Postfix(out);
}

// Each suffix wraps the tree built so far, which becomes the first child of an Index or Member.
// P(1).x[2] grows from Name to Call, then Member, then Index. The new node keeps the position of
// its base, so messages point at the start of the construct.
bool CExprParser::Postfix(CExpr& out) {
    if (!Primary(out)) return false;
    for (;;) {
        // Only a bare name can be called. After any other node "(" ends the expression.
        if (IsOp("(") && out.kind == EExprKind::Name) {
            CExpr call;
            call.kind = EExprKind::Call;
            call.name = out.name;
            call.pos = out.pos;
            Next();
            // An empty argument list is accepted. If the text ends before ")", ParseExpression or
            // Expect fails, so the loop cannot run on at End.
            while (!IsOp(")")) {
                CExpr arg;
                if (!ParseExpression(arg)) return false;
                call.kids.push_back(std::move(arg));
                if (!IsOp(")") && !Expect(",")) return false;
            }
            Next();
            out = std::move(call);
        } else if (IsOp("[")) {
            CExpr index;
            index.kind = EExprKind::Index;
            index.pos = out.pos;
            Next();
            CExpr i;
            if (!ParseExpression(i) || !Expect("]")) return false;
            index.kids.push_back(std::move(out));
            index.kids.push_back(std::move(i));
            out = std::move(index);
        } else if (IsOp(".")) {
            Next();
            if (Peek().kind != ETok::Ident) {
                Unexpected(Peek());
                return false;
            }
            CExpr member;
            member.kind = EExprKind::Member;
            member.pos = out.pos;
            member.name = Next().text;
            member.kids.push_back(std::move(out));
            out = std::move(member);
        } else {
            return true;
        }
    }
}

bool CExprParser::Primary(CExpr& out) {
    const CToken& t = Peek();
    out = CExpr{};
    out.pos = t.pos;
    if (t.kind == ETok::Int) {
        // The largest literal accepted is 4 * 2147483647 = 8589934588. The int64_t factor keeps
        // the product from overflowing int. Values the lexer saturated are far above this limit
        // and are caught here too.
        if (t.value > std::numeric_limits<int32_t>::max() * int64_t{4}) {
            Error(t.pos, EMessage::IntegerTooLarge, {t.text});
            return false;
        }
        out.kind = EExprKind::Int;
        out.value = Next().value;
        return true;
    }
    if (t.kind == ETok::Ident) {
        // A quantifier after a tight operator ("!exists (...) ..."): its body still
        // reaches as far right as possible.
        if (t.text == "forall" || t.text == "exists") return Quantifier(out);
        if (t.text == "true" || t.text == "false") {
            out.kind = EExprKind::Bool;
            out.value = t.text == "true" ? 1 : 0;
            Next();
            return true;
        }
        out.kind = EExprKind::Name;
        out.name = Next().text;
        return true;
    }
    // Parentheses leave no node; the shape of the tree keeps the grouping. ParseExpression
    // replaces out, so the position becomes that of the inner expression.
    if (IsOp("(")) {
        Next();
        if (!ParseExpression(out)) return false;
        return Expect(")");
    }
    Unexpected(t);
    return false;
}

}  // namespace tempa::compiler
