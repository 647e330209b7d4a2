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

}  // namespace tempa::compiler::xml
