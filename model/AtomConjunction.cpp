/*
 * Tests atoms in order and stops at the first that gives 0, so an empty list is true; Output
 * numbers atoms from 1.
 */
#include "model/AtomConjunction.h"

namespace tempa {

int CAtomConjunction::isSatisfy(const CState& state, const ClockMap& clocks) const {
    for (const CAtomProperty& atom : atoms)
        if (atom.isSatisfy(state, clocks) == 0) return 0;
    return 1;
}

void CAtomConjunction::Output(int d, int i, const std::string& path) const {
    for (size_t a = 0; a < atoms.size(); ++a) atoms[a].Output(static_cast<int>(a) + 1, d, i, path);
}

}  // namespace tempa
