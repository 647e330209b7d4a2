#pragma once
// A property as the compiled model file holds it: a type and a disjunction of terms,
// each term a conjunction of possibly negated atoms, with every reference already
// turned into the file's numbers.

#include <compare>
#include <string>
#include <vector>

#include "compilers/core/Network.h"

namespace tempa::compiler {

enum class EAtomKind : int { Int = 1, Clock = 2, Location = 3 };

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

struct CCompiledProperty {
    int type = 0;  // 0: some reachable state satisfies it (E<>); 1: every one does (A[])
    std::vector<std::vector<CPropAtom>> terms;  // no terms: false
    CSourcePos pos;
};

// The "R" value that the property reader translates into rel (the inverse of its table:
// == 1, < 4, <= 5, > 2, >= 3, != 6).
int PropertyRelCode(ERel rel);

}  // namespace tempa::compiler
