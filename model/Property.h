#pragma once
// CProperty: a disjunction of conjunctions of atoms, with the kind of question it asks
// (0: some reachable state satisfies it; 1: every reachable state does).

#include <string>
#include <vector>

#include "model/AtomConjunction.h"

namespace tempa {

class CProperty {
  public:
    // Removes the terms (each term's atoms reset and removed).
    void Clear();
    // 1 when some term is true; 0 for a property without terms.
    int isSatisfy(const CState& state, const ClockMap& clocks) const;
    // Writes section "Property%d" (i).
    void Output(int i, const std::string& path) const;

    std::vector<CAtomConjunction> terms;
    int PropType = -1;
};

}  // namespace tempa
