#pragma once
// Tokens of the expression languages the front ends and the property compiler read
// (C-like integer expressions, comparisons, && || !, the keywords and, or, not, imply,
// assignments). A front end lexes one piece of text (an attribute value, a label, a
// property line) whose first character sits at a known position, so every token carries
// its own position in the source file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compilers/core/Network.h"

namespace tempa::compiler {

enum class ETok { End, Int, Ident, Op, Bad };

struct CToken {
    ETok kind = ETok::End;
    std::string text;   // the token as written ("" for End)
    int64_t value = 0;  // Int: its value (saturated at INT64_MAX: the parser reports it)
    CSourcePos pos;
};

class CLexer {
  public:
    // Splits text, whose first character stands at start, into tokens. Line feeds inside
    // text advance the line and restart the column at 1. Blanks separate tokens; a
    // character that starts no token becomes a Bad token. The list always ends with one
    // End token placed just behind the text.
    static std::vector<CToken> Tokenize(std::string_view text, CSourcePos start);
};

}  // namespace tempa::compiler
