/*
 * Looks names up from the innermost scope outwards, so an inner declaration hides an outer one.
 */
#include "compilers/xml/XmlScope.h"

namespace tempa::compiler {

const CXmlSymbol* CXmlScope::Find(std::string_view name) const {
    for (const CXmlScope* s = this; s; s = s->m_parent) {
        auto it = s->m_symbols.find(name);
        if (it != s->m_symbols.end()) return &it->second;
    }
    return nullptr;
}

// A name already in this scope keeps its first symbol and gives false.
bool CXmlScope::Add(const std::string& name, const CXmlSymbol& symbol) {
    return m_symbols.emplace(name, symbol).second;
}

}  // namespace tempa::compiler
