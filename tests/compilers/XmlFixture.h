/*
 * Turns a compiled model into readable text and builds the XML documents that such models are
 * compiled from, so that a test can compare strings on both sides. The builders nest: locations
 * and transitions form the body of a template, templates go into a document, and the result is
 * compiled under an .xml name. For the way back, jumps are printed from the model read in, with
 * guards and assignments sharing one routine for linear sums; only channel names are fetched from
 * the .obj file. For error tests a marker in the source gives the expected position.
 */
#pragma once
// Helpers of the XML front end's tests: documents built from small pieces, the compiled
// model read back as text, and sources marked with "@" where a diagnostic must stand.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/Profile.h"
#include "tests/compilers/CompilerFixture.h"

namespace tempa::compiler::test::xmlfixture {

// ---- reading the compiled model back as text -------------------------------------

inline std::string VarName(const CSystem& s, int id) {
    // Ids count from 1. One outside the table is printed as "?7" rather than read past the end, so
    // a wrong id shows up in the failed comparison.
    return id >= 1 && id <= static_cast<int>(s.variables.size()) ? s.variables[id - 1].Name
                                                                 : "?" + std::to_string(id);
}

// "2*a - b + 3" from terms and a constant.
inline std::string Sum(const CSystem& s, const std::vector<int>& coefs, const std::vector<int>& ids,
                       int constant, bool showZero) {
    std::string out;
    // Stops at the shorter list, so coefficients and ids of unequal length are not read out of
    // bounds.
    for (size_t i = 0; i < coefs.size() && i < ids.size(); ++i) {
        const int c = coefs[i];
        const int mag = c < 0 ? -c : c;
        // The sign of the first term is attached to it, later signs become operators: coefficients
        // 2 and -1 give "2*a - b", while -1 alone gives "-a".
        out += out.empty() ? (c < 0 ? "-" : "") : (c < 0 ? " - " : " + ");
        if (mag != 1) out += std::to_string(mag) + "*";
        out += VarName(s, ids[i]);
    }
    // A zero constant is dropped after terms. With no terms it is printed only if showZero is set,
    // so that "x := 0" does not end up with an empty right side.
    if (constant != 0 || (out.empty() && showZero)) {
        if (out.empty())
            out = std::to_string(constant);
        else
            out += (constant < 0 ? " - " : " + ") +
                   std::to_string(constant < 0 ? -constant : constant);
    }
    return out;
}

// The constraints of a conjunction, each once, sorted: "P.x > 1 && turn == 1".
inline std::string Text(const CSystem& s, const CConjunction& c) {
    // Indexed by the relation code R; index 0 is not a valid code.
    static const char* const kRel[] = {"?", "==", "<", "<=", ">", ">=", "!="};
    std::vector<std::string> parts;
    auto add = [&](const CConstraint& k) {
        const char* rel = k.R >= 1 && k.R <= 6 ? kRel[k.R] : "?";
        parts.push_back(Sum(s, k.Coef, k.VarId, 0, true) + " " + rel + " " + std::to_string(k.B));
    };
    for (const CConstraint& k : c.lower) add(k);
    // From upper only < and <= are taken. The other relations are printed from lower alone, so an
    // equality held in both lists is not shown twice.
    for (const CConstraint& k : c.upper) {
        if (k.R == 2 || k.R == 3) add(k);
    }
    // Sorting makes the text independent of the order in which the compiler stored the
    // constraints.
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " && ") + p;
    return out;
}

