#pragma once
// Splits the text of a declaration or a label into tokens: names, decimal numbers,
// quoted strings and operators (longest first), skipping blanks and "//" and "/* */" comments.
// Every token keeps its byte index in the text, so the parser can report its position.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "compilers/xml/Reporter.h"
#include "compilers/xml/Text.h"

namespace tempa::compiler::xml {

// String: a quoted text ("lib.so"), which only an import names; the parser rejects it
// wherever it stands, so that the construct around it is what gets named.
enum class EToken { Name, Number, Operator, String, End };

struct CToken {
    EToken kind = EToken::End;
    std::string_view text;  // views the text the lexer read; "" for End
    int64_t value = 0;      // Number
    std::size_t index = 0;  // byte index of the first character in the text
};

class CLexer {
  public:
    // Tokenises text.text(); an unterminated comment, a character that starts no
    // token, a number too large for 63 bits and a fractional number are reported to
    // reporter at their position and skipped. The result always ends with one End
    // token placed just after the text. Returns false when it reported something.
    static bool Tokenize(const CText& text, CReporter& reporter, std::vector<CToken>& out);
};

}  // namespace tempa::compiler::xml
