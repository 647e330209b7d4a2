/*
 * Cuts text into tokens in a single left-to-right pass, choosing number, identifier or operator by
 * the first character and keeping line and column in step. With start at column 5, "x<=10" gives x
 * at 5, "<=" at 6, 10 at 8 and End at 10. Lexing itself never fails: what it cannot read is passed
 * on as a Bad token.
 */
#include "compilers/core/Lexer.h"

#include <cctype>
#include <limits>

namespace tempa::compiler {

namespace {
// Longest first, so that "<=" wins over "<" and "-->" over "--".
const char* const kOperators[] = {"-->", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||", ":=",
                                  "+=",  "-=", "*=", "/=", "++", "--", "<",  ">",  "=",  "!",
                                  "+",   "-",  "*",  "/",  "%",  "(",  ")",  "[",  "]",  "{",
                                  "}",   ",",  ";",  ":",  ".",  "?",  "&",  "|",  "^",  "~"};

bool IsIdentStart(char c) {
    // The cast matters because the cctype functions are undefined for negative char values.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
}  // namespace

std::vector<CToken> CLexer::Tokenize(std::string_view text, CSourcePos start) {
    std::vector<CToken> out;
    CSourcePos pos = start;
    size_t i = 0;
    // The index and the position move together only through this helper, so they cannot drift
    // apart. Columns count bytes, and a tab counts as one.
    auto advance = [&](size_t n) {
        for (size_t k = 0; k < n && i < text.size(); ++k, ++i) {
            if (text[i] == '\n') {
                ++pos.line;
                pos.column = 1;
            } else {
                ++pos.column;
            }
        }
    };
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            advance(1);
            continue;
        }
        CToken t;
        t.pos = pos;
        // Every branch below makes len at least 1, which guarantees that the loop moves on.
        size_t len = 0;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            t.kind = ETok::Int;
            int64_t v = 0;
            while (i + len < text.size() &&
                   std::isdigit(static_cast<unsigned char>(text[i + len]))) {
                const int d = text[i + len] - '0';
                // Tests before multiplying, since signed overflow is undefined. With v =
                // 922337203685477580 a digit 7 still fits and gives INT64_MAX, while 8 saturates.
                // Once saturated, v stays there for the remaining digits.
                v = v > (std::numeric_limits<int64_t>::max() - d) / 10
                        ? std::numeric_limits<int64_t>::max()
                        : v * 10 + d;
                ++len;
            }
            t.value = v;
        } else if (IsIdentStart(c)) {
            t.kind = ETok::Ident;
            while (i + len < text.size() && IsIdentChar(text[i + len])) ++len;
        } else {
            t.kind = ETok::Bad;
            len = 1;
            for (const char* op : kOperators) {
                const std::string_view o(op);
                // substr shortens itself at the end of text, so a long operator is compared
                // without reading past it.
                if (text.substr(i, o.size()) == o) {
                    t.kind = ETok::Op;
                    len = o.size();
                    break;
                }
            }
        }
        t.text = std::string(text.substr(i, len));
        out.push_back(std::move(t));
        advance(len);
    }
    CToken end;
    end.pos = pos;
    out.push_back(std::move(end));
    return out;
}

}  // namespace tempa::compiler
