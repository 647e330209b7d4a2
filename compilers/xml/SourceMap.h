#pragma once
// Line and column of a byte offset in the source file: the XML library gives offsets
// only, the diagnostics need 1-based lines and columns.

#include <cstddef>
#include <string_view>
#include <vector>

#include "compilers/core/Network.h"

namespace tempa::compiler::xml {

class CSourceMap {
  public:
    // Indexes the line starts of text ("\n", "\r\n" and a lone "\r" end a line). The
    // text itself is not kept.
    explicit CSourceMap(std::string_view text);

    // The position of byte offset (columns count bytes from 1); an offset past the end
    // gives the position just after the last byte.
    CSourcePos Pos(std::size_t offset) const;

  private:
    std::vector<std::size_t> m_lineStarts;
    std::size_t m_size = 0;
};

}  // namespace tempa::compiler::xml
