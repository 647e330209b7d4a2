// The profile-file parser on arbitrary bytes. The input is a file text, then (after the
// first NUL byte) a list of writes "section \x01 key \x01 value", separated by \x02.
// Rules checked:
//   - Serialize gives a normal form: parsing it and serializing again gives it back;
//   - right after Set(section, key, value), Find(section, key) gives value (line breaks
//     stored as blanks);
//   - after the writes (of keys that are neither header nor comment lines), a parse of
//     the serialized file finds every name written exactly as the copy in memory does,
//     up to blanks around the value.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "platform/ProfileFile.h"

namespace tempa::fuzz {

namespace {

struct SWrite {
    std::string section, key, value;
};

std::string_view Strip(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(separator, from);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(from));
            return parts;
        }
        parts.push_back(s.substr(from, at - from));
        from = at + 1;
    }
}

// s as the file stores it: line breaks become blanks.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// Whether a key is one the writers of the system can write: a line starting with "[" or
// ";" reads as a header or a comment.
bool Writable(std::string_view key) {
    key = Strip(key);
    return key.empty() || (key.front() != '[' && key.front() != ';');
}

}  // namespace

int ProfileFileInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string_view text = input.substr(0, nul);
    std::vector<SWrite> writes;
    if (nul != std::string_view::npos) {
        for (std::string_view record : Split(input.substr(nul + 1), '\x02')) {
            const std::vector<std::string_view> fields = Split(record, '\x01');
            SWrite w;
            w.section = std::string(fields[0]);
            if (fields.size() > 1) w.key = std::string(fields[1]);
            if (fields.size() > 2) w.value = std::string(fields[2]);
            writes.push_back(std::move(w));
        }
    }

    CProfileFile file;
    file.Parse(text);
    const std::string first = file.Serialize();
    CProfileFile again;
    again.Parse(first);
    Require(again.Serialize() == first, "Serialize gives a normal form");

    std::vector<SWrite> applied;
    for (SWrite& w : writes) {
        w.section = OneLine(w.section);
        w.key = OneLine(w.key);
        if (!Writable(w.key)) continue;
        file.Set(w.section, w.key, w.value);
        w.value = OneLine(w.value);
        const std::string* found = file.Find(w.section, w.key);
        Require(found != nullptr, "an entry just set is found");
        if (Strip(w.key).find('=') == std::string_view::npos)
            Require(*found == w.value, "an entry just set reads its value");
        else
            Require(*found == Strip(w.value), "a split key just set reads its value");
        applied.push_back(w);
    }

    // What the copy in memory holds is what a reader of the written file finds.
    CProfileFile reread;
    reread.Parse(file.Serialize());
    for (const SWrite& w : applied) {
        const std::string* held = file.Find(w.section, w.key);
        const std::string* found = reread.Find(w.section, w.key);
        Require((held == nullptr) == (found == nullptr), "a written entry is in the file text");
        if (held) Require(*found == Strip(*held), "a written entry reads back its value");
    }
    return 0;
}

}  // namespace tempa::fuzz
