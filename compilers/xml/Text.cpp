/*
 * Collects decoded text together with the raw source offset of each of its bytes. Append decodes
 * the raw bytes a second time, with DecodeEntity and AppendUtf8 for the entities, only to learn
 * these offsets; the text it stores is the library's value. Pos then looks an index up in the
 * offsets and lets the source map turn it into line and column.
 */
#include "compilers/xml/Text.h"

#include <charconv>
#include <cstdint>

namespace tempa::compiler::xml {

namespace {

// Writes 1 to 4 bytes by the size of c, six bits in each continuation byte: 0x20AC gives E2 82 AC.
// The caller has already refused codes above 0x10FFFF, so four bytes are enough.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes the entity that starts at raw[i] ('&') into out; returns the length of the
// raw entity, or 0 when it is not one the library decodes.
std::size_t DecodeEntity(std::string_view raw, std::size_t i, std::string& out) {
    const std::size_t semi = raw.find(';', i);
    if (semi == std::string_view::npos || semi - i > 12) return 0;
    const std::string_view name = raw.substr(i + 1, semi - i - 1);
    static constexpr struct {
        std::string_view name;
        char c;
    } kNamed[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& e : kNamed) {
        if (name == e.name) {
            out += e.c;
            return semi - i + 1;
        }
    }
    if (name.size() < 2 || name[0] != '#') return 0;
    uint32_t code = 0;
    const bool hex = name[1] == 'x';
    const char* first = name.data() + (hex ? 2 : 1);
    const char* last = name.data() + name.size();
    // Digits must fill the whole name: "&#x41;" gives 'A' and length 6, while "&#12a;" stops early
    // at 'a' and gives 0.
    auto [end, ec] = std::from_chars(first, last, code, hex ? 16 : 10);
    if (ec != std::errc() || end != last || first == last || code > 0x10FFFF) return 0;
    AppendUtf8(out, code);
    return semi - i + 1;
}

}  // namespace

CText::CText(const CSourceMap& map, std::size_t start)
    : m_map(&map), m_start(start), m_end(start) {}

void CText::Append(std::string_view source, std::size_t rawStart, std::string_view value,
                   bool cdata) {
    std::string decoded;
    std::vector<std::size_t> offsets;
    std::size_t i = rawStart;
    while (i < source.size() && decoded.size() < value.size()) {
        const std::size_t before = decoded.size();
        std::size_t used = 1;
        if (source[i] == '\r') {
            decoded += '\n';
            if (i + 1 < source.size() && source[i + 1] == '\n') used = 2;
        } else if (source[i] == '&' && !cdata) {
            used = DecodeEntity(source, i, decoded);
            if (used == 0) break;
        } else {
            decoded += source[i];
        }
        // Every byte that one raw item decodes to maps to the start of that item. Raw "a&lt;b" at
        // 10 gives "a<b" with offsets 10, 11 and 15.
        offsets.insert(offsets.end(), decoded.size() - before, i);
        i += used;
    }
    if (decoded == value) {
        m_offsets.insert(m_offsets.end(), offsets.begin(), offsets.end());
        m_end = i;
    } else {
        // One offset is added per byte of value here too, since Pos indexes m_offsets as m_text is
        // indexed.
        m_offsets.insert(m_offsets.end(), value.size(), rawStart);
        m_end = rawStart;
    }
    m_text.append(value);
}

bool CText::IsBlank() const {
    return m_text.find_first_not_of(" \t\r\n") == std::string::npos;
}

CSourcePos CText::Pos(std::size_t index) const {
    if (index < m_offsets.size()) return m_map->Pos(m_offsets[index]);
    return m_map->Pos(m_end);
}

}  // namespace tempa::compiler::xml
