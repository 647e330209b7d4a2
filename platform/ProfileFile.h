#pragma once
// One INI-structured text file held in memory: sections "[name]" with "key=value"
// entries. Names match after stripping blanks at both ends and folding ASCII letters;
// the first matching section and key win. Lines that are neither headers nor entries
// (comments, blanks) are kept as they are and never matched.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tempa {

class CProfileFile {
  public:
    // Replaces the content with the parse of text ("\n", "\r\n" or lone "\r" line ends,
    // an optional UTF-8 byte-order mark).
    void Parse(std::string_view text);
    // The whole file as text, every line ended by "\n".
    std::string Serialize() const;

    // The value of (section, key) as stored; nullptr when absent.
    const std::string* Find(std::string_view section, std::string_view key) const;
    // Sets (section, key) to value: an existing entry keeps its line; a new entry goes
    // after the last non-blank line of its section; a new section goes at the end. Line
    // breaks in the three texts are stored as blanks. A key that starts with "[" or ";"
    // is stored, but a parse of the file takes its line for a header or a comment.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    bool Empty() const { return m_sections.empty(); }

  private:
    struct Entry {
        std::string key;    // as written
        std::string value;  // stripped value, as read or set
        bool isEntry;       // false: a comment or other line, kept verbatim in key
    };
    struct Section {
        std::string header;  // the header line as it stands ("" for the preamble)
        std::vector<Entry> lines;
        std::vector<std::string> trailing;              // blank lines after the last non-blank line
        std::unordered_map<std::string, size_t> index;  // folded key -> first entry
    };

    static std::string Fold(std::string_view name);
    Section* FindSection(std::string_view name);
    const Section* FindSection(std::string_view name) const;
    static const Entry* FindEntry(const Section& s, std::string_view key);
    static void IndexEntry(Section& s, size_t i);

    std::vector<Section> m_sections;  // m_sections[0] may be the preamble (no header)
    std::unordered_map<std::string, size_t> m_sectionIndex;  // folded name -> first section
    bool m_hasPreamble = false;
};

}  // namespace tempa
