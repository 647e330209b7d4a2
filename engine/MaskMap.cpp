/*
 * Files node numbers in ranges sorted by mask, which insertion and lookup both find by binary
 * search.
 */
#include "engine/MaskMap.h"

#include <algorithm>

namespace tempa {

namespace {

bool MaskBelow(const CMaskMap::SRange& range, uint64_t mask) {
    return range.mask < mask;
}

}  // namespace

void CMaskMap::emplace(uint64_t mask, int n) {
    auto at = std::lower_bound(m_ranges.begin(), m_ranges.end(), mask, MaskBelow);
    // Inserting at the search position keeps the masks ascending, which both searches rely on.
    if (at == m_ranges.end() || at->mask != mask) at = m_ranges.insert(at, SRange{mask, {}});
    at->nodes.push_back(n);
    ++m_size;
}

std::span<const int> CMaskMap::Nodes(uint64_t mask) const {
    const auto at = std::lower_bound(m_ranges.begin(), m_ranges.end(), mask, MaskBelow);
    // With masks 1 and 4 filed, a search for 2 stops at 4, hence the equality test.
    if (at == m_ranges.end() || at->mask != mask) return {};
    return at->nodes;
}

}  // namespace tempa
