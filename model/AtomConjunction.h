#pragma once
// CAtomConjunction: one term of a property, true when all its atoms are.

#include <string>
#include <vector>

#include "model/AtomProperty.h"

namespace tempa {

class CAtomConjunction {
  public:
    void Clear() { atoms.clear(); }
    int isSatisfy(const CState& state, const ClockMap& clocks) const;
    // Writes the atoms of term d of property i.
    void Output(int d, int i, const std::string& path) const;

    std::vector<CAtomProperty> atoms;
};

}  // namespace tempa
