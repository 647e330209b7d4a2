/*
 * ParseIni splits the text into sections in one pass, and SectionNames, FindSection and Value then
 * query the vector it returns. Repeated sections and keys stay as separate items, so a test can
 * see an entry that was appended instead of updated. Lookups take the first match.
 */
#pragma once
// Reads a written result file back as it stands: its sections and their entries in file
// order, keys and values exactly as written.

#include <string>
#include <utility>
#include <vector>

namespace tempa::test {

struct SIniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        for (const auto& e : entries) keys.push_back(e.first);
        return keys;
    }
};

inline std::vector<SIniSection> ParseIni(const std::string& text) {
    std::vector<SIniSection> sections;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // A bare [] gives a section with an empty name. A header followed by \r does not count as
        // one, since its last character is not the bracket.
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            sections.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos || sections.empty()) continue;
        // Splits at the first =, so a=b=3 gives key a and value b=3; an empty key or value is
        // kept.
        sections.back().entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return sections;
}

inline std::vector<std::string> SectionNames(const std::vector<SIniSection>& sections) {
    std::vector<std::string> names;
    for (const SIniSection& s : sections) names.push_back(s.name);
    return names;
}

// The result points into sections, so it holds only while that vector lives unchanged.
inline const SIniSection* FindSection(const std::vector<SIniSection>& sections,
                                      const std::string& name) {
    for (const SIniSection& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

// The value of key in section, or "<absent>".
inline std::string Value(const std::vector<SIniSection>& sections, const std::string& section,
                         const std::string& key) {
    if (const SIniSection* s = FindSection(sections, section))
        for (const auto& e : s->entries)
            if (e.first == key) return e.second;
    return "<absent>";
}

}  // namespace tempa::test
