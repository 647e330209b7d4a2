#include "platform/ProfileFile.h"

namespace tempa {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Strip(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string CProfileFile::Fold(std::string_view name) {
    std::string_view s = Strip(name);
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void CProfileFile::IndexEntry(Section& s, size_t i) {
    const Entry& e = s.lines[i];
    if (!e.isEntry) return;
    s.index.try_emplace(Fold(e.key), i);
}

void CProfileFile::Parse(std::string_view text) {
    m_sections.clear();
    m_sectionIndex.clear();
    m_hasPreamble = false;
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    Section* cur = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::string_view stripped = Strip(line);
        if (!stripped.empty() && stripped.front() == '[') {
            size_t close = stripped.find(']');
            if (close != std::string_view::npos) {
                m_sections.push_back(Section{});
                cur = &m_sections.back();
                cur->header = std::string(line);
                m_sectionIndex.try_emplace(Fold(stripped.substr(1, close - 1)),
                                           m_sections.size() - 1);
                continue;
            }
        }
        if (!cur) {
            m_sections.push_back(Section{});
            cur = &m_sections.back();
            m_hasPreamble = true;
        }
        if (stripped.empty()) {
            cur->trailing.emplace_back(line);
            continue;
        }
        // A non-blank line: earlier blank lines now lie inside the section.
        for (std::string& blank : cur->trailing) cur->lines.push_back(Entry{blank, "", false});
        cur->trailing.clear();
        size_t eq = line.find('=');
        bool isEntry = eq != std::string_view::npos && stripped.front() != ';';
        if (isEntry) {
            cur->lines.push_back(Entry{std::string(line.substr(0, eq)),
                                       std::string(Strip(line.substr(eq + 1))), true});
        } else {
            cur->lines.push_back(Entry{std::string(line), "", false});
        }
        IndexEntry(*cur, cur->lines.size() - 1);
    }
}

std::string CProfileFile::Serialize() const {
    std::string out;
    for (const Section& s : m_sections) {
        if (&s != &m_sections.front() || !m_hasPreamble) {
            out += s.header;
            out += '\n';
        }
        for (const Entry& e : s.lines) {
            out += e.key;
            if (e.isEntry) {
                out += '=';
                out += e.value;
            }
            out += '\n';
        }
        for (const std::string& blank : s.trailing) {
            out += blank;
            out += '\n';
        }
    }
    return out;
}

namespace {
// Folds name into a reused buffer: lookups happen once per key read and must not allocate.
const std::string& FoldInto(std::string& buffer, std::string_view name) {
    while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    buffer.assign(name);
    for (char& c : buffer)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return buffer;
}
thread_local std::string t_sectionBuffer;
thread_local std::string t_keyBuffer;
}  // namespace

CProfileFile::Section* CProfileFile::FindSection(std::string_view name) {
    auto it = m_sectionIndex.find(FoldInto(t_sectionBuffer, name));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

const CProfileFile::Section* CProfileFile::FindSection(std::string_view name) const {
    auto it = m_sectionIndex.find(FoldInto(t_sectionBuffer, name));
    return it == m_sectionIndex.end() ? nullptr : &m_sections[it->second];
}

const CProfileFile::Entry* CProfileFile::FindEntry(const Section& s, std::string_view key) {
    const std::string& folded = FoldInto(t_keyBuffer, key);
    if (folded.find('=') != std::string::npos) {
        // A key holding "=" cannot be split off its line at the first "="; it matches a
        // line that starts with the key followed by "=".
        for (const Entry& e : s.lines) {
            if (!e.isEntry) continue;
            std::string whole = Fold(e.key + "=" + e.value);
            if (whole.size() > folded.size() && whole.compare(0, folded.size(), folded) == 0 &&
                whole[folded.size()] == '=')
                return &e;
        }
        return nullptr;
    }
    auto it = s.index.find(folded);
    return it == s.index.end() ? nullptr : &s.lines[it->second];
}

const std::string* CProfileFile::Find(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    const Entry* e = FindEntry(*s, key);
    if (!e) return nullptr;
    if (std::string_view(key).find('=') != std::string_view::npos) {
        // The value is what follows "key=" on the line.
        static thread_local std::string rest;
        std::string whole = e->key + "=" + e->value;
        rest = std::string(Strip(std::string_view(whole).substr(Strip(key).size() + 1)));
        return &rest;
    }
    return &e->value;
}

void CProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    Section* s = FindSection(section);
    if (!s) {
        m_sections.push_back(Section{});
        s = &m_sections.back();
        s->header.reserve(section.size() + 2);
        s->header.append(1, '[').append(section).append(1, ']');
        m_sectionIndex.try_emplace(Fold(section), m_sections.size() - 1);
    }
    const bool keyHasEquals = key.find('=') != std::string_view::npos;
    Entry* e = const_cast<Entry*>(FindEntry(*s, key));
    if (!e) {
        s->lines.push_back(Entry{std::string(), std::string(), true});
        e = &s->lines.back();
        if (!keyHasEquals) {
            e->key.assign(key);
            IndexEntry(*s, s->lines.size() - 1);
        }
    } else if (!keyHasEquals) {
        e->value.assign(value);
        return;
    }
    if (keyHasEquals) {
        // A line is split at its first "=": store the key's text up to it as the key and
        // the rest of "key=value" as the value, so the line reads back as written.
        size_t eq = key.find('=');
        e->key.assign(key.substr(0, eq));
        e->value.assign(key.substr(eq + 1)).append(1, '=').append(value);
        return;
    }
    e->value.assign(value);
}

}  // namespace tempa
