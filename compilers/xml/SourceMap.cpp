/*
 * Records where each line starts in one pass, then turns an offset into line and column by binary
 * search.
 */
#include "compilers/xml/SourceMap.h"

#include <algorithm>

namespace tempa::compiler::xml {

CSourceMap::CSourceMap(std::string_view text) : m_size(text.size()) {
    m_lineStarts.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\n' || text[i] == '\r') m_lineStarts.push_back(i + 1);
    }
}

CSourcePos CSourceMap::Pos(std::size_t offset) const {
    offset = std::min(offset, m_size);
    // For "ab\r\ncd" the starts are 0 and 4: offset 5 lies past both, so the line is 2 and the
    // column 5 - 4 + 1 = 2.
    auto it = std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset);
    const std::size_t line = static_cast<std::size_t>(it - m_lineStarts.begin());
    CSourcePos pos;
    pos.line = static_cast<int>(line);
    pos.column = static_cast<int>(offset - m_lineStarts[line - 1]) + 1;
    return pos;
}

}  // namespace tempa::compiler::xml
