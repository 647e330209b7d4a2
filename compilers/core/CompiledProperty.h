#pragma once
// A property as the compiled model file holds it: a type and a disjunction of terms,
// each term a conjunction of possibly negated atoms, with every reference already
// turned into the file's numbers.

#include <compare>
#include <string>
#include <vector>

#include "compilers/core/Network.h"

namespace tempa::compiler {

// Deadlock: the state has a valuation from which no jump is ever enabled (zone engine only).
enum class EAtomKind : int { Int = 1, Clock = 2, Location = 3, Deadlock = 4 };

struct CPropAtom {
    EAtomKind kind = EAtomKind::Location;
    int var = 0;          // Int, Clock: the 1-based id in the variable table
    int process = 0;      // Location: 1-based process number
    int location = 0;     // Location: 1-based location number
    ERel rel = ERel::Eq;  // Int, Clock: value rel num
    int num = 0;
    bool negated = false;

    auto operator<=>(const CPropAtom&) const = default;
    // The same atom with the other polarity.
    bool IsComplementOf(const CPropAtom& other) const;
};

// Types 0 and 1 go into the "Property" sections every checker reads; the others only
// into the zone engine's "ZoneQuery" sections (CObjWriter::WriteProperties).
enum EPropertyType : int {
    kTypeReach = 0,          // E<> phi: some reachable state satisfies phi
    kTypeInvariant = 1,      // A[] phi: every reachable state does
    kTypeReachDeadlock = 2,  // E<> phi with 'deadlock' in phi; terms: phi
    kTypeInvDeadlock = 3,    // A[] phi with 'deadlock' in phi; terms: not phi
    kTypeEventually = 4,     // A<> phi; terms: not phi (fails when E[] not phi)
    kTypeAlways = 5,         // E[] phi; terms: phi
    kTypeLeadsTo = 6,        // phi --> psi; terms: phi, second: not psi
};

struct CCompiledProperty {
    int type = 0;                                // EPropertyType
    std::vector<std::vector<CPropAtom>> terms;   // no terms: false
    std::vector<std::vector<CPropAtom>> second;  // leads-to only (see EPropertyType)
    std::string text;  // the source line, for the zone engine and the results table
    CSourcePos pos;
};

// The "R" value that the property reader translates into rel (the inverse of its table:
// == 1, < 4, <= 5, > 2, >= 3, != 6).
int PropertyRelCode(ERel rel);

}  // namespace tempa::compiler
