#pragma once
// The text of one element (a label, a declaration, a name) as the XML library decoded
// it, with the source offset of every byte, so that a position inside the text (a
// token of a guard, say) can be reported at its line and column in the file even
// when entities such as "&lt;" or line ends "\r\n" were decoded before it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "compilers/core/Network.h"
#include "compilers/xml/SourceMap.h"

namespace tempa::compiler::xml {

class CText {
  public:
    // An empty text whose positions all map to offset start of the file that map
    // (which must outlive the text) indexes.
    CText(const CSourceMap& map, std::size_t start);

    // Appends value, the decoded contents of one text node whose raw contents begin at
    // byte rawStart of source. The offsets come from decoding the raw bytes again (the
    // five named entities, character references, line ends; for CDATA line ends
    // only); if that does not give value, every byte of value maps to rawStart.
    void Append(std::string_view source, std::size_t rawStart, std::string_view value, bool cdata);

    const std::string& text() const { return m_text; }
    // True when the text holds nothing but blanks.
    bool IsBlank() const;
    // The position of byte index of text(); index text().size() (or beyond) gives the
    // position just after the last byte.
    CSourcePos Pos(std::size_t index) const;
    // The position of the element the text belongs to, for an empty text.
    CSourcePos Start() const { return m_map->Pos(m_start); }

  private:
    const CSourceMap* m_map;
    std::size_t m_start;
    std::size_t m_end;  // raw offset just after the last byte appended
    std::string m_text;
    std::vector<std::size_t> m_offsets;  // raw offset of every byte of m_text
};

}  // namespace tempa::compiler::xml
