#pragma once
// Pieces of small XML models for the zone tests: a location named after its id, a
// transition with its labels, a template. Texts are inserted as given (escape < and &).

#include <string>

namespace tempa::test {

inline std::string Loc(const std::string& id, const std::string& invariant = "") {
    std::string s = "<location id=\"" + id + "\"><name>" + id + "</name>";
    if (!invariant.empty()) s += "<label kind=\"invariant\">" + invariant + "</label>";
    return s + "</location>";
}

inline std::string Tr(const std::string& from, const std::string& to, const std::string& guard,
                      const std::string& sync = "", const std::string& assign = "") {
    std::string s = "<transition><source ref=\"" + from + "\"/><target ref=\"" + to + "\"/>";
    if (!guard.empty()) s += "<label kind=\"guard\">" + guard + "</label>";
    if (!sync.empty()) s += "<label kind=\"synchronisation\">" + sync + "</label>";
    if (!assign.empty()) s += "<label kind=\"assignment\">" + assign + "</label>";
    return s + "</transition>";
}

inline std::string Tmpl(const std::string& name, const std::string& params, const std::string& decl,
                        const std::string& body, const std::string& init) {
    return "<template><name>" + name + "</name><parameter>" + params + "</parameter><declaration>" +
           decl + "</declaration>" + body + "<init ref=\"" + init + "\"/></template>";
}

}  // namespace tempa::test
