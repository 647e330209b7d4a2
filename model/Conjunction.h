#pragma once
// CConjunction: a location's invariant or a jump's guard. Equalities and inequalities
// stand in both lists (lower first).

#include <string>
#include <vector>

#include "model/Constraint.h"
#include "model/State.h"

namespace tempa {

class CConjunction {
  public:
    // Empty lists, both flags 1, Id -1; counts one nc0_Conjun. Copies count nothing.
    CConjunction();
    CConjunction(const CConjunction&) = default;
    CConjunction& operator=(const CConjunction&) = default;
    CConjunction(CConjunction&&) noexcept = default;
    CConjunction& operator=(CConjunction&&) noexcept = default;

    // Removes every constraint; upperEmpty, lowerEmpty and Id keep their values.
    void Clear();
    // Files a copy by its relation: 2, 3 upper; 4, 5 lower; 1, 6 lower then upper;
    // any other code is dropped. The flags are not touched.
    void AddConstraint(const CConstraint& c);
    // Decides the conjunction from a valuation (mode 1: constraints whose first id is a
    // clock are skipped).
    int IsSatisfy(const Valuation& valuation, int n, int mode) const;
    // Decides it in a state: builds the valuation (mode 2 adds the clocks).
    // nc1_IsSatisfy, tc1_IsSatisfy.
    int IsSatisfy(const CState& state, const ClockMap& clocks, int mode) const;
    // Writes the invariant (kind 1, "Invariant%d") or guard (kind 2, "Guard%d") keys;
    // nothing when both lists are empty.
    void Output(int p, int kind, int item, const std::string& path) const;

    std::vector<CConstraint> upper;  // relations 2, 3, 1, 6
    std::vector<CConstraint> lower;  // relations 4, 5, 1, 6
    int upperEmpty = 1;
    int lowerEmpty = 1;
    int Id = -1;
};

}  // namespace tempa
