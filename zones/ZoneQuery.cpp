/*
 * Turns the numbered sections of a compiled model file into query structures, and their terms into
 * a form the zone model can decide. ReadZoneQueries walks the sections in order and has
 * ReadFormula read two formulas from each. PropertyOfTerms and HasClockAtom work on such terms
 * alone and read no file.
 */
#include "zones/ZoneQuery.h"

#include <cstdio>

#include "model/Profile.h"

namespace tempa::zones {

namespace {

constexpr const char* kSection = "ZoneQuery";
constexpr const char* kCount = "Count";
constexpr const char* kQuerySection = "ZoneQuery%d";
constexpr const char* kType = "Type";
constexpr const char* kText = "Text";
// Atom keys per formula f, term d, atom c: kind, negated, variable, constant, relation.
constexpr const char* kAtomKeys[] = {"A%d-%d-%d", "N%d-%d-%d", "V%d-%d-%d", "B%d-%d-%d",
                                     "R%d-%d-%d"};
constexpr int kMaxList = 65534;

std::string Key(const char* format, int a, int b = 0, int c = 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

// The lists carry no lengths: a kind of -1 ends a term and a term without a first atom ends the
// formula, so the numbering must have no gaps. The kind of atom 3 in term 1 of formula 2 is under
// A2-1-3.
std::vector<SQueryTerm> ReadFormula(const std::string& section, int f, const std::string& path) {
    std::vector<SQueryTerm> terms;
    for (int d = 1; d <= kMaxList; ++d) {
        SQueryTerm term;
        for (int c = 1; c <= kMaxList; ++c) {
            int v[5];
            for (int k = 0; k < 5; ++k)
                v[k] = ReadProfileInt(section, Key(kAtomKeys[k], f, d, c), path);
            if (v[0] == -1) break;
            term.push_back({v[0], v[1] == 1, v[2], v[3], v[4]});
        }
        if (term.empty()) break;
        terms.push_back(std::move(term));
    }
    return terms;
}

}  // namespace

std::vector<SZoneQuery> ReadZoneQueries(const std::string& path) {
    std::vector<SZoneQuery> out;
    // A count of zero or below runs no loop and gives an empty list.
    const int count = ReadProfileInt(kSection, kCount, path);
    for (int q = 1; q <= count && q <= kMaxList; ++q) {
        const std::string section = Key(kQuerySection, q);
        SZoneQuery query;
        query.type = ReadProfileInt(section, kType, path);
        query.text = ReadProfileString(section, kText, path);
        query.first = ReadFormula(section, 1, path);
        query.second = ReadFormula(section, 2, path);
        out.push_back(std::move(query));
    }
    return out;
}

CProperty PropertyOfTerms(const std::vector<SQueryTerm>& terms) {
    CProperty p;
    p.PropType = 0;
    for (const SQueryTerm& term : terms) {
        CAtomConjunction conj;
        for (const SQueryAtom& a : term) {
            if (a.kind == 4) continue;
            CAtomProperty atom;
            // Other kinds become type 0 instead of being dropped: without the atom the term would
            // be weaker and could hold through its remaining atoms.
            atom.Typ = a.kind >= 1 && a.kind <= 3 ? a.kind : 0;
            atom.Not = a.negated ? 1 : 0;
            if (a.kind == 3) {
                atom.Prs = a.var;
                atom.Loc = a.num;
            } else {
                atom.Var = a.var;
                atom.Num = a.num;
                atom.Rel = a.rel;
            }
            conj.atoms.push_back(atom);
        }
        // A term of a deadlock atom alone keeps no atom: true.
        p.terms.push_back(std::move(conj));
    }
    return p;
}

bool HasClockAtom(const std::vector<SQueryTerm>& terms) {
    for (const SQueryTerm& term : terms)
        for (const SQueryAtom& a : term)
            if (a.kind == 2) return true;
    return false;
}

}  // namespace tempa::zones
