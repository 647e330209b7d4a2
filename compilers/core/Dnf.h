#pragma once
// A formula in disjunctive normal form over property atoms, kept simplified: no term
// holds an atom twice or an atom and its negation, no term stands twice, and location
// atoms of one process are reduced (two different locations are contradictory; "not at l2" next to
// "at l1" is implied and dropped). No terms is false; one empty term is true. A term implied by
// another is dropped while the formula is small (see Normalize).

#include <cstddef>
#include <vector>

#include "compilers/core/CompiledProperty.h"

namespace tempa::compiler {

class CDnf {
  public:
    using Term = std::vector<CPropAtom>;  // sorted

    static CDnf True();
    static CDnf False();
    static CDnf Literal(const CPropAtom& atom);

    // The conjunction and the disjunction of a and b. When the result would hold more
    // than limit terms, overflow is set and the result is false.
    static CDnf And(const CDnf& a, const CDnf& b, size_t limit, bool& overflow);
    static CDnf Or(const CDnf& a, const CDnf& b, size_t limit, bool& overflow);

    bool IsTrue() const { return m_terms.size() == 1 && m_terms[0].empty(); }
    bool IsFalse() const { return m_terms.empty(); }
    const std::vector<Term>& Terms() const { return m_terms; }

  private:
    // Sorts the terms and removes duplicates; while there are at most kAbsorbLimit of
    // them, also every term that contains another (it adds nothing to the disjunction).
    // Sets overflow and empties the list when more than limit terms remain.
    void Normalize(size_t limit, bool& overflow);
    // Sorts and simplifies a term; false when it is contradictory.
    static bool Simplify(Term& term);

    // Absorption compares every pair of terms; above this many it is left out, which
    // keeps the result correct, only larger.
    static constexpr size_t kAbsorbLimit = 2048;

    std::vector<Term> m_terms;
};

}  // namespace tempa::compiler
