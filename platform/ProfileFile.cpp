#include "platform/ProfileFile.h"

#include "platform/ProfileNames.h"

namespace tempa {

namespace {

using profile::IsBlank;
using profile::Strip;

}  // namespace

std::string CProfileFile::Fold(std::string_view name) {
    return profile::Fold(name);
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
    // Every byte-order mark in front goes: a first line starting with one would lose it
    // when the written file is read again.
    while (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    Section* cur = nullptr;
    size_t pos = 0;
    size_t end = 0;  // the first "\n" at or after pos, or text.size(); kept across lone "\r"s
    bool endKnown = false;
    while (pos < text.size()) {
        if (!endKnown || end < pos) {
            end = text.find('\n', pos);
            if (end == std::string_view::npos) end = text.size();
            endKnown = true;
        }
        std::string_view line = text.substr(pos, end - pos);
        // A line ends at "\n", "\r\n" or a lone "\r", so no line keeps a carriage
        // return that the next parse of the written file would take for a line end.
        const size_t cr = line.find('\r');
        if (cr == std::string_view::npos || cr + 1 == line.size()) {
            pos = end + 1;
        } else {
            pos += cr + 1;
        }
        if (cr != std::string_view::npos) line = line.substr(0, cr);

        std::string_view stripped = Strip(line);
        if (!stripped.empty() && stripped.front() == '[') {
            // The name ends at the last "]", so that a name holding "]" reads back as
            // the one written.
            size_t close = stripped.rfind(']');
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

namespace {
// A key holding "=" as a line holds it: a parse splits the line at its first "=" and
// strips the blanks around both parts, so "a = b" and "a=b" name the same entry.
std::string SplitKeyText(std::string_view key) {
    key = Strip(key);
    const size_t eq = key.find('=');
    std::string text(Strip(key.substr(0, eq)));
    text += '=';
    text += Strip(key.substr(eq + 1));
    return text;
}

// The line text of e as a split key sees it: its key part, "=", its value.
std::string LineText(const std::string& key, const std::string& value) {
    std::string text(Strip(key));
    text += '=';
    text += value;
    return text;
}

// Where the value starts in line (the text of a line, folded) when the line holds the
// folded split key: after the key, blanks and "="; npos otherwise.
size_t SplitValueStart(const std::string& line, const std::string& key) {
    if (line.compare(0, key.size(), key) != 0) return std::string::npos;
    size_t i = key.size();
    while (i < line.size() && IsBlank(line[i])) ++i;
    return i < line.size() && line[i] == '=' ? i + 1 : std::string::npos;
}
}  // namespace

const CProfileFile::Entry* CProfileFile::FindEntry(const Section& s, std::string_view key) {
    const std::string& folded = FoldInto(t_keyBuffer, key);
    if (folded.find('=') != std::string::npos) {
        // A key holding "=" cannot be split off its line at the first "="; it matches a
        // line that starts with the key followed by "=".
        const std::string wanted = Fold(SplitKeyText(key));
        for (const Entry& e : s.lines) {
            if (!e.isEntry) continue;
            if (SplitValueStart(Fold(LineText(e.key, e.value)), wanted) != std::string::npos)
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
        // The value is what follows "key=" on the line (folding keeps every offset).
        static thread_local std::string rest;
        const std::string line = LineText(e->key, e->value);
        const size_t start = SplitValueStart(Fold(line), Fold(SplitKeyText(key)));
        rest = std::string(Strip(std::string_view(line).substr(start)));
        return &rest;
    }
    return &e->value;
}

namespace {
// text with every line break turned into a blank, in buffer when it holds one.
std::string_view OneLine(std::string_view text, std::string& buffer) {
    if (text.find_first_of("\r\n") == std::string_view::npos) return text;
    buffer.assign(text);
    for (char& c : buffer)
        if (c == '\r' || c == '\n') c = ' ';
    return buffer;
}
}  // namespace

void CProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    // Every entry stays one line: a break inside a name or value would start a header or
    // an entry of its own when the file is read again.
    std::string sectionLine, keyLine, valueLine;
    section = OneLine(section, sectionLine);
    key = OneLine(key, keyLine);
    value = OneLine(value, valueLine);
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
        const std::string name = SplitKeyText(key);
        const size_t eq = name.find('=');
        e->key.assign(name, 0, eq);
        e->value.assign(name, eq + 1).append(1, '=').append(value);
        // A parse of the file indexes the line under its key part; so must the copy in
        // memory, or a later write of that name would add a line the file never reads.
        IndexEntry(*s, static_cast<size_t>(e - s->lines.data()));
        return;
    }
    e->value.assign(value);
}

}  // namespace tempa
