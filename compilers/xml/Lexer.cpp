/*
 * Makes one pass over the text with a single index, and the first character of each piece picks
 * the branch that consumes it. Blanks and comments leave no token, and the other branches push a
 * view into the text together with its byte index. After an error the scan goes on, so one call
 * can report several problems and still hand back a usable list. The order of the branches
 * matters: comments are tried before operators, or "//" would become two divisions.
 */
#include "compilers/xml/Lexer.h"

#include <charconv>
#include <string>

namespace tempa::compiler::xml {

namespace {

// The first entry that matches wins, so a longer operator has to stand before its own prefixes:
// with "<" ahead of "<<=", the text "<<=" would split into three tokens.
constexpr std::string_view kOperators[] = {
    "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "++", "--", "+=", "-=",
    "*=",  "/=",  "%=", "&=", "|=", "^=", ":=", "<<", ">>", "->", "(",  ")",
    "[",   "]",   "{",  "}",  ",",  ";",  ":",  "?",  "!",  "<",  ">",  "=",
    "+",   "-",   "*",  "/",  "%",  "&",  "|",  "^",  "~",  ".",  "'",
};

// Bytes from 0x80 up count as letters, which keeps a multi-byte UTF-8 character whole inside a
// name. The cast is needed where char is signed, since such bytes are negative there.
bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           (static_cast<unsigned char>(c) >= 0x80);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The closing quote of the string that opens at text[at], on the same line; npos if none.
std::size_t QuoteEnd(std::string_view text, std::size_t at) {
    const std::size_t end = text.find_first_of("\"\n", at + 1);
    return end != std::string_view::npos && text[end] == '"' ? end : std::string_view::npos;
}

}  // namespace

bool CLexer::Tokenize(const CText& source, CReporter& reporter, std::vector<CToken>& out) {
    out.clear();
    const std::string_view text = source.text();
    bool ok = true;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            const std::size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? text.size() : end;
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {
                reporter.Error(source.Pos(i), EMessage::UnterminatedComment);
                ok = false;
                i = text.size();
            } else {
                i = end + 2;
            }
        } else if (IsNameStart(c)) {
            std::size_t j = i + 1;
            while (j < text.size() && (IsNameStart(text[j]) || IsDigit(text[j]))) ++j;
            out.push_back({EToken::Name, text.substr(i, j - i), 0, i});
            i = j;
        } else if (IsDigit(c)) {
            std::size_t j = i + 1;
            while (j < text.size() && IsDigit(text[j])) ++j;
            CToken t{EToken::Number, text.substr(i, j - i), 0, i};
            auto [end, ec] = std::from_chars(text.data() + i, text.data() + j, t.value);
            // A number that does not fit, such as 9223372036854775808, still becomes a token, with
            // value 0.
            if (ec != std::errc() || end != text.data() + j) {
                reporter.Error(source.Pos(i), EMessage::NumberRange, {t.text});
                ok = false;
            }
            // A digit must follow the point, so "1.5" is reported as one fractional number while
            // "1.x" gives the tokens "1", "." and "x".
            if (j < text.size() && text[j] == '.' && j + 1 < text.size() && IsDigit(text[j + 1])) {
                reporter.Unsupported(source.Pos(i), EConstruct::Doubles);
                ok = false;
                ++j;
                while (j < text.size() && IsDigit(text[j])) ++j;
            }
            out.push_back(t);
            i = j;
        } else if (c == '"' && QuoteEnd(text, i) != std::string_view::npos) {
            const std::size_t end = QuoteEnd(text, i);
            out.push_back({EToken::String, text.substr(i, end + 1 - i), 0, i});
            i = end + 1;
        } else {
            std::string_view op;
            for (std::string_view candidate : kOperators) {
                if (text.compare(i, candidate.size(), candidate) == 0) {
                    op = candidate;
                    break;
                }
            }
            if (op.empty()) {
                // A quote without a partner on its line ends up here too, as no operator starts
                // with one.
                reporter.Error(source.Pos(i), EMessage::BadCharacter, {text.substr(i, 1)});
                ok = false;
                ++i;
            } else {
                out.push_back({EToken::Operator, text.substr(i, op.size()), 0, i});
                i += op.size();
            }
        }
    }
    out.push_back({EToken::End, std::string_view(), 0, text.size()});
    return ok;
}

}  // namespace tempa::compiler::xml
