#pragma once
// How profile files compare section and key names: blanks (space, tab) at both ends do
// not count, and ASCII letters match either case. The in-memory file and the streamed
// writer must agree on this exactly, so both use these.

#include <string>
#include <string_view>

namespace tempa::profile {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// s without the blanks at its ends.
inline std::string_view Strip(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

inline char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The form under which a name is looked up: stripped, ASCII letters in lower case.
inline std::string Fold(std::string_view name) {
    const std::string_view s = Strip(name);
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

// Whether a and b name the same section or key.
inline bool SameName(std::string_view a, std::string_view b) {
    a = Strip(a);
    b = Strip(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

}  // namespace tempa::profile
