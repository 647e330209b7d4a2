/*
 * Builds formulas as lists of conjunctions, each sorted so that equal ones can be found by
 * comparison. And multiplies two lists term by term and sends each product through Simplify, Or
 * joins two lists, and both end in Normalize, which removes redundant terms and enforces the
 * limit. The overflow flag is set here but not cleared, so a caller that passes it in as true gets
 * false back.
 */
#include "compilers/core/Dnf.h"

#include <algorithm>

namespace tempa::compiler {

CDnf CDnf::True() {
    CDnf d;
    d.m_terms.emplace_back();
    return d;
}

CDnf CDnf::False() {
    return CDnf{};
}

CDnf CDnf::Literal(const CPropAtom& atom) {
    CDnf d;
    d.m_terms.push_back({atom});
    return d;
}

bool CDnf::Simplify(Term& term) {
    std::sort(term.begin(), term.end());
    term.erase(std::unique(term.begin(), term.end()), term.end());
    for (size_t i = 0; i < term.size(); ++i)
        for (size_t j = i + 1; j < term.size(); ++j)
            if (term[i].IsComplementOf(term[j])) return false;
    // Location atoms: a process is in exactly one location.
    Term kept;
    for (const CPropAtom& a : term) {
        if (a.kind != EAtomKind::Location) {
            kept.push_back(a);
            continue;
        }
        bool implied = false;
        for (const CPropAtom& b : term) {
            // Only a positive atom for another location of the same process says anything about a.
            // Pairs at the same location need no check, since complements were rejected above.
            if (b.kind != EAtomKind::Location || b.process != a.process || b.negated ||
                b.location == a.location)
                continue;
            if (!a.negated) return false;  // at two different locations
            implied = true;                // "not at a" follows from "at b"
        }
        if (!implied) kept.push_back(a);
    }
    term = std::move(kept);
    return true;
}

void CDnf::Normalize(size_t limit, bool& overflow) {
    std::sort(m_terms.begin(), m_terms.end());
    m_terms.erase(std::unique(m_terms.begin(), m_terms.end()), m_terms.end());
    if (m_terms.size() <= kAbsorbLimit) {
        // With duplicates gone, a term can be absorbed only by a shorter one, so the shorter ones
        // are kept first. Of the terms {a}, {a, b} and {c}, the second is dropped. An empty term
        // is contained in every other, so true absorbs the rest.
        std::stable_sort(m_terms.begin(), m_terms.end(),
                         [](const Term& x, const Term& y) { return x.size() < y.size(); });
        std::vector<Term> kept;
        for (Term& t : m_terms) {
            const bool covered = std::any_of(kept.begin(), kept.end(), [&](const Term& k) {
                return std::includes(t.begin(), t.end(), k.begin(), k.end());
            });
            if (!covered) kept.push_back(std::move(t));
        }
        m_terms = std::move(kept);
    }
    if (m_terms.size() > limit) {
        overflow = true;
        m_terms.clear();
    }
}

CDnf CDnf::And(const CDnf& a, const CDnf& b, size_t limit, bool& overflow) {
    CDnf out;
    // If either side is false there are no products and the result is false; the empty term of
    // True leaves its partner unchanged.
    for (const Term& x : a.m_terms)
        for (const Term& y : b.m_terms) {
            Term t = x;
            t.insert(t.end(), y.begin(), y.end());
            if (!Simplify(t)) continue;
            out.m_terms.push_back(std::move(t));
            // Squeeze out duplicates now and then, so the list never holds far more than
            // the limit before the overflow shows.
            if (out.m_terms.size() > 2 * limit) {
                out.Normalize(limit, overflow);
                if (overflow) return False();
            }
        }
    out.Normalize(limit, overflow);
    return overflow ? False() : out;
}

CDnf CDnf::Or(const CDnf& a, const CDnf& b, size_t limit, bool& overflow) {
    CDnf out = a;
    out.m_terms.insert(out.m_terms.end(), b.m_terms.begin(), b.m_terms.end());
    out.Normalize(limit, overflow);
    return overflow ? False() : out;
}

}  // namespace tempa::compiler
