#pragma once
// A finite union of zones of one dimension, each kept canonical and non-empty: what the
// difference of two zones needs, since it is not convex.

#include <cstddef>
#include <vector>

#include "zones/Dbm.h"

namespace tempa::zones {

class CZoneUnion {
  public:
    explicit CZoneUnion(int dim) : m_dim(dim) {}

    // Adds a copy of the canonical zone z (Dim^2 entries; an empty one is not added).
    void Add(const Bound* z);
    // Removes the valuations of the canonical zone b from the union: each member z
    // becomes the disjoint pieces z and not c1, z and c1 and not c2, ..., over the
    // constraints c of b that z does not already satisfy.
    void Subtract(const Bound* b);
    bool Empty() const { return m_zones.empty(); }
    size_t Size() const { return m_zones.size(); }
    const Bound* Zone(size_t k) const { return m_zones[k].data(); }
    void Clear() { m_zones.clear(); }

  private:
    int m_dim;
    std::vector<std::vector<Bound>> m_zones;
    std::vector<std::vector<Bound>> m_scratch;
};

}  // namespace tempa::zones