// Every jump of process p (1-based) in file order:
// "from -> to [guard] chan! {x := 0; n := n + 1}".
inline std::vector<std::string> Jumps(const CSystem& s, const std::string& obj, int p) {
    // Jumps are stored under their source location, so the Index is kept beside each text and
    // sorted on afterwards to restore file order.
    std::vector<std::pair<int, std::string>> jumps;
    const CProcess& proc = s.processes[p - 1];
    for (const CLocation& l : proc.locations) {
        for (const CJump& j : l.jumps) {
            // To counts locations from 1 within the same process.
            std::string t = l.Name + " -> " + proc.locations[j.To - 1].Name;
            const std::string guard = Text(s, j.guard);
            if (!guard.empty()) t += " [" + guard + "]";
            // An unsynchronised jump has Syn -1 and gets no channel text.
            if (j.Syn > 0) {
                t += " " + ReadProfileString("Channel", "Name" + std::to_string(j.Syn), obj);
                t += j.SynType == 1 ? "!" : "?";
            }
            if (!j.assigns.empty()) {
                t += " {";
                for (size_t k = 0; k < j.assigns.size(); ++k) {
                    const CAssign& a = j.assigns[k];
                    t += (k ? "; " : "") + VarName(s, a.Target) +
                         " := " + Sum(s, a.Coef, a.VarId, a.Const, true);
                }
                t += "}";
            }
            jumps.emplace_back(j.Index, t);
        }
    }
    std::sort(jumps.begin(), jumps.end());
    std::vector<std::string> out;
    for (auto& j : jumps) out.push_back(j.second);
    return out;
}

inline std::vector<std::string> Names(const CProcess& p) {
    std::vector<std::string> out;
    for (const CLocation& l : p.locations) out.push_back(l.Name);
    return out;
}

// ---- building documents ----------------------------------------------------------

inline std::string Loc(const std::string& id, const std::string& name, const std::string& inv = "",
                       const std::string& extra = "") {
    // The pieces are inserted as they are, so a caller must write "<" in an invariant as an
    // entity. Each location takes one line, which keeps the line numbers of diagnostics easy to
    // count.
    std::string s = "<location id=\"" + id + "\">";
    if (!name.empty()) s += "<name>" + name + "</name>";
    if (!inv.empty()) s += "<label kind=\"invariant\">" + inv + "</label>";
    return s + extra + "</location>\n";
}

inline std::string Tr(const std::string& from, const std::string& to, const std::string& guard,
                      const std::string& sync = "", const std::string& assign = "") {
    // Empty labels are left out altogether, not written as empty elements.
    std::string s = "<transition><source ref=\"" + from + "\"/><target ref=\"" + to + "\"/>";
    if (!guard.empty()) s += "<label kind=\"guard\">" + guard + "</label>";
    if (!sync.empty()) s += "<label kind=\"synchronisation\">" + sync + "</label>";
    if (!assign.empty()) s += "<label kind=\"assignment\">" + assign + "</label>";
    return s + "</transition>\n";
}

inline std::string Tmpl(const std::string& name, const std::string& params, const std::string& decl,
                        const std::string& body, const std::string& init) {
    return "<template><name>" + name + "</name><parameter>" + params + "</parameter><declaration>" +
           decl + "</declaration>\n" + body + "<init ref=\"" + init + "\"/></template>\n";
}

inline std::string Nta(const std::string& decl, const std::string& templates,
                       const std::string& system) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<nta>\n<declaration>" + decl +
           "</declaration>\n" + templates + "<system>" + system + "</system>\n</nta>\n";
}

inline CModelRun CompileXml(const tempa::test::CTempDir& dir, const std::string& xml,
                            const std::string& pro = "") {
    return CompileModel(dir, xml, pro, false, "m.xml");
}

// The document with the "@" removed, and the position where it stood.
struct CMarked {
    std::string text;
    CSourcePos pos;
};

// Only the first "@" counts. Without one the text is returned unchanged and pos keeps its default.
inline CMarked Mark(const std::string& marked) {
    CMarked m;
    const size_t at = marked.find('@');
    m.text = marked;
    if (at == std::string::npos) return m;
    m.text.erase(at, 1);
    m.pos.line = 1 + static_cast<int>(std::count(marked.begin(), marked.begin() + at, '\n'));
    const size_t lineStart = marked.rfind('\n', at);
    m.pos.column = static_cast<int>(at - (lineStart == std::string::npos ? 0 : lineStart + 1)) + 1;
    return m;
}

}  // namespace tempa::compiler::test::xmlfixture
