/*
 * Resolves names through a chain of scopes, innermost first, so that an inner declaration hides an
 * outer one of the same name.
 */
#include "compilers/xml/Scope.h"

namespace tempa::compiler::xml {

const CSymbol* CScope::Find(std::string_view name) const {
    for (const CScope* s = this; s; s = s->m_parent) {
        auto it = s->m_symbols.find(name);
        if (it != s->m_symbols.end()) return &it->second;
    }
    return nullptr;
}

bool CScope::Add(const std::string& name, const CSymbol& symbol) {
    return m_symbols.emplace(name, symbol).second;
}

void CScope::ForEachUnder(std::string_view root, std::string_view prefix,
                          const std::function<void(std::string_view, const CSymbol&)>& f) const {
    for (const CScope* s = this; s; s = s->m_parent) {
        if (s->m_symbols.find(root) == s->m_symbols.end()) continue;
        // The map is sorted, so the names with this prefix stand together: the walk starts at the
        // first of them and ends at the first other name.
        for (auto it = s->m_symbols.lower_bound(prefix);
             it != s->m_symbols.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
            f(std::string_view(it->first).substr(prefix.size()), it->second);
        return;
    }
}

}  // namespace tempa::compiler::xml
