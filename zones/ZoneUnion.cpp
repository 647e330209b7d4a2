#include "zones/ZoneUnion.h"

#include <cassert>

namespace tempa::zones {

void CZoneUnion::Add(const Bound* z) {
    if (dbm::IsEmpty(z)) return;
    m_zones.emplace_back(z, z + static_cast<size_t>(m_dim * m_dim));
}

void CZoneUnion::Subtract(const Bound* b) {
    const int n = m_dim;
    m_scratch.clear();
    for (std::vector<Bound>& z : m_zones) {
        // rest: z inside the constraints of b seen so far; what falls outside one of them
        // is a piece of the difference.
        std::vector<Bound> rest = z;
        bool restEmpty = false;
        for (int i = 0; i < n && !restEmpty; ++i)
            for (int j = 0; j < n && !restEmpty; ++j) {
                const Bound c = b[i * n + j];
                if (i == j || c == kInfinity || rest[static_cast<size_t>(i * n + j)] <= c) continue;
                std::vector<Bound> piece = rest;
                if (dbm::Constrain(piece.data(), n, j, i, NegateBound(c)))
                    m_scratch.push_back(std::move(piece));
                restEmpty = !dbm::Constrain(rest.data(), n, i, j, c);
            }
        // rest not empty: it lies inside b and is gone.
    }
    m_zones.swap(m_scratch);
}

}  // namespace tempa::zones
